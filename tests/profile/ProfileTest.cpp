// The user profile through the API: exact bytes under any names, atomic
// replacement that keeps every other entry, and damaged or foreign files.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "profile/ProfileHome.h"

namespace {

using namespace std::string_literals;
using ProfileTest = ProfileHome;

// Exercises the Prf calls against a real profile file in a temporary folder. Tests go in through
// Write and Query, or put text straight into the file with PutFile, and then compare values, the
// file's text and the names left in the folder. Limits that would harm the test process, or a
// writer that has to die, are confined to a forked child. Every test has its own folder, so none
// sees another's entries.
Bytes AllBytes() {
    Bytes b(256);
    for (int i = 0; i < 256; ++i) b[i] = static_cast<uint8_t>(i);
    return b;
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
Bytes RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(gen());
    return b;
}

// Runs body in a child process and returns its exit code (-1: it did not
// exit normally).
int InChild(const std::function<int()>& body) {
    pid_t pid = fork();
    // _exit ends the child without running the exit handlers and static destructors it inherited
    // from the test process.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code and yields -1, which the test of the killed
    // writer relies on.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ProfileTest, ValuesAndNamesRoundTripExactly) {
    struct Entry {
        std::string app, key;
        Bytes value;
    } entries[] = {
        {"MOXT ViewerII", "Color", {0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
        {" spaces at both ends ", "[x]=y\\", AllBytes()},
        {"tab\tand\nnewline\r", "#;", {}},
        {"caf\xC3\xA9", "\\x41", {0x00, '\n', '=', ']', '\r'}},
        {"[section]", " = ", RandomBytes(100000, 7)},
    };
    // All entries are written before the first is read back, so they have to live side by side in
    // one file. The names contain the characters the format itself uses: brackets, equals signs,
    // comment marks, backslashes, line ends and outer blanks.
    for (const auto& e : entries) ASSERT_TRUE(Write(e.app, e.key, e.value)) << e.app;
    for (const auto& e : entries) EXPECT_EQ(Query(e.app, e.key), e.value) << e.app;
    // An escape written out is not the byte it stands for.
    EXPECT_EQ(Query("caf\xC3\xA9", "A"), std::nullopt);

    // The file stays one a person can read in any editor.
    for (unsigned char c : FileText()) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
    // Values are written as lower-case pairs of digits with a blank between them, directly below
    // their heading.
    EXPECT_NE(FileText().find("[MOXT ViewerII]\nColor = ff ff ff ff fe ff ff ff\n"), std::string::npos);
}

TEST_F(ProfileTest, AFileWrittenByHandLoads) {
    // Mixes what an editor may leave: both kinds of line end, blank lines, both comment marks,
    // digits of either case with or without blanks between the pairs, and a heading that appears
    // twice. Entries under both headings belong to the same application.
    PutFile(
        "; kept by hand\r\n"
        "\r\n"
        "[MOXT ViewerII]\r\n"
        "  Color =\tFFFFFFFF feffffff \r\n"
        "Lnums=01\n"
        "# another comment\n"
        "[MOXT ViewerII]\n"
        "Font =\n");
    EXPECT_EQ(Query("MOXT ViewerII", "Color"), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Query("MOXT ViewerII", "Lnums"), Bytes{0x01});
    // An entry with nothing after the equals sign is an empty value, which is different from a
    // missing entry.
    EXPECT_EQ(Query("MOXT ViewerII", "Font"), Bytes{});
}

TEST_F(ProfileTest, AShortBufferGetsWhatFitsAndTheCallFails) {
    ASSERT_TRUE(Write("app", "key", {1, 2, 3, 4, 5}));
    ULONG size = 0;
    ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "app", "key", &size));
    EXPECT_EQ(size, 5u);
    BYTE buffer[3] = {};
    // size goes in as the room in the buffer and comes back as the number of bytes copied, here 3
    // of the 5.
    size = sizeof buffer;
    EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, "app", "key", buffer, &size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{1, 2, 3}));

    EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "app", "other", &size));
    EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "other", "key", &size));
}

TEST_F(ProfileTest, NamesAreListedAndDeletedByKeyOrApplication) {
    ASSERT_TRUE(Write("b", "k1", {1}));
    ASSERT_TRUE(Write("b", "k2", {2}));
    ASSERT_TRUE(Write("a", "k", {3}));
    // A null key asks for the names of an application's keys, and a null application for the names
    // of the applications. The size query comes first so that the string has exactly the room
    // needed.
    auto list = [](PCSZ app) {
        ULONG size = 0;
        if (!PrfQueryProfileSize(HINI_USERPROFILE, app, nullptr, &size)) return std::string("(none)");
        std::string names(size, '?');
        if (!PrfQueryProfileData(HINI_USERPROFILE, app, nullptr, names.data(), &size)) return std::string("(failed)");
        return names;
    };
    // Each name ends in a NUL and one more NUL ends the list: 2 + 2 + 1 = 5 bytes. The explicit
    // length keeps std::string from stopping at the first NUL. "a" comes first although "b" was
    // written first.
    EXPECT_EQ(list(nullptr), std::string("a\0b\0\0", 5));
    EXPECT_EQ(list("b"), std::string("k1\0k2\0\0", 7));

    // Null data deletes one key; the null key further down deletes the application with everything
    // left in it.
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "b", "k1", nullptr, 0));
    EXPECT_EQ(Query("b", "k1"), std::nullopt);
    EXPECT_EQ(Query("b", "k2"), Bytes{2});
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "b", nullptr, nullptr, 0));
    EXPECT_EQ(list(nullptr), std::string("a\0\0", 3));
    EXPECT_EQ(Query("a", "k"), Bytes{3});
}

TEST_F(ProfileTest, CallsNoProfileCanAnswerFail) {
    BYTE one = 1;
    ULONG size = 1;
    EXPECT_FALSE(PrfWriteProfileData(HINI_SYSTEMPROFILE, "app", "key", &one, 1));
    EXPECT_FALSE(PrfWriteProfileData(HINI_USERPROFILE, nullptr, "key", &one, 1));
    EXPECT_FALSE(PrfWriteProfileData(HINI_USERPROFILE, "", "key", &one, 1));
    EXPECT_FALSE(PrfWriteProfileData(HINI_USERPROFILE, "app", "", &one, 1));
    // A refused write must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(path()));
    ASSERT_TRUE(Write("app", "key", {1}));
    // The entry exists in the user profile by now, so this failure is due to the handle alone.
    EXPECT_FALSE(PrfQueryProfileSize(HINI_SYSTEMPROFILE, "app", "key", &size));
    EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, "app", "key", &one, nullptr));
}

TEST_F(ProfileTest, AWriteKeepsEntriesOthersWroteMeanwhile) {
    ASSERT_TRUE(Write("mine", "first", {1}));
    // Another process replaced the file since: its entries must survive ours.
    PutFile(FileText() + "\n[theirs]\nkey = 02 03\n");
    // The write has to merge into the file as it is now. Merging into entries remembered from the
    // first write would drop the other section.
    ASSERT_TRUE(Write("mine", "second", {4}));
    EXPECT_EQ(Query("theirs", "key"), (Bytes{2, 3}));
    EXPECT_EQ(Query("mine", "first"), Bytes{1});
    EXPECT_EQ(Query("mine", "second"), Bytes{4});
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
}

TEST_F(ProfileTest, AFileCutAnywhereNeverGivesAWrongValue) {
    struct Entry {
        std::string app, key;
        Bytes value;
    } entries[] = {{"MOXT ViewerII", "Color", {0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
                   {"MOXT ViewerII", "Font", RandomBytes(56, 3)},
                   {"zzz", "Lnums", {0xFF}}};
    for (const auto& e : entries) ASSERT_TRUE(Write(e.app, e.key, e.value));
    const std::string whole = FileText();
    // Tries every length from nothing to the whole file. A value line cut after a few pairs still
    // looks like a valid, shorter entry, so the reader may give the full value or none at all, but
    // nothing in between.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        PutFile(whole.substr(0, cut));
        for (const auto& e : entries) {
            auto got = Query(e.app, e.key);
            if (got) {
                ASSERT_EQ(*got, e.value) << "cut at " << cut << ": " << e.key;
            } else {
                // An entry may be missing only while something is cut off; the complete file must
                // give all three.
                ASSERT_LT(cut, whole.size()) << e.key;
            }
        }
    }
}

TEST_F(ProfileTest, DamagedFilesAreReadAsFarAsTheyAreSound) {
    const std::string ok = "[app]\nok = 2a\n";
    Bytes noise = RandomBytes(65536, 11);
    std::string random(noise.begin(), noise.end());
    // Every text has one good entry, ok, and several have a bad one called bin. Texts with a NUL
    // inside use the s suffix, as a plain literal would end at that NUL.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"a line of garbage", "[app]\nnot an entry\nok = 2a\n"},
        {"binary bytes", "[app]\nbin = \0\x01\x02\n"s + ok},
        {"an odd number of digits", "[app]\nbin = abc\nok = 2a\n"},
        {"a damaged heading", "[bin\nbin = 01\n" + ok},
        {"an entry before any heading", "bin = 01\n" + ok},
        {"a NUL in a name", "[app]\nb\0n = 01\n"s + ok},
        {"a huge line first", std::string(8 << 20, 'z') + "\n" + ok},
        {"a huge line last", ok + std::string(8 << 20, 'z')},
        {"random bytes first", random + "\n" + ok},
        {"larger than a profile can be", ok + std::string(20 << 20, '#')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutFile(c.text);
        EXPECT_EQ(Query("app", "ok"), Bytes{0x2a});
        EXPECT_EQ(Query("app", "bin"), std::nullopt);
        // Guards the damaged heading: "[bin" without its bracket must not open a section named
        // bin.
        EXPECT_EQ(Query("bin", "bin"), std::nullopt);
    }
}

TEST_F(ProfileTest, ReplacingADamagedFileKeepsTheOldOneBeside) {
    const std::string damaged = "[app]\nok = 2a\n# a person's note\ngarbage\n";
    PutFile(damaged);
    // A write of what the file holds already changes nothing: the file
    // stays as it is, damage and all, and no backup is made (an input of
    // the profile fuzz target).
    ASSERT_TRUE(Write("app", "ok", {0x2a}));
    EXPECT_EQ(FileText(), damaged);
    EXPECT_FALSE(std::filesystem::exists(folder() + "/profile.ini.bak"));
    // This write changes the contents, so the file is rewritten and the old text, byte for byte,
    // becomes the backup.
    ASSERT_TRUE(Write("app", "new", {1}));
    EXPECT_EQ(FileText("profile.ini.bak"), damaged);
    EXPECT_EQ(Query("app", "ok"), Bytes{0x2a});
    EXPECT_EQ(Query("app", "new"), Bytes{1});
    // The rewritten file is sound: the next write leaves the backup alone.
    ASSERT_TRUE(Write("app", "newer", {2}));
    // A backup made at each write would by now hold the rewritten file, and the person's note
    // would be lost.
    EXPECT_EQ(FileText("profile.ini.bak"), damaged);
}

TEST_F(ProfileTest, SomethingElseInTheFilesPlaceFailsCleanly) {
    struct Case {
        const char* what;
        void (*make)(const std::string& folder);
    } cases[] = {
        {"a directory", [](const std::string& f) { std::filesystem::create_directories(f + "/profile.ini"); }},
        {"a pipe",
         [](const std::string& f) {
             std::filesystem::create_directories(f);
             // Opening a pipe for reading normally blocks until a writer comes, so the calls below
             // also show that the profile does not hang on one.
             mkfifo((f + "/profile.ini").c_str(), 0600);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The object made by the previous case still occupies the profile's place.
        std::filesystem::remove_all(folder());
        c.make(folder());
        ULONG size = 0;
        EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "app", "key", &size));
        EXPECT_FALSE(Write("app", "key", {1}));
        // The failed write must not have put a regular file in place of the directory or pipe.
        EXPECT_FALSE(std::filesystem::is_regular_file(path()));
        EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
    }
}

TEST_F(ProfileTest, AFolderThatCannotBeMadeFailsTheWrite) {
    // The profile's folder is a file, as no permission bits would stop root.
    std::ofstream(folder()) << "not a folder";
    EXPECT_FALSE(Write("app", "key", {1}));
    EXPECT_EQ(Query("app", "key"), std::nullopt);
    std::ifstream in(folder());
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not a folder");
}

TEST_F(ProfileTest, AWriteThatRunsOutOfSpaceLeavesTheFileAsItWas) {
    ASSERT_TRUE(Write("app", "kept", {1, 2, 3}));
    ASSERT_TRUE(Write("other", "kept", {4}));
    const std::string before = FileText();
    // A file size limit fails the write part way, as a full disk would.
    int result = InChild([] {
        // With the signal ignored, a write beyond the limit returns an error instead of killing
        // the process.
        signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes are far too few: each of the 100000 value bytes takes two digits and a blank,
        // about 300000 characters. The limit is set in a child because it would otherwise hold for
        // the rest of the test run.
        rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        return Write("app", "big", Bytes(100000, 0x55)) ? 1 : 0;
    });
    // 0 means that Write returned and reported failure; 1 would be a claimed success and -1 a
    // killed child.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
}

TEST_F(ProfileTest, AWriterKilledWhileWritingLeavesNoTemporaryFile) {
    ASSERT_TRUE(Write("app", "kept", {1, 2, 3}));
    const std::string before = FileText();
    // Tries an unnamed file in the profile's own folder, since support depends on the file system.
    // Such a file has no directory entry, so it vanishes with the process that holds it open.
    const int unnamed = open(folder().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (unnamed < 0) GTEST_SKIP() << "the file system cannot make unnamed files";
    close(unnamed);
    // The file size limit's signal kills the writer in the middle of its
    // write, as a kill would.
    int result = InChild([] {
        // The default action of SIGXFSZ also dumps core, which this limit prevents.
        rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        return Write("app", "big", Bytes(100000, 0x55)) ? 1 : 0;
    });
    // Unlike in the test before, the signal keeps its default action, so the child dies inside
    // Write and never reaches _exit.
    EXPECT_EQ(result, -1) << "the writer was killed";
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
}

TEST_F(ProfileTest, TheNextWriteRemovesTemporaryFilesLeftAMinuteAgo) {
    ASSERT_TRUE(Write("app", "key", {1}));
    auto put = [&](const std::string& name, int ageSeconds) {
        const std::string p = folder() + "/" + name;
        std::ofstream(p) << "[app]\nkey = 02\n";
        // Sets access and modification time back by the given age, so the test needs no waiting.
        const timespec when[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
        utimensat(AT_FDCWD, p.c_str(), when, 0);
    };
    struct Case {
        const char* name;
        int ageSeconds;
        bool removed;
    };
    // The names that go have six characters after ".profile.ini."; "notours" has seven and stays
    // despite its age. The ages 61 and 5 lie on either side of the minute.
    const Case cases[] = {
        {".profile.ini.a1B2c3", 3600, true},    // a writer's leftover
        {".profile.ini.Zz9Yy8", 61, true},      // just over a minute
        {".profile.ini.q7W8e9", 5, false},      // too fresh to be sure
        {".profile.ini.notours", 3600, false},  // not a name the writer makes
        {"profile.ini.a1B2c3", 3600, false},    // not hidden
        {".other.ini.a1B2c3", 3600, false},     // another file's
    };
    for (const Case& c : cases) put(c.name, c.ageSeconds);
    std::filesystem::create_directory(folder() + "/.profile.ini.d1r2c3");  // not a file
    // There is no separate call for the clean-up; it happens as part of an ordinary write.
    ASSERT_TRUE(Write("app", "key", {3}));
    for (const Case& c : cases) EXPECT_EQ(!std::filesystem::exists(folder() + "/" + c.name), c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder() + "/.profile.ini.d1r2c3"));
    EXPECT_EQ(Query("app", "key"), Bytes{3});
}

TEST_F(ProfileTest, AReadOnlyProfileIsLeftAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    ASSERT_TRUE(Write("app", "key", {1}));
    chmod(path().c_str(), 0444);
    // Renaming a new file over the old one needs permission on the folder only, so replacement
    // alone would get past the file's mode. The write has to respect that mode itself.
    EXPECT_FALSE(Write("app", "key", {2}));
    EXPECT_EQ(Query("app", "key"), Bytes{1});
}

TEST_F(ProfileTest, AProfileKeptAsALinkStaysALink) {
    std::filesystem::create_directories(home_ + "/dotfiles");
    std::filesystem::create_directories(folder());
    // The relative target is resolved from the profile's folder and leads to dotfiles/moxt.ini
    // under home_. That file does not exist yet, so the first write has to create it through the
    // link.
    std::filesystem::create_symlink("../dotfiles/moxt.ini", path());
    ASSERT_TRUE(Write("app", "key", {9}));
    // A rename onto the link's own path would have replaced the link with a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(path()));
    EXPECT_EQ(Query("app", "key"), Bytes{9});
    EXPECT_NE(FileText().find("key = 09"), std::string::npos);
}

TEST_F(ProfileTest, ConcurrentWritersLoseNothing) {
    constexpr int kPerWriter = 20;
    auto writeKeys = [](const std::string& prefix) {
        bool ok = true;
        // A failed write does not stop the loop; ok remembers it until the end.
        for (int i = 0; i < kPerWriter; ++i) ok &= Write("app", prefix + std::to_string(i), {static_cast<uint8_t>(i)});
        return ok;
    };
    // The fork comes before this test starts its threads, because a child gets only the calling
    // thread and could inherit a lock that another one held.
    pid_t child = fork();
    if (child == 0) _exit(writeKeys("process") ? 0 : 1);
    std::vector<std::thread> threads;
    std::atomic<bool> allWritten = true;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] { allWritten = writeKeys("thread" + std::to_string(t)) && allWritten; });
    for (auto& th : threads) th.join();
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(allWritten);
    // 80 keys from four writers share one application. Had any writer replaced the file from a
    // copy read before another's write, that other key would be missing here.
    for (const char* prefix : {"process", "thread0", "thread1", "thread2"})
        for (int i = 0; i < kPerWriter; ++i)
            EXPECT_EQ(Query("app", prefix + std::to_string(i)), Bytes{static_cast<uint8_t>(i)}) << prefix << i;
}

}  // namespace
