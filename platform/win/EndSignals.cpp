// The end of a session as POSIX delivers it: SIGTERM (a logout, a service
// manager, kill), SIGHUP (the terminal or the session went away) and SIGINT
// (Ctrl+C in the terminal that started the program). Each closes the
// program's task-list frames as their Close item does (WM_SYSCOMMAND
// SC_CLOSE, CMDSRC_OTHER, posted), so that the program ends through its own
// close path: its settings are saved and its threads stopped.
//
// The handler only writes the signal's number to a pipe; a thread of the
// layer waits on the pipe and posts the close, so nothing but write() runs
// in signal context. SIGHUP or SIGINT inherited ignored (nohup, a shell's
// background job) stays ignored: whoever started the program asked that it
// outlive the terminal. SIGTERM is always taken, since it is how a logout
// or a service manager asks a program to end. When no frame is there to close,
// the signal ends the process as it would have without the handler, unless
// an earlier signal already closed the frames (the program is ending).
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <system_error>
#include <thread>

#include "win/Win.h"
#include "win/WindowObjects.h"

namespace win {

namespace {

int signalPipe[2] = {-1, -1};  // [0] read by the watcher, [1] written by the handler

void OnEndSignal(int signalNumber) {
    int saved = errno;
    unsigned char number = static_cast<unsigned char>(signalNumber);
    (void)!write(signalPipe[1], &number, 1);  // a full pipe already holds a request
    errno = saved;
}

// Posts the close to every task-list frame; false when there is none.
bool CloseTaskListFrames() {
    std::lock_guard<std::mutex> g(LayerLock());
    bool posted = false;
    for (Window* w : State().topLevels) {
        if (w->destroyed || !w->queue || w->cls->name != "#1" || !(w->style & FS_TASKLIST)) continue;
        PostLocked(w->queue, w->hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        posted = true;
    }
    return posted;
}

void WatchEndSignals() {
    bool closing = false;  // the frames were asked to close: the program is ending its own way
    for (;;) {
        unsigned char number = 0;
        ssize_t got = read(signalPipe[0], &number, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got != 1) return;
        if (CloseTaskListFrames()) {
            closing = true;
            continue;
        }
        // A repeated signal after the frames have gone only finds the end
        // under way; it must not turn that end into a death by signal.
        if (closing) continue;
        // Nobody to ask: the signal does what it would have done.
        signal(number, SIG_DFL);
        raise(number);
    }
}

}  // namespace

void EndOnSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (pipe2(signalPipe, O_CLOEXEC) != 0) return;
        fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
        try {
            std::thread(WatchEndSignals).detach();
        } catch (const std::system_error&) {
            // No thread to spare: the signals keep their own action, which
            // ends the program at once.
            close(signalPipe[0]);
            close(signalPipe[1]);
            signalPipe[0] = signalPipe[1] = -1;
            return;
        }
        for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
            struct sigaction previous {};
            if (sigaction(signalNumber, nullptr, &previous) != 0) continue;
            if (previous.sa_handler == SIG_IGN && signalNumber != SIGTERM) continue;
            struct sigaction action {};
            action.sa_handler = OnEndSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            sigaction(signalNumber, &action, nullptr);
        }
    });
}

}  // namespace win
