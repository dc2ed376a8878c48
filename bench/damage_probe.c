/* Times what a user sees, from the X server's damage events: the moment a
 * program's window was last drawn before the screen stayed still.
 *
 *   moxt_damage_probe open QUIET_MS NAME_PREFIX PROGRAM [ARGS...]
 *       starts PROGRAM and prints "us=N pid=P": microseconds from just
 *       before the exec to the last damage of a window whose name begins
 *       with NAME_PREFIX, once no such damage has come for QUIET_MS. The
 *       program is left running.
 *   moxt_damage_probe key QUIET_MS NAME_PREFIX KEYSYM
 *       presses and releases KEYSYM (XTest) and prints "us=N" from the
 *       press to the last such damage.
 *   moxt_damage_probe settle QUIET_MS NAME_PREFIX -
 *       returns once no such damage has come for QUIET_MS.
 *
 * The quiet wait only tells that drawing has ended; the time reported is
 * that of the damage event itself. Fails (exit 1) after 60 s without one. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long NowUs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

/* Windows known to have the name (1), or not yet (0). */
#define MAX_WINDOWS 4096
static Window windows[MAX_WINDOWS];
static int named[MAX_WINDOWS];
static int windowCount;

static int ignoreErrors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

static void Watch(Display* d, Window w) {
    if (windowCount >= MAX_WINDOWS) return;
    windows[windowCount] = w;
    named[windowCount] = 0;
    ++windowCount;
    XDamageCreate(d, w, XDamageReportRawRectangles);
}

static int HasName(Display* d, Window w, const char* prefix) {
    if (prefix[0] == 0) return 1;
    for (int i = 0; i < windowCount; ++i) {
        if (windows[i] != w) continue;
        if (named[i]) return 1;
        char* name = NULL;
        if (XFetchName(d, w, &name) && name != NULL) {
            named[i] = strncmp(name, prefix, strlen(prefix)) == 0;
            XFree(name);
        }
        return named[i];
    }
    return 0;
}

/* The time of the last damage of a named window before quietMs of none. */
static long long LastDamage(Display* d, int damageEvent, const char* prefix, int quietMs, int allowNone) {
    long long begun = NowUs(), last = allowNone ? begun : 0, deadline = begun + 60000000LL;
    for (;;) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == CreateNotify) {
                Watch(d, e.xcreatewindow.window);
            } else if (e.type == damageEvent + XDamageNotify) {
                XDamageNotifyEvent* n = (XDamageNotifyEvent*)&e;
                if (HasName(d, n->drawable, prefix)) last = NowUs();
            }
        }
        long long now = NowUs();
        if (last != 0 && now - last >= quietMs * 1000LL) return last;
        if (now > deadline) return 0;
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        long long wait = last != 0 ? quietMs - (now - last) / 1000 : 100;
        poll(&p, 1, (int)(wait > 0 ? wait : 1));
    }
}

int main(int argc, char** argv) {
    int settle = argc >= 2 && strcmp(argv[1], "settle") == 0;
    if (argc < 5 || (strcmp(argv[1], "open") != 0 && strcmp(argv[1], "key") != 0 && !settle)) {
        fprintf(stderr, "usage: moxt_damage_probe open QUIET_MS NAME_PREFIX PROGRAM [ARGS...] | key QUIET_MS NAME_PREFIX KEYSYM | settle QUIET_MS NAME_PREFIX -\n");
        return 2;
    }
    int quietMs = atoi(argv[2]);
    const char* prefix = argv[3];
    Display* d = XOpenDisplay(NULL);
    if (d == NULL) {
        fprintf(stderr, "moxt_damage_probe: no display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        fprintf(stderr, "moxt_damage_probe: no DAMAGE extension\n");
        return 1;
    }
    Window root = DefaultRootWindow(d), parent, *children = NULL;
    unsigned count = 0;
    XSelectInput(d, root, SubstructureNotifyMask);
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) Watch(d, children[i]);
        if (children != NULL) XFree(children);
    }
    XSync(d, False);

    long long start;
    pid_t pid = 0;
    if (strcmp(argv[1], "open") == 0) {
        start = NowUs();
        pid = fork();
        if (pid == 0) {
            /* Not our standard output: whoever reads it would wait for the
             * program to end. */
            int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            close(ConnectionNumber(d));
            execvp(argv[4], argv + 4);
            _exit(127);
        }
        if (pid < 0) return 1;
    } else if (settle) {
        start = NowUs();
    } else {
        KeySym sym = XStringToKeysym(argv[4]);
        KeyCode code = XKeysymToKeycode(d, sym);
        if (sym == NoSymbol || code == 0) {
            fprintf(stderr, "moxt_damage_probe: no key %s\n", argv[4]);
            return 1;
        }
        start = NowUs();
        XTestFakeKeyEvent(d, code, True, 0);
        XTestFakeKeyEvent(d, code, False, 0);
        XFlush(d);
    }
    long long last = LastDamage(d, damageEvent, prefix, quietMs, settle);
    if (last == 0) {
        fprintf(stderr, "moxt_damage_probe: no damage of a window named %s* within 60 s\n", prefix);
        if (pid > 0) kill(pid, SIGKILL); /* nobody else knows it */
        return 1;
    }
    if (pid != 0) {
        printf("us=%lld pid=%d\n", last - start, (int)pid);
    } else {
        printf("us=%lld\n", last - start);
    }
    XCloseDisplay(d);
    return 0;
}
