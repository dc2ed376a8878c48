// The thread that watches the profile's folder with inotify and turns
// changes of the profile file into PL_ALTERED for this process's top-level
// windows. The folder is watched rather than the file because every write
// replaces the file by a rename.
#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace profile {

class ProfileWatcher {
public:
    // Changes closer together than this make one notification...
    static constexpr int kQuietMs = 100;
    // ...but a steady stream of them is reported at least this often.
    static constexpr int kMaxDelayMs = 500;

    static ProfileWatcher& Instance();
    ~ProfileWatcher();

    void Start();
    void Stop();
    void SetHook(std::function<void()> hook);

private:
    ProfileWatcher();
    void Run(int inotifyFd, int wakeFd);
    void Notify();
    // In a forked child: the parent's thread does not exist here.
    void ForgetAfterFork();

    std::mutex mutex_;               // guards every field below
    std::thread* thread_ = nullptr;  // the watching thread, or null
    int inotifyFd_ = -1;             // the thread's inotify instance
    int wakeFd_ = -1;                // eventfd that tells the thread to end
    int watch_ = -1;                 // the folder's watch descriptor, or -1
    std::string folder_;             // the folder being watched
    pid_t owner_ = 0;                // the process the thread runs in
    std::function<void()> hook_;     // tests' callback after each notification
};

}  // namespace profile
