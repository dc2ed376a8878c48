// Where help libraries are looked for: next to the program (the folder of
// /proc/self/exe), in the installed data folder (<prefix>/share/moxtii,
// also found relative to the program as ../share/moxtii), and in the
// current folder, in that order. A name with a '/' is a path and is used
// as it is. Tests replace the folder list.
#pragma once

#include <string>
#include <vector>

namespace helpmgr {

class LibraryLocator {
public:
    // The folders searched now, in order.
    static std::vector<std::string> Folders();
    // The first regular file of that name in the folders, or "".
    static std::string Find(const std::string& name);
    // Tests: search these folders instead; Reset() goes back to the
    // program's own.
    static void Override(const std::vector<std::string>& folders);
    static void Reset();
};

}  // namespace helpmgr
