#include "display/sdl/X11Desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace display::sdl {

namespace {

bool WindowInfo(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// The window a window's _NET_SUPPORTING_WM_CHECK names, or 0.
Window CheckWindowOf(Display* display, Window window, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data) {
        found = *reinterpret_cast<Window*>(data);
    }
    if (data) XFree(data);
    return found;
}

// A stale property naming a window that is gone must not count: keep X's
// error out of SDL's handler while asking.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// A request the server refused. Xlib's own answer prints a few lines and
// calls exit() on the display thread, where the static destructors wait
// for the display thread itself: the program would hang, not end. Such a
// refusal costs one request, not the program; the first few say so.
// A request about a window that is gone (another program destroyed it, or
// it ended while the request was on its way) is X's everyday race: quiet.
int RequestRefused(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    constexpr int kMostTold = 3;
    static int told = 0;
    if (told >= kMostTold) return 0;
    ++told;
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "%s: the display refused a request (%s; request %d.%d, resource 0x%lx)%s\n",
                 program_invocation_short_name, text, error->request_code, error->minor_code, error->resourceid,
                 told == kMostTold ? "; later refusals are not reported" : "");
    std::fflush(stderr);
    return 0;
}

// The X server went away (killed, or the session ended): nothing can be
// shown any more and no window can be asked to close. Xlib's own answer
// prints two lines and calls exit() on this, the display thread, whose
// static destructors would then wait for this very thread; end at once
// instead, with one line that says why.
int DisplayLost(Display* display) {
    std::fprintf(stderr, "%s: lost the connection to the display %s\n", program_invocation_short_name,
                 DisplayString(display));
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

X11Desktop::X11Desktop(SDL_Window* anyWindow) {
    SDL_SysWMinfo info;
    if (WindowInfo(anyWindow, info)) display_ = info.info.x11.display;
    if (!display_) return;
    XSetIOErrorHandler(DisplayLost);
    XSetErrorHandler(RequestRefused);
}

unsigned long X11Desktop::DestroyedWindow(const SDL_Event& event) const {
    if (!display_ || event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& xe = event.syswm.msg->msg.x11.event;
    // Its own end (a parent's StructureNotify names the child as window too).
    if (xe.type != DestroyNotify || xe.xdestroywindow.event != xe.xdestroywindow.window) return 0;
    return xe.xdestroywindow.window;
}

void X11Desktop::HideDestroyed(SDL_Window* window) const {
    SDL_SysWMinfo info;
    if (!display_ || !WindowInfo(window, info) || !(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)) return;
    // SDL hides a shown window by unmapping it and waiting for X to tell
    // of the unmap, which never comes for a window that is gone: the news
    // is put in the connection's queue first.
    XEvent unmap{};
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = info.info.x11.display;
    unmap.xunmap.event = unmap.xunmap.window = info.info.x11.window;
    XPutBackEvent(info.info.x11.display, &unmap);
    SDL_HideWindow(window);
}

void X11Desktop::Settle() const {
    if (display_) XSync(static_cast<Display*>(display_), False);
}

bool X11Desktop::HasWindowManager() const {
    if (!display_) return false;
    Display* display = static_cast<Display*>(display_);
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    XSync(display, False);
    auto previous = XSetErrorHandler(IgnoreError);
    Window child = CheckWindowOf(display, DefaultRootWindow(display), check);
    // The window manager's own window repeats the property, naming itself.
    bool present = child != 0 && CheckWindowOf(display, child, check) == child;
    XSync(display, False);
    XSetErrorHandler(previous);
    return present;
}

void X11Desktop::WatchWindowManager() {
    if (!display_) return;
    Display* display = static_cast<Display*>(display_);
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    long mask = XGetWindowAttributes(display, root, &attributes) ? attributes.your_event_mask : NoEventMask;
    XSelectInput(display, root, mask | PropertyChangeMask);
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    XSync(display, False);
    auto previous = XSetErrorHandler(IgnoreError);
    Window child = CheckWindowOf(display, root, check);
    // Its DestroyNotify tells of a window manager that ends without
    // removing the root's property (killed).
    if (child && child != checkWindow_) XSelectInput(display, child, StructureNotifyMask);
    XSync(display, False);
    XSetErrorHandler(previous);
    checkWindow_ = child;
}

bool X11Desktop::IsWindowManagerChange(const SDL_Event& event) const {
    if (!display_ || event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = static_cast<Display*>(display_);
    const XEvent& xe = event.syswm.msg->msg.x11.event;
    if (xe.type == PropertyNotify)
        return xe.xproperty.window == DefaultRootWindow(display) &&
               xe.xproperty.atom == XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    return xe.type == DestroyNotify && checkWindow_ && xe.xdestroywindow.window == checkWindow_;
}

void X11Desktop::SetUndecorated(SDL_Window* window) const {
    SDL_SysWMinfo info;
    if (!display_ || !WindowInfo(window, info)) return;
    Display* display = info.info.x11.display;
    // flags, functions, decorations, input mode, status: decorations given, none.
    long hints[5] = {1L << 1, 0, 0, 0, 0};
    Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, info.info.x11.window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(display);
}

bool X11Desktop::IsMinimized(SDL_Window* window) const {
    SDL_SysWMinfo info;
    if (!display_ || !WindowInfo(window, info)) return true;
    Display* display = info.info.x11.display;
    ::Window xid = info.info.x11.window;
    auto longs = [&](const char* name, Atom type, long most) {
        std::vector<long> values;
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Atom property = XInternAtom(display, name, False);
        if (XGetWindowProperty(display, xid, property, 0, most, False, type, &actual, &format, &count, &after, &data) ==
                Success &&
            format == 32 && data)
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data) XFree(data);
        return values;
    };
    std::vector<long> state = longs("WM_STATE", XInternAtom(display, "WM_STATE", False), 2);
    if (!state.empty() && state[0] == IconicState) return true;
    Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    for (long atom : longs("_NET_WM_STATE", XA_ATOM, 64))
        if (static_cast<Atom>(atom) == hidden) return true;
    return false;
}

bool X11Desktop::ReceiveXEvents() const {
    if (!display_) return false;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

bool X11Desktop::DecodeKey(const SDL_Event& event, bool* down, unsigned* keycode) const {
    if (!display_ || event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& xe = event.syswm.msg->msg.x11.event;
    if (xe.type != KeyPress && xe.type != KeyRelease) return false;
    *down = xe.type == KeyPress;
    *keycode = xe.xkey.keycode;
    return true;
}

bool X11Desktop::PointerKeymod(const SDL_Event& event, Uint16* keymod) const {
    if (!display_ || event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& xe = event.syswm.msg->msg.x11.event;
    unsigned int state = 0;
    if (xe.type == ButtonPress || xe.type == ButtonRelease)
        state = xe.xbutton.state;
    else if (xe.type == MotionNotify)
        state = xe.xmotion.state;
    else
        return false;
    *keymod = static_cast<Uint16>(((state & ShiftMask) ? KMOD_LSHIFT : 0) | ((state & ControlMask) ? KMOD_LCTRL : 0) |
                                  ((state & Mod1Mask) ? KMOD_LALT : 0));
    return true;
}

bool X11Desktop::DecodeButton(const SDL_Event& event, Uint8* sdlButton, bool* down, int* x, int* y) const {
    if (!display_ || event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& xe = event.syswm.msg->msg.x11.event;
    if (xe.type != ButtonPress && xe.type != ButtonRelease) return false;
    switch (xe.xbutton.button) {
    case Button1: *sdlButton = SDL_BUTTON_LEFT; break;
    case Button2: *sdlButton = SDL_BUTTON_MIDDLE; break;
    case Button3: *sdlButton = SDL_BUTTON_RIGHT; break;
    default: return false;  // the wheel comes as SDL's wheel events
    }
    *down = xe.type == ButtonPress;
    *x = xe.xbutton.x_root;
    *y = xe.xbutton.y_root;
    return true;
}

unsigned long X11Desktop::NumberOfLastRequest() const {
    if (!display_) return 0;
    Display* display = static_cast<Display*>(display_);
    unsigned long number = XNextRequest(display) - 1;
    // What X does from now on comes after a request with a greater number.
    XNoOp(display);
    XFlush(display);
    return number;
}

bool X11Desktop::DecodeFocusChange(const SDL_Event& event, unsigned long* xWindow, unsigned long* number) const {
    if (!display_ || event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& xe = event.syswm.msg->msg.x11.event;
    if (xe.type != FocusIn && xe.type != FocusOut) return false;
    *xWindow = xe.xfocus.window;
    *number = xe.xfocus.serial;
    return true;
}

unsigned long X11Desktop::XidOf(SDL_Window* window) const {
    SDL_SysWMinfo info;
    return display_ && WindowInfo(window, info) ? info.info.x11.window : 0;
}

bool X11Desktop::QueryPointer(int* x, int* y, Uint32* sdlButtons) const {
    if (!display_) return false;
    Display* display = static_cast<Display*>(display_);
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, x, y, &wx, &wy, &mask)) return false;
    *sdlButtons = ((mask & Button1Mask) ? SDL_BUTTON_LMASK : 0) | ((mask & Button2Mask) ? SDL_BUTTON_MMASK : 0) |
                  ((mask & Button3Mask) ? SDL_BUTTON_RMASK : 0);
    return true;
}

namespace {

struct SoughtRelease {
    unsigned int button;  // X's
    bool found;
};

// Looks at each event of the connection's queue and takes none.
Bool NoteRelease(Display*, XEvent* event, XPointer arg) {
    auto* sought = reinterpret_cast<SoughtRelease*>(arg);
    if (event->type == ButtonRelease && event->xbutton.button == sought->button) sought->found = true;
    return False;
}

}  // namespace

bool X11Desktop::ReleaseQueued(Uint8 sdlButton) const {
    if (!display_) return false;
    int queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT);
    if (queued > 0) {
        std::vector<SDL_Event> events(static_cast<size_t>(queued));
        queued = SDL_PeepEvents(events.data(), queued, SDL_PEEKEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT);
        for (int i = 0; i < queued; ++i) {
            Uint8 button = 0;
            bool down = false;
            int x = 0, y = 0;
            if (DecodeButton(events[static_cast<size_t>(i)], &button, &down, &x, &y) && button == sdlButton && !down)
                return true;
        }
    }
    SoughtRelease sought{0, false};
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: sought.button = Button1; break;
    case SDL_BUTTON_MIDDLE: sought.button = Button2; break;
    case SDL_BUTTON_RIGHT: sought.button = Button3; break;
    default: return false;
    }
    XEvent event;
    XCheckIfEvent(static_cast<Display*>(display_), &event, NoteRelease, reinterpret_cast<XPointer>(&sought));
    return sought.found;
}

void X11Desktop::ShowWindow(SDL_Window* window) const {
    SDL_SysWMinfo info;
    if (!display_ || !WindowInfo(window, info)) {
        SDL_ShowWindow(window);
        return;
    }
    Display* display = info.info.x11.display;
    const Window xid = info.info.x11.window;
    const std::string name = DisplayString(display);
    std::mutex mutex;
    std::condition_variable shown;
    bool done = false, nudged = false;
    // SDL's wait takes any MapNotify of the window, also one sent through
    // another connection (this one is the display thread's, busy waiting).
    std::thread nudge;
    try {
        nudge = std::thread([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (shown.wait_for(lock, std::chrono::milliseconds(kMapWaitMs), [&] { return done; })) return;
            nudged = true;
            lock.unlock();
            if (Display* other = XOpenDisplay(name.c_str())) {
                XEvent ev{};
                ev.xmap.type = MapNotify;
                ev.xmap.event = xid;
                ev.xmap.window = xid;
                XSendEvent(other, xid, False, StructureNotifyMask, &ev);
                XCloseDisplay(other);
            }
        });
    } catch (const std::system_error&) {
        // No thread to spare (the address space is used up): the window is
        // shown without the nudge, as SDL shows it by itself.
    }
    // Without a window manager SDL gives the window the focus as it shows
    // it, which X refuses for a window still unmapped: no error of that
    // reaches SDL's handler.
    XSync(display, False);
    auto previous = XSetErrorHandler(IgnoreError);
    SDL_ShowWindow(window);
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    shown.notify_all();
    if (nudge.joinable()) nudge.join();
    // Asked again: a window manager that has come up meanwhile maps it.
    if (nudged) XMapRaised(display, xid);
    XSync(display, False);
    XSetErrorHandler(previous);
}

bool X11Desktop::RaiseWithoutFocus(SDL_Window* window) const {
    SDL_SysWMinfo info;
    if (!display_ || !WindowInfo(window, info)) return false;
    XRaiseWindow(info.info.x11.display, info.info.x11.window);
    XFlush(info.info.x11.display);
    return true;
}

void X11Desktop::SetLegacyTitle(SDL_Window* window, const std::string& utf8Title) const {
    SDL_SysWMinfo info;
    if (!display_ || !WindowInfo(window, info)) return;
    // Latin-1 as STRING, anything else as COMPOUND_TEXT, as ICCCM asks.
    char* list[1] = {const_cast<char*>(utf8Title.c_str())};
    XTextProperty name;
    if (Xutf8TextListToTextProperty(info.info.x11.display, list, 1, XStdICCTextStyle, &name) < Success) return;
    XSetWMName(info.info.x11.display, info.info.x11.window, &name);
    XSetWMIconName(info.info.x11.display, info.info.x11.window, &name);
    XFree(name.value);
    XFlush(info.info.x11.display);
}

void X11Desktop::SetClass(SDL_Window* window) const {
    SDL_SysWMinfo info;
    if (!display_ || !WindowInfo(window, info)) return;
    XClassHint hint;
    hint.res_name = const_cast<char*>(kResName);
    hint.res_class = const_cast<char*>(kResClass);
    XSetClassHint(info.info.x11.display, info.info.x11.window, &hint);
    XFlush(info.info.x11.display);
}

void X11Desktop::SetIcon(SDL_Window* window, const std::vector<IconImage>& sizes) const {
    SDL_SysWMinfo info;
    if (!display_ || !WindowInfo(window, info)) return;
    Display* display = info.info.x11.display;
    Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    // Each size as its width, its height and its pixels, one CARDINAL
    // each (a long to Xlib, whatever its width).
    std::vector<unsigned long> data;
    for (const IconImage& image : sizes) {
        if (image.width <= 0 || image.height <= 0 ||
            image.argb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
            continue;
        data.push_back(static_cast<unsigned long>(image.width));
        data.push_back(static_cast<unsigned long>(image.height));
        data.insert(data.end(), image.argb.begin(), image.argb.end());
    }
    if (data.empty())
        XDeleteProperty(display, info.info.x11.window, icon);
    else
        XChangeProperty(display, info.info.x11.window, icon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(display);
}

void X11Desktop::SetMinimumSize(SDL_Window* window, int width, int height) const {
    SDL_SysWMinfo info;
    if (!display_ || !WindowInfo(window, info)) return;
    Display* display = info.info.x11.display;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    long supplied = 0;
    // SDL's hints (the place the window was given) stay.
    if (!XGetWMNormalHints(display, info.info.x11.window, hints, &supplied)) hints->flags = 0;
    if (width > 0 || height > 0) {
        hints->flags |= PMinSize;
        hints->min_width = std::max(width, 1);
        hints->min_height = std::max(height, 1);
    } else {
        hints->flags &= ~PMinSize;
    }
    XSetWMNormalHints(display, info.info.x11.window, hints);
    XFree(hints);
    XFlush(display);
}

double X11Desktop::ResourceDpi() const {
    if (!display_) return 0;
    const char* resources = XResourceManagerString(static_cast<Display*>(display_));
    if (!resources) return 0;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return 0;
    char* type = nullptr;
    XrmValue value{};
    double dpi = 0;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr && type &&
        std::strcmp(type, "String") == 0) {
        char* end = nullptr;
        dpi = std::strtod(value.addr, &end);
        if (end == value.addr) dpi = 0;
    }
    XrmDestroyDatabase(database);
    return dpi;
}

void X11Desktop::SetOwner(SDL_Window* window, SDL_Window* owner, bool dialog) const {
    SDL_SysWMinfo info, ownerInfo;
    if (!display_ || !WindowInfo(window, info)) return;
    Display* display = info.info.x11.display;
    ::Window xid = info.info.x11.window;
    if (owner && WindowInfo(owner, ownerInfo))
        XSetTransientForHint(display, xid, ownerInfo.info.x11.window);
    else
        XDeleteProperty(display, xid, XA_WM_TRANSIENT_FOR);
    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom value = XInternAtom(display, dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL", False);
    XChangeProperty(display, xid, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    XFlush(display);
}

void X11Desktop::Restack(const std::vector<SDL_Window*>& topFirst) const {
    if (!display_ || topFirst.empty()) return;
    std::vector<::Window> xids;
    for (SDL_Window* w : topFirst) {
        SDL_SysWMinfo info;
        if (WindowInfo(w, info)) xids.push_back(info.info.x11.window);
    }
    Display* display = static_cast<Display*>(display_);
    XSync(display, False);
    auto previous = XSetErrorHandler(IgnoreError);
    if (!xids.empty()) XRaiseWindow(display, xids.front());
    if (xids.size() > 1) XRestackWindows(display, xids.data(), static_cast<int>(xids.size()));
    XSync(display, False);
    XSetErrorHandler(previous);
}

bool X11Desktop::GrabPointer() const {
    if (!display_) return false;
    Display* display = static_cast<Display*>(display_);
    // On the root, which SDL does not know: a grab on one of SDL's windows
    // moves SDL's idea of the window under the pointer, and SDL lets go.
    int result =
        XGrabPointer(display, DefaultRootWindow(display), True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XFlush(display);
    return result == GrabSuccess;
}

void X11Desktop::UngrabPointer() const {
    if (!display_) return;
    Display* display = static_cast<Display*>(display_);
    XUngrabPointer(display, CurrentTime);
    XFlush(display);
}

int X11Desktop::ConnectionFd() const { return display_ ? ConnectionNumber(static_cast<Display*>(display_)) : -1; }

bool X11Desktop::FlushAndCheckQueued() const {
    return display_ && XEventsQueued(static_cast<Display*>(display_), QueuedAfterFlush) > 0;
}

}  // namespace display::sdl
