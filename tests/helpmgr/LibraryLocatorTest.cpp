// Where the help library is found: next to the program, in ../share/moxtii
// beside it, in the XDG data folders, and never in the current folder.
// These cases use the real folder list (no override), real files and the
// real environment.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "helpmgr/LibraryLocator.h"

namespace fs = std::filesystem;
using helpmgr::LibraryLocator;

namespace {

// Checks the help library lookup against real folders, with the environment and current folder
// under the test's control. A table case runs one path: its tokens are expanded to real paths, the
// variables are set, the library is placed, Find is asked, and the placed files are removed before
// the next case. Variables and the current folder belong to the whole process, so a scope object
// restores the former and the fixture's teardown the latter.
const char* const kVariables[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "HOME"};

// Sets the variables for one case and puts the former values back after it.
class Environment {
public:
    // A listed variable that is missing from the map, or mapped to nullopt, is unset rather than
    // left alone, so the user's own settings cannot decide a case. An empty string is set as such,
    // which keeps "empty" and "unset" apart.
    explicit Environment(const std::map<std::string, std::optional<std::string>>& values) {
        for (const char* name : kVariables) {
            const char* old = std::getenv(name);
            // Copied into a string because the pointer from getenv may not outlive the setenv or
            // unsetenv that follows.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            auto it = values.find(name);
            if (it == values.end() || !it->second)
                unsetenv(name);
            else
                setenv(name, it->second->c_str(), 1);
        }
    }
    ~Environment() {
        // A nullopt here means the variable did not exist before, so it is unset again instead of
        // being left behind as an empty one.
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class LibraryLocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        LibraryLocator::Reset();
        name_ = "locator-" + std::to_string(getpid()) + ".hlp";  // no other test's library
        root_ = fs::temp_directory_path() / ("moxtii-locator-" + std::to_string(getpid()));
        fs::create_directories(root_ / "cwd");
        // The link names the running executable whatever the current folder is; its parent is what
        // "@exe" stands for.
        program_ = fs::read_symlink("/proc/self/exe").parent_path();
        // Must be read before the change of folder below, since TearDown returns to it.
        former_ = fs::current_path();
        fs::current_path(root_ / "cwd");
    }
    // Leaves the temporary folder before deleting it. RemovePlaced is needed besides remove_all,
    // because files placed next to the program lie outside root_.
    void TearDown() override {
        fs::current_path(former_);
        RemovePlaced();
        fs::remove_all(root_);
    }

    // "@exe" is the program's folder, "@tmp" this test's temporary folder,
    // "@cwd" the current folder.
    std::string Expand(std::string s) const {
        auto replace = [&](const std::string& token, const fs::path& by) {
            // Loops because a value may hold a token twice, as "@tmp/a:@tmp/b" does.
            for (size_t at; (at = s.find(token)) != std::string::npos;) s.replace(at, token.size(), by.string());
        };
        replace("@exe", program_);
        replace("@tmp", root_);
        replace("@cwd", root_ / "cwd");
        return s;
    }

    // Puts a library into a folder, creating what is missing of it.
    fs::path Place(const std::string& folder) {
        // Resolves ".." in the text, so that "@exe/../share/moxtii" is walked upwards through its
        // real parents below.
        fs::path dir = fs::path(Expand(folder)).lexically_normal();
        std::vector<fs::path> created;
        // Notes the missing folders before they are made, outermost first: for "@tmp/data/moxtii"
        // with only "@tmp" present, created becomes data, data/moxtii.
        for (fs::path d = dir; !fs::exists(d); d = d.parent_path()) created.insert(created.begin(), d);
        fs::create_directories(dir);
        fs::path file = dir / name_;
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // Find looks for it.
        std::ofstream(file) << ".panel 1 Placed\n" << folder << "\n";
        placed_.push_back(file);
        // Inserting at the front turns the order round, giving data/moxtii, data, so that a child
        // is removed before its parent.
        for (const fs::path& d : created) createdFolders_.insert(createdFolders_.begin(), d);
        return file;
    }

    // Runs after a table case and again in TearDown; clearing the lists makes the second call do
    // nothing. Only folders that Place itself created are listed, so a share folder that was
    // already there stays.
    void RemovePlaced() {
        std::error_code ignored;
        for (const fs::path& f : placed_) fs::remove(f, ignored);
        for (const fs::path& d : createdFolders_) fs::remove(d, ignored);  // deepest first; only when empty
        placed_.clear();
        createdFolders_.clear();
    }

    std::string name_;
    fs::path root_, program_, former_;
    std::vector<fs::path> placed_, createdFolders_;
};

using Env = std::map<std::string, std::optional<std::string>>;

struct FindCase {
    const char* what;
    std::vector<std::string> placedIn;  // folders that hold the library
    // Values may hold the tokens; a variable left out is unset for the case.
    Env env;
    const char* expected;  // the folder it is found in, "" for nowhere
};

TEST_F(LibraryLocatorTest, EachPlaceInItsOrderAndNeverTheCurrentFolder) {
    // Points at folders that are not created, which keeps the user's and the system's data folders
    // out of the search.
    const Env none{{"HOME", "@tmp/nohome"}, {"XDG_DATA_DIRS", "@tmp/nodirs"}};
    const std::vector<FindCase> cases = {
        {"the current folder", {"@cwd"}, none, ""},
        {"the current folder, with the XDG variables unset", {"@cwd"}, {}, ""},
        {"next to the program", {"@exe"}, none, "@exe"},
        {"../share/moxtii beside the program", {"@exe/../share/moxtii"}, none, "@exe/../share/moxtii"},
        {"$XDG_DATA_HOME/moxtii",
         {"@tmp/data/moxtii"},
         {{"XDG_DATA_HOME", "@tmp/data"}, {"XDG_DATA_DIRS", "@tmp/nodirs"}},
         "@tmp/data/moxtii"},
        {"$HOME/.local/share/moxtii when XDG_DATA_HOME is unset",
         {"@tmp/user/.local/share/moxtii"},
         {{"HOME", "@tmp/user"}, {"XDG_DATA_DIRS", "@tmp/nodirs"}},
         "@tmp/user/.local/share/moxtii"},
        {"$HOME/.local/share/moxtii when XDG_DATA_HOME is empty",
         {"@tmp/user/.local/share/moxtii"},
         {{"HOME", "@tmp/user"}, {"XDG_DATA_HOME", ""}, {"XDG_DATA_DIRS", "@tmp/nodirs"}},
         "@tmp/user/.local/share/moxtii"},
        {"the first folder of $XDG_DATA_DIRS",
         {"@tmp/a/moxtii"},
         {{"HOME", "@tmp/nohome"}, {"XDG_DATA_DIRS", "@tmp/a:@tmp/b"}},
         "@tmp/a/moxtii"},
        {"a later folder of $XDG_DATA_DIRS",
         {"@tmp/b/moxtii"},
         {{"HOME", "@tmp/nohome"}, {"XDG_DATA_DIRS", "@tmp/a::@tmp/b/"}},
         "@tmp/b/moxtii"},
        {"XDG_DATA_HOME before XDG_DATA_DIRS",
         {"@tmp/b/moxtii", "@tmp/data/moxtii"},
         {{"XDG_DATA_HOME", "@tmp/data"}, {"XDG_DATA_DIRS", "@tmp/b"}},
         "@tmp/data/moxtii"},
        {"the program's folder before the data folders",
         {"@tmp/data/moxtii", "@exe"},
         {{"XDG_DATA_HOME", "@tmp/data"}, {"XDG_DATA_DIRS", "@tmp/nodirs"}},
         "@exe"},
        {"beside the program before its share folder", {"@exe/../share/moxtii", "@exe"}, none, "@exe"},
        {"a relative XDG_DATA_HOME is ignored",
         {"@cwd/moxtii", "@cwd/rel/moxtii"},
         {{"XDG_DATA_HOME", "rel"}, {"HOME", "@tmp/nohome"}, {"XDG_DATA_DIRS", "@tmp/nodirs"}},
         ""},
        {"a relative HOME is ignored",
         {"@cwd/.local/share/moxtii"},
         {{"HOME", "."}, {"XDG_DATA_DIRS", "@tmp/nodirs"}},
         ""},
        {"relative XDG_DATA_DIRS entries are ignored",
         {"@cwd/moxtii", "@cwd/rel/moxtii"},
         {{"HOME", "@tmp/nohome"}, {"XDG_DATA_DIRS", ".:rel:"}},
         ""},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        // Expanded first, because the locator reads the real environment and knows nothing of the
        // tokens.
        for (const auto& [k, v] : c.env) env[k] = v ? std::optional<std::string>(Expand(*v)) : std::nullopt;
        // Lives for one turn of the loop, so the former values are back before the next case.
        Environment scope(env);
        for (const std::string& folder : c.placedIn) Place(folder);
        std::string found = LibraryLocator::Find(name_);
        if (*c.expected == 0) {
            EXPECT_EQ(found, "");
        } else {
            fs::path want = fs::path(Expand(c.expected)) / name_;
            EXPECT_FALSE(found.empty()) << "looked in the folders but found nothing";
            // fs::equivalent can throw for a path that does not exist, so an empty result is
            // reported above and not compared.
            if (!found.empty()) {
                // Compares the files themselves, not the spelling: a path with ".." and its
                // normalised form both pass.
                EXPECT_TRUE(fs::equivalent(found, want)) << found << " is not " << want;
            }
        }
        // Asked while the case's variables are still set, so the relative values in the last cases
        // are covered too.
        for (const std::string& folder : LibraryLocator::Folders())
            EXPECT_EQ(folder.front(), '/') << "every folder is absolute: " << folder;
        // A library left next to the program would be found first by the cases that follow.
        RemovePlaced();
    }
}

TEST_F(LibraryLocatorTest, UnsetDataFoldersMeanTheSystemOnes) {
    // Naming only HOME unsets both XDG variables, which brings in the default folders.
    Environment scope({{"HOME", Expand("@tmp/user")}});
    std::vector<std::string> folders = LibraryLocator::Folders();
    std::vector<std::string> want = {program_.string(), (program_ / "../share/moxtii").string(),
                                     Expand("@tmp/user/.local/share/moxtii"), "/usr/local/share/moxtii",
                                     "/usr/share/moxtii"};
    // Compares text and order exactly, so the share folder is expected with its ".." still in it.
    EXPECT_EQ(folders, want);
}

TEST_F(LibraryLocatorTest, ANameIsAFileNameOrAnAbsolutePath) {
    Environment scope({{"HOME", Expand("@tmp/nohome")}, {"XDG_DATA_DIRS", Expand("@tmp/nodirs")}});
    fs::path inCwd = Place("@cwd/sub");
    // With this second copy, the three relative names below all lead to real files from the
    // current folder; an empty result therefore means refused, not missing.
    Place("@cwd");
    struct Case {
        std::string name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"./" + name_, ""},
        {"sub/" + name_, ""},
        {"../cwd/" + name_, ""},
        {inCwd.string(), inCwd.string()},
        {Expand("@tmp/absent.hlp"), ""},
        {"", ""},
    };
    // An absolute name that exists comes back exactly as given.
    for (const Case& c : cases) EXPECT_EQ(LibraryLocator::Find(c.name), c.expected) << c.name;
}

}  // namespace
