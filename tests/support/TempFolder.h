// Files of a test's own: a fresh folder under the temporary folder,
// removed with all it holds when the object goes, and a file read whole.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
public:
    // Makes TMPDIR/moxt-<kind>-XXXXXX (mkdtemp: a new name, mode 0700).
    explicit TempFolder(const std::string& kind);
    // Removes it, even where a test has taken its own rights away.
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file in the folder, replacing one of that name; its path. A
    // write that fails fails the test.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // Makes a folder in it (if it is not there yet); its path.
    std::string Folder(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// The whole file ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);

}  // namespace testsupport
