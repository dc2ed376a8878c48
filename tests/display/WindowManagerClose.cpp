// What a window manager does to the program's windows, with Xlib: its close
// button sends WM_DELETE_WINDOW (xdotool of this age can only destroy
// windows outright), and it takes a shown window into its frame. Its own
// file, as Xlib's macros clash with GoogleTest's names.
#include <X11/Xlib.h>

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
