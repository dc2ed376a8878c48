// What a window manager does to the program's windows, with Xlib: its close
// button sends WM_DELETE_WINDOW (xdotool of this age can only destroy
// windows outright), it takes a shown window into its frame, and one that
// is starting may lose a request to map a window. Its own
// file, as Xlib's macros clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <thread>

bool RequestClose(unsigned long xid) {
    Display* x = XOpenDisplay(nullptr);
    if (!x) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xid;
    ev.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    bool sent = XSendEvent(x, xid, False, NoEventMask, &ev) != 0;
    XCloseDisplay(x);
    return sent;
}

// What a window manager does as it takes a shown window into its frame:
// it unmaps the window and maps it again, keeping it on the screen, not
// marked minimized (WM_STATE stays Normal).
bool UnmapAndMapAgain(unsigned long xid) {
    Display* x = XOpenDisplay(nullptr);
    if (!x) return false;
    XUnmapWindow(x, xid);
    XSync(x, False);
    XMapWindow(x, xid);
    XSync(x, False);
    XCloseDisplay(x);
    return true;
}

// A window manager that loses the first request to map a window that it
// gets, as openbox may while it starts (it announces itself before it
// takes requests), and maps the window of every later one. It runs on a
// connection and a thread of its own until StopLosingWindowManager, which
// maps the lost window too, so that nothing waits for it any more.
namespace {
struct LosingWindowManager {
    Display* x = nullptr;
    std::thread thread;
    std::atomic<bool> running{true};
    Window lost = 0;
};
}  // namespace

void* StartLosingWindowManager() {
    auto* wm = new LosingWindowManager;
    wm->x = XOpenDisplay(nullptr);
    if (!wm->x) {
        delete wm;
        return nullptr;
    }
    XSelectInput(wm->x, DefaultRootWindow(wm->x), SubstructureRedirectMask);
    XSync(wm->x, False);
    wm->thread = std::thread([wm] {
        bool first = true;
        while (wm->running) {
            while (XPending(wm->x)) {
                XEvent ev;
                XNextEvent(wm->x, &ev);
                if (ev.type == MapRequest) {
                    if (first) {
                        first = false;
                        wm->lost = ev.xmaprequest.window;
                    } else {
                        XMapWindow(wm->x, ev.xmaprequest.window);
                    }
                } else if (ev.type == ConfigureRequest) {
                    const XConfigureRequestEvent& c = ev.xconfigurerequest;
                    XWindowChanges changes{c.x, c.y, c.width, c.height, c.border_width, c.above, c.detail};
                    XConfigureWindow(wm->x, c.window, static_cast<unsigned>(c.value_mask), &changes);
                }
                XFlush(wm->x);
            }
            pollfd fd{ConnectionNumber(wm->x), POLLIN, 0};
            poll(&fd, 1, 10);
        }
    });
    return wm;
}

void StopLosingWindowManager(void* handle) {
    auto* wm = static_cast<LosingWindowManager*>(handle);
    wm->running = false;
    wm->thread.join();
    if (wm->lost) XMapWindow(wm->x, wm->lost);
    XCloseDisplay(wm->x);
    delete wm;
}
