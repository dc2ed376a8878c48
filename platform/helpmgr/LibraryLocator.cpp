/*
 * Turns a help library's name into the path of an existing file. Find tries a plain name in each
 * folder that Folders returns and stops at the first hit. That list is built afresh on each call,
 * so a changed environment shows at once, unless Override has stored one; the stored list is
 * shared between threads under a mutex.
 */
#include "helpmgr/LibraryLocator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace helpmgr {

namespace {

std::mutex overrideLock;
std::optional<std::vector<std::string>> overridden;  // the tests' folder list, when set

// readlink adds no terminating zero, so the path is built from the returned length.
// "/opt/app/prog" gives "/opt/app", while "/prog" keeps its slash and gives "/". On failure the
// result is "", and Folders leaves out both program entries.
std::string ProgramFolder() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// stat follows symbolic links, so a link to a regular file counts; a folder or a dangling link
// does not.
bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The value of an environment variable, "" when unset.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// $XDG_DATA_HOME, then the folders of $XDG_DATA_DIRS, each as the base
// directory rules give them: defaults for unset or empty variables, and
// relative entries left out.
std::vector<std::string> DataFolders() {
    std::vector<std::string> folders;
    std::string home = Environment("XDG_DATA_HOME");
    // Only an empty value falls back to HOME; a relative one is dropped below without a default.
    if (home.empty()) {
        std::string user = Environment("HOME");
        if (IsAbsolute(user)) home = Join(user, ".local/share");
    }
    if (IsAbsolute(home)) folders.push_back(home);
    std::string dirs = Environment("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share/:/usr/share/";
    size_t start = 0;
    // With <=, a trailing colon yields one last empty entry, which IsAbsolute drops: "/a::/b"
    // gives "/a" and "/b".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (IsAbsolute(dir)) folders.push_back(dir);
        start = end + 1;
    }
    return folders;
}

}  // namespace

std::vector<std::string> LibraryLocator::Folders() {
    {
        std::lock_guard<std::mutex> g(overrideLock);
        // Returns a copy, made while the lock is held.
        if (overridden) return *overridden;
    }
    std::vector<std::string> folders;
    std::string program = ProgramFolder();
    if (!program.empty()) {
        folders.push_back(program);
        folders.push_back(Join(program, "../share/moxtii"));
    }
    for (const std::string& data : DataFolders()) folders.push_back(Join(data, "moxtii"));
    return folders;
}

std::string LibraryLocator::Find(const std::string& name) {
    if (name.empty()) return "";
    if (IsAbsolute(name)) return IsRegularFile(name) ? name : std::string();
    if (name.find('/') != std::string::npos) return "";  // relative to the current folder: never
    for (const std::string& folder : Folders()) {
        std::string path = Join(folder, name);
        if (IsRegularFile(path)) return path;
    }
    return "";
}

// An empty list still counts as set: plain names then find nothing, absolute ones still work.
void LibraryLocator::Override(const std::vector<std::string>& folders) {
    std::lock_guard<std::mutex> g(overrideLock);
    overridden = folders;
}

void LibraryLocator::Reset() {
    std::lock_guard<std::mutex> g(overrideLock);
    overridden.reset();
}

}  // namespace helpmgr
