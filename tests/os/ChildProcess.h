// Runs a check in a forked child, so that a test can lower the process's
// resource limits (or let it fault) without touching the test process.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace oschild {

// How a child ended: its exit code, or the signal that killed it.
struct ChildEnd {
    int exitCode = -1;  // -1 when killed by a signal
    int signal = 0;     // 0 when it exited
};

// Runs body in a child; its return value is the child's exit code.
inline ChildEnd RunInChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int code = 125;  // an exception out of body: it must not reach the test's own run
        try {
            code = body();
        } catch (...) {
        }
        std::fflush(nullptr);
        _exit(code);
    }
    ChildEnd end;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return end;
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

// A field of /proc/self/status in bytes (for example "VmData"), or 0.
inline unsigned long long StatusBytes(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    unsigned long long kib = 0;
    size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            std::sscanf(line + length + 1, "%llu", &kib);
            break;
        }
    }
    std::fclose(f);
    return kib * 1024;
}

// Lowers the soft limit of a resource; false when that was refused.
inline bool LowerLimit(int resource, unsigned long long bytes) {
    struct rlimit rl {};
    if (getrlimit(resource, &rl) != 0) return false;
    rl.rlim_cur = bytes;
    return setrlimit(resource, &rl) == 0;
}

}  // namespace oschild
