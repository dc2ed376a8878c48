#include "profile/ProfileStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

namespace profile {

namespace {

// Another process holds the folder's lock only while it writes a small file;
// one that holds it longer has hung, and waiting for it would hang us too.
constexpr auto kLockPatience = std::chrono::seconds(2);
// A temporary file of a writer this old is a writer's leftover: no write
// takes that long, and none is running while we hold the folder's lock.
constexpr time_t kStaleSeconds = 60;
// The letters a temporary name ends in: ".profile.ini.XXXXXX".
constexpr size_t kTempSuffix = 6;

enum class ReadStatus { Missing, Read, Failed };

struct FileText {
    std::string text;        // the file's bytes, at most kMaxFileBytes
    bool truncated = false;  // the file was longer than that
    mode_t mode = 0600;      // its permission bits
};

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;  // the open descriptor, or -1
};

ReadStatus ReadWhole(const std::string& path, FileText& out) {
    // O_NONBLOCK: a pipe put in the file's place must not hang the open.
    int raw;
    do {
        raw = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0) return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
    Fd fd(raw);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadStatus::Failed;
    out.mode = st.st_mode & 07777;
    out.text.clear();
    out.truncated = false;
    size_t want = static_cast<size_t>(st.st_size) < ProfileStore::kMaxFileBytes ? static_cast<size_t>(st.st_size)
                                                                                : ProfileStore::kMaxFileBytes;
    out.text.resize(want + 1);
    size_t have = 0;
    for (;;) {
        if (have == out.text.size()) {
            if (have > ProfileStore::kMaxFileBytes) break;
            out.text.resize(std::min(have * 2 + 4096, ProfileStore::kMaxFileBytes + 1));
        }
        ssize_t n = ::read(fd.get(), out.text.data() + have, out.text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadStatus::Failed;
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    if (have > ProfileStore::kMaxFileBytes) {
        have = ProfileStore::kMaxFileBytes;
        out.truncated = true;
    }
    out.text.resize(have);
    return ReadStatus::Read;
}

}  // namespace

bool ProfileStore::MakeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

bool LockFolder(int dirFd) {
    auto until = std::chrono::steady_clock::now() + kLockPatience;
    for (;;) {
        if (::flock(dirFd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Where the file really lives: a profile that a person keeps as a link to
// elsewhere stays a link, and its target is what gets replaced (or created,
// when the link does not lead to a file yet).
std::string RealFilePath(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
    ssize_t n = ::readlink(path.c_str(), resolved, sizeof resolved - 1);
    if (n <= 0) return path;
    std::string target(resolved, static_cast<size_t>(n));
    if (target[0] == '/') return target;
    return path.substr(0, path.rfind('/') + 1) + target;
}

bool IsTempName(const std::string& entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + kTempSuffix || entry.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Removes the temporary files an earlier writer left behind when it was
// killed between creating and renaming one: regular files of ours, named
// as the writer names them, older than a minute. The caller holds the
// folder's lock.
void RemoveStaleTemporaries(int dirFd, const std::string& prefix) {
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    const time_t now = ::time(nullptr);
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (!IsTempName(entry, prefix)) continue;
        struct stat st;
        if (::fstatat(dirFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || st.st_mtime > now - kStaleSeconds)
            continue;
        stale.push_back(entry);
    }
    ::closedir(dir);
    for (const std::string& entry : stale) ::unlinkat(dirFd, entry.c_str(), 0);
}

std::string RandomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 gen(std::random_device{}());
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string s;
    for (size_t i = 0; i < kTempSuffix; ++i) s += kLetters[pick(gen)];
    return s;
}

// The new text as a file of the folder under a temporary name (set in
// temp), written and synced, with the permission bits mode. It is written
// unnamed first (O_TMPFILE) and named only once complete, so a writer
// killed while writing leaves nothing behind; where the file system or a
// missing /proc cannot do that, it is written under its temporary name.
bool WriteTemporary(int dirFd, const std::string& dir, const std::string& prefix, const std::string& text, mode_t mode,
                    std::string& temp) {
    Fd unnamed(::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (unnamed.get() >= 0) {
        if (::fchmod(unnamed.get(), mode) != 0 || !WriteAll(unnamed.get(), text) || ::fsync(unnamed.get()) != 0)
            return false;
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string name = prefix + RandomSuffix();
            if (::linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temp = dir + "/" + name;
                return ::close(unnamed.release()) == 0;
            }
            if (errno != EEXIST) break;
        }
    }
    temp = dir + "/" + prefix + std::string(kTempSuffix, 'X');
    Fd tempFd(::mkostemp(temp.data(), O_CLOEXEC));
    if (tempFd.get() < 0) return false;
    bool written = ::fchmod(tempFd.get(), mode) == 0 && WriteAll(tempFd.get(), text) && ::fsync(tempFd.get()) == 0;
    written = ::close(tempFd.release()) == 0 && written;
    if (!written) ::unlink(temp.c_str());
    return written;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    std::vector<char> buf(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "";
}

}  // namespace

ProfileStore::ProfileStore() {
    // A fork while another thread writes must not leave the child a locked
    // mutex.
    pthread_atfork([] { Instance().mutex_.lock(); }, [] { Instance().mutex_.unlock(); },
                   [] { Instance().mutex_.unlock(); });
}

ProfileStore& ProfileStore::Instance() {
    static ProfileStore store;
    return store;
}

std::string ProfileStore::Folder() {
    // A relative XDG_CONFIG_HOME is to be ignored, like an unset one.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        std::string home = HomeFolder();
        if (home.empty()) return "";
        base = home + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/moxtii";
}

std::string ProfileStore::FilePath() {
    std::string folder = Folder();
    return folder.empty() ? "" : folder + "/" + kFileName;
}

bool ProfileStore::Read(ProfileEntries& entries) const {
    entries.clear();
    std::string path = FilePath();
    if (path.empty()) return true;
    FileText file;
    switch (ReadWhole(path, file)) {
    case ReadStatus::Missing: return true;
    case ReadStatus::Failed: return false;
    case ReadStatus::Read: break;
    }
    entries = ProfileText::Parse(file.text).entries;
    return true;
}

bool ProfileStore::Update(const std::function<bool(ProfileEntries&)>& change) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::string folder = Folder();
    if (folder.empty() || !MakeFolders(folder)) return false;

    std::string path = RealFilePath(folder + "/" + kFileName);
    size_t slash = path.rfind('/');
    std::string dir = path.substr(0, slash == 0 ? 1 : slash);
    std::string name = path.substr(slash + 1);

    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0 || !LockFolder(dirFd.get())) return false;

    FileText old;
    ReadStatus status = ReadWhole(path, old);
    if (status == ReadStatus::Failed) return false;  // its entries would be lost
    // A profile made read-only is one its owner wants left alone, although
    // the folder would let a rename replace it.
    if (status == ReadStatus::Read && ::faccessat(dirFd.get(), name.c_str(), W_OK, AT_EACCESS) != 0) return false;
    ProfileEntries entries;
    bool reproducible = true;
    if (status == ReadStatus::Read) {
        entries = ProfileText::Parse(old.text).entries;
        reproducible = !old.truncated && ProfileText::Format(entries) == old.text;
    }
    ProfileEntries before = entries;
    if (!change(entries)) return false;
    if (entries == before) return true;

    std::string text = ProfileText::Format(entries);
    if (text.size() > kMaxFileBytes) return false;

    if (!reproducible) {
        // The new file would drop what could not be read; the old one stays
        // reachable under the backup name.
        std::string backup = std::string(name) + ".bak";
        ::unlinkat(dirFd.get(), backup.c_str(), 0);
        if (::linkat(dirFd.get(), name.c_str(), dirFd.get(), backup.c_str(), 0) != 0) return false;
    }

    const std::string prefix = "." + name + ".";
    RemoveStaleTemporaries(dirFd.get(), prefix);
    std::string temp;
    if (!WriteTemporary(dirFd.get(), dir, prefix, text, status == ReadStatus::Read ? (old.mode & 0777) : 0600, temp))
        return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Makes the rename itself survive a crash; the old or the new file is
    // there either way.
    ::fsync(dirFd.get());
    return true;
}

}  // namespace profile
