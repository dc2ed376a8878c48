// What a window manager's close button does: WM_DELETE_WINDOW, sent to
// the window. (xdotool of this age can only destroy windows outright.) Its
// own file, as Xlib's macros clash with GoogleTest's names.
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
