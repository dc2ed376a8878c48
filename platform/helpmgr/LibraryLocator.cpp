#include "helpmgr/LibraryLocator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>

#ifndef MOXTII_DATA_DIR
#define MOXTII_DATA_DIR "/usr/local/share/moxtii"
#endif

namespace helpmgr {

namespace {

std::mutex overrideLock;
std::optional<std::vector<std::string>> overridden;  // the tests' folder list, when set

std::string ProgramFolder() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::vector<std::string> LibraryLocator::Folders() {
    {
        std::lock_guard<std::mutex> g(overrideLock);
        if (overridden) return *overridden;
    }
    std::vector<std::string> folders;
    std::string program = ProgramFolder();
    if (!program.empty()) {
        folders.push_back(program);
        folders.push_back(Join(program, "../share/moxtii"));
    }
    folders.push_back(MOXTII_DATA_DIR);
    folders.push_back(".");
    return folders;
}

std::string LibraryLocator::Find(const std::string& name) {
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos) return IsRegularFile(name) ? name : std::string();
    for (const std::string& folder : Folders()) {
        std::string path = Join(folder, name);
        if (IsRegularFile(path)) return path;
    }
    return "";
}

void LibraryLocator::Override(const std::vector<std::string>& folders) {
    std::lock_guard<std::mutex> g(overrideLock);
    overridden = folders;
}

void LibraryLocator::Reset() {
    std::lock_guard<std::mutex> g(overrideLock);
    overridden.reset();
}

}  // namespace helpmgr
