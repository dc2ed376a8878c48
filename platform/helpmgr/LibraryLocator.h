// Where help libraries are looked for, in this order:
//   1. next to the program (the folder of /proc/self/exe),
//   2. ../share/moxtii relative to the program (an installed program),
//   3. $XDG_DATA_HOME/moxtii ($HOME/.local/share/moxtii when unset),
//   4. each folder of $XDG_DATA_DIRS with moxtii/ (/usr/local/share and
//      /usr/share when unset).
// Never in the current folder: relative entries of the XDG variables are
// ignored, as the XDG base directory rules say, and a name is a plain file
// name or an absolute path (used as it is); a relative path is refused.
// Tests replace the folder list.
#pragma once

#include <string>
#include <vector>

namespace helpmgr {

class LibraryLocator {
public:
    // The folders searched now, in order (every one absolute).
    static std::vector<std::string> Folders();
    // The first regular file of that name in the folders, or "".
    static std::string Find(const std::string& name);
    // Tests: search these folders instead; Reset() goes back to the
    // program's own.
    static void Override(const std::vector<std::string>& folders);
    static void Reset();
};

}  // namespace helpmgr
