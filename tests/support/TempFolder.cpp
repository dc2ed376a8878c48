/*
 * Gives a test a folder that lives as long as its object, and reports trouble in making or filling
 * it as GoogleTest failures rather than exceptions. Clean-up ignores its errors.
 */
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {

TempFolder::TempFolder(const std::string& kind) {
    std::string pattern = (fs::temp_directory_path() / ("moxt-" + kind + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so it needs a writable, terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "cannot make a folder like " << pattern;
    path_ = name.data();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    // A folder gets its rights back before the increment that descends into it; otherwise its
    // contents could not be listed or removed.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
    const fs::path file = path_ / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closed before the check, so that an error in the final flush is seen too.
    out.close();
    EXPECT_TRUE(out) << "cannot write " << file;
    return file.string();
}

std::string TempFolder::Folder(const std::string& name) const {
    const fs::path folder = path_ / name;
    std::error_code error;
    fs::create_directories(folder, error);
    EXPECT_FALSE(error) << "cannot make " << folder << ": " << error.message();
    return folder.string();
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // Inserting an empty buffer sets failbit on s, but str() still gives "".
    s << in.rdbuf();
    return s.str();
}

}  // namespace testsupport
