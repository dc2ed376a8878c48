// Windows and their tree: classes, creation and destruction, relations,
// words, texts, positions, visibility and enabling.
#include <algorithm>
#include <cstring>

#include "win/Win.h"
#include "win/WindowObjects.h"

namespace win {

namespace {

// Each thread has its own last error, so it is set and read without LayerLock. Calls that succeed
// here leave the earlier code in place.
thread_local ERRORID lastError = PMERR_OK;

void SetError(ERRORID e) { lastError = e; }

// Rectangles that a window's change of place or size uncovers must be
// repainted by whatever lies below: the parent (children paint into their
// top-level window's surface).
void InvalidateInParentLocked(Window* w) {
    // Reads w's present place and parent, so it must run before either changes. Under a hidden
    // parent nothing is on show that would need repainting.
    if (!w->parent || !IsShowingLocked(w->parent)) return;
    Window* p = w->parent;
    // The rectangle is in the parent's coordinates, with y counted upwards: a 30 by 40 window at
    // (10, 20) gives left 10, bottom 20, right 40, top 60.
    RECTL r{w->x, w->y, w->x + w->cx, w->y + w->cy};
    if (!p->hasUpdate) {
        p->update = r;
        p->hasUpdate = true;
    } else {
        // One update rectangle is kept per window, so it grows to enclose both areas: {0, 0, 10,
        // 10} and {20, 20, 30, 30} become {0, 0, 30, 30}.
        p->update.xLeft = std::min(p->update.xLeft, r.xLeft);
        p->update.yBottom = std::min(p->update.yBottom, r.yBottom);
        p->update.xRight = std::max(p->update.xRight, r.xRight);
        p->update.yTop = std::max(p->update.yTop, r.yTop);
    }
    WakeLocked(p->queue);
}

// Marks w and its whole subtree for repainting. The full rectangle may replace an older update
// because it covers the window. An empty window gets no update, but its children are still
// visited.
void InvalidateAllLocked(Window* w) {
    if (w->cx > 0 && w->cy > 0) {
        w->update = RECTL{0, 0, w->cx, w->cy};
        w->hasUpdate = true;
        WakeLocked(w->queue);
    }
    for (Window* c : w->children) InvalidateAllLocked(c);
}

// Picks the list by w->parent, so it must run before parent is changed. It leaves parent as it is,
// and does nothing for an object window, which is in no list.
void Unlink(Window* w) {
    LayerState& s = State();
    auto& list = w->parent ? w->parent->children : s.topLevels;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// Puts w into a list of siblings (top first) where insertBehind says:
// HWND_TOP or 0 first, HWND_BOTTOM last, a sibling's handle just below that
// sibling, and first when that sibling is not in the list.
void InsertInZOrderLocked(std::vector<Window*>& list, Window* w, HWND insertBehind) {
    // The caller must have taken w out of the list first, or it would be there twice. In A, B, C
    // with insertBehind naming B, the result is A, B, w, C.
    auto pos = list.begin();
    if (insertBehind == HWND_BOTTOM) {
        pos = list.end();
    } else if (insertBehind != HWND_TOP && insertBehind != 0) {
        auto behind = std::find(list.begin(), list.end(), FindWindowLocked(insertBehind));
        if (behind != list.end()) pos = behind + 1;
    }
    list.insert(pos, w);
}

}  // namespace

void SetLastErrorCode(ERRORID e) { SetError(e); }

Window* WindowOrErrorLocked(HWND hwnd) {
    Window* w = FindWindowLocked(hwnd);
    if (!w) SetError(PMERR_INVALID_HWND);
    return w;
}

LayerState& State() {
    // Never destroyed: threads that outlive main (or never end) may still
    // use it while the process's static objects go away.
    static LayerState* state = new LayerState;
    return *state;
}

// The mutex is not recursive. Functions here with Locked in their name expect it to be held, while
// the others take it themselves and must not be called under it. That is why messages are sent
// after it is released: a window procedure may call back into this layer.
std::mutex& LayerLock() {
    static std::mutex* lock = new std::mutex;  // as long-lived as the state it guards
    return *lock;
}

// A window marked destroyed counts as gone even while the table still holds it. The pointer is
// good only as long as the lock is held, since WinDestroyWindow deletes the object under it.
Window* FindWindowLocked(HWND hwnd) {
    Window* w = State().windows.Find(hwnd);
    return (w && !w->destroyed) ? w : nullptr;
}

Window* TopLevelLocked(Window* w) {
    while (w && w->parent) w = w->parent;
    return w;
}

// One hidden ancestor hides the window. A null w gives true, so callers check for null first.
bool IsShowingLocked(Window* w) {
    for (; w; w = w->parent)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

// The walk stops before the top-level window, whose x and y are its place on the screen. A window
// at (10, 5) in a child at (3, 4) of a top-level window starts at (13, 9). ScreenOrigin adds the
// last step too.
RECTL RectInTopLevelLocked(Window* w) {
    LONG x = 0, y = 0;
    for (Window* p = w; p && p->parent; p = p->parent) {
        x += p->x;
        y += p->y;
    }
    return RECTL{x, y, x + w->cx, y + w->cy};
}

// The owner may be a child window, so its top-level window is taken. Child windows, an owner that
// no longer exists, an owner under an object window and a window that would own itself all give
// null.
Window* OwnerTopLocked(Window* w) {
    if (!w || w->parent || !w->owner) return nullptr;
    Window* o = TopLevelLocked(FindWindowLocked(w->owner));
    return (o && o != w && !o->object) ? o : nullptr;
}

// Follows owners upwards from w, so indirect ownership counts: if F owns D and D owns P,
// OwnsLocked(F, P) is true at the second step.
bool OwnsLocked(const Window* owner, const Window* w) {
    // A chain of owners is short; the cap keeps a cycle from looping.
    Window* o = OwnerTopLocked(const_cast<Window*>(w));
    for (int i = 0; o && i < 64; ++i, o = OwnerTopLocked(o))
        if (o == owner) return true;
    return false;
}

// Climbs to the window at the head of the family, which is w itself when it has no owner. The same
// limit of 64 steps ends a cycle of owners.
Window* RootOwnerLocked(Window* w) {
    Window* root = w;
    for (int i = 0; i < 64; ++i) {
        Window* o = OwnerTopLocked(root);
        if (!o) break;
        root = o;
    }
    return root;
}

Window* TopmostEnabledOwnedLocked(Window* w) {
    // The active window, when w owns it, already is the one: asking for w
    // then changes nothing (another window it owns must not take over).
    if (Window* a = FindWindowLocked(State().active);
        a && a != w && !a->parent && IsShowingLocked(a) && !(a->style & WS_DISABLED) && OwnsLocked(w, a))
        return a;
    // topLevels is ordered top first, so the first match is the topmost. Ownership is tested last
    // because it walks a chain for each candidate.
    for (Window* t : State().topLevels) {
        if (t == w || t->cls->name == "#4" || !IsShowingLocked(t) || (t->style & WS_DISABLED)) continue;
        if (OwnsLocked(w, t)) return t;
    }
    return nullptr;
}

namespace {

// w and what it owns, top first, each owned window above its owner and
// the owned windows of one owner in their present order.
void CollectGroupLocked(Window* w, std::vector<Window*>& out) {
    if (std::find(out.begin(), out.end(), w) != out.end()) return;
    // Members are added before w itself. With D2, F, P, D1 on the desktop, where F owns D1 and D2
    // and D1 owns P, the result for F is D2, P, D1, F.
    for (Window* t : State().topLevels)
        if (OwnerTopLocked(t) == w) CollectGroupLocked(t, out);
    out.push_back(w);
}

}  // namespace

// Moves w and all it owns as one block, either to the top or to w's own level. With X, D, Y, F,
// where F owns D, two windows outside the group stand above F, so the list becomes X, Y, D, F;
// with toTop it becomes D, F, X, Y.
void PlaceWithOwnedLocked(Window* w, bool toTop) {
    auto& list = State().topLevels;
    // Child and object windows are not in this list and are left alone.
    if (std::find(list.begin(), list.end(), w) == list.end()) return;
    std::vector<Window*> group;
    CollectGroupLocked(w, group);
    // The group goes where w stands now, without the members above it.
    size_t at = 0;
    if (!toTop) {
        for (Window* t : list) {
            if (t == w) break;
            if (std::find(group.begin(), group.end(), t) == group.end()) ++at;
        }
    }
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](Window* t) { return std::find(group.begin(), group.end(), t) != group.end(); }),
               list.end());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())), group.begin(), group.end());
}

// Hands the backend the whole order of native windows, top first, so it must be called after
// topLevels has its final order. Windows without a native counterpart are left out.
void RestackNativeLocked() {
    display::Backend* b = Backend();
    if (!b) return;
    std::vector<ULONG> order;
    for (Window* t : State().topLevels)
        if (t->native) order.push_back(t->hwnd);
    b->StackNativeWindows(order);
}

bool RegisterSystemClass(PCSZ className, PFNWP proc, ULONG classStyle, ULONG windowWords) {
    std::lock_guard<std::mutex> g(LayerLock());
    auto c = std::make_unique<WindowClass>();
    c->name = className;
    c->proc = proc;
    c->style = classStyle;
    c->windowWords = windowWords;
    State().classes[className] = std::move(c);
    return true;
}

HWND TopLevelOf(HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = TopLevelLocked(FindWindowLocked(hwnd));
    return w ? w->hwnd : 0;
}

// Adds up the offsets from the window through its top-level window. An unknown handle gives (0,
// 0), the same as the desktop's origin.
POINTL ScreenOrigin(HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    POINTL p{0, 0};
    for (Window* w = FindWindowLocked(hwnd); w; w = w->parent) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

bool IsShowing(HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(hwnd);
    return w && IsShowingLocked(w);
}

bool IsEnabledLocked(Window* w) {
    for (; w; w = w->parent)
        if (w->style & WS_DISABLED) return false;
    return true;
}

bool IsEffectivelyEnabled(HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(hwnd);
    return w && IsEnabledLocked(w);
}

// Cuts the text to fit and always ends it with a zero, which the result does not count: "Window"
// into a buffer of 4 stores "Win" and returns 3. With a size of 1 only the zero is written.
LONG CopyToBuffer(std::string_view text, LONG bufferSize, PSZ buffer) {
    if (!buffer || bufferSize <= 0) return 0;
    LONG n = std::min<LONG>(static_cast<LONG>(text.size()), bufferSize - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n;
}

HWND ActiveBefore(HWND topLevel) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(topLevel);
    // previousActive is a handle, not a pointer, so it is looked up again: that window may have
    // been destroyed since.
    Window* before = w ? FindWindowLocked(w->previousActive) : nullptr;
    // Windows that w owns are ruled out because they are destroyed along with it and could not
    // keep the activation.
    if (!before || before == w || before->parent || !IsShowingLocked(before) || (before->style & WS_DISABLED) ||
        OwnsLocked(w, before))
        return 0;
    return before->hwnd;
}

std::string ClassName(HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(hwnd);
    return w ? w->cls->name : std::string();
}

std::string WindowText(HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(hwnd);
    return w ? w->text : std::string();
}

// Returns a copy of the handles, top first, so a caller can go through it without the lock while
// windows come and go. Each handle must be looked up again before use.
std::vector<HWND> Children(HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    std::vector<HWND> out;
    if (hwnd == HWND_DESKTOP) {
        for (Window* c : State().topLevels) out.push_back(c->hwnd);
    } else if (Window* w = FindWindowLocked(hwnd)) {
        for (Window* c : w->children) out.push_back(c->hwnd);
    }
    return out;
}

// Also false when the window is unknown or has no queue, so false does not prove that another
// thread has it.
bool IsOwnThread(HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(hwnd);
    return w && w->queue && w->queue->thread == std::this_thread::get_id();
}

}  // namespace win

using namespace win;

ERRORID WinGetLastError(HAB) { return lastError; }

BOOL WinRegisterClass(HAB, PCSZ className, PFNWP windowProc, ULONG classStyle, ULONG windowWords) {
    if (!className || !windowProc) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    return RegisterSystemClass(className, windowProc, classStyle, windowWords);
}

// Builds the window under the lock, then sends WM_CREATE without it, and shows the window last.
// All checks come before the allocation, so a failed check leaves nothing to undo.
HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, HWND owner,
                     HWND insertBehind, ULONG id, PVOID controlData, PVOID presParams) {
    HWND hwnd = 0;
    CREATESTRUCT cs{};
    {
        std::lock_guard<std::mutex> g(LayerLock());
        LayerState& s = State();
        MessageQueue* q = CurrentQueueLocked();
        if (!q) {
            SetError(PMERR_NO_MSG_QUEUE);
            return 0;
        }
        auto it = className ? s.classes.find(className) : s.classes.end();
        if (it == s.classes.end()) {
            SetError(PMERR_INVALID_PARAMETER);
            return 0;
        }
        Window* p = nullptr;
        // A parent of 0 is treated like HWND_DESKTOP: p stays null and the window becomes a
        // top-level one.
        if (parent != HWND_DESKTOP && parent != HWND_OBJECT && parent != 0) {
            p = FindWindowLocked(parent);
            if (!p) {
                SetError(PMERR_INVALID_HWND);
                return 0;
            }
        }
        auto* w = new Window();
        w->cls = it->second.get();
        w->proc = w->cls->proc;
        w->parent = p;
        w->owner = owner;
        w->id = id;
        w->style = style & ~WS_VISIBLE;  // shown after WM_CREATE
        w->x = x;
        w->y = y;
        w->cx = std::max<LONG>(cx, 0);
        w->cy = std::max<LONG>(cy, 0);
        w->text = text ? text : "";
        w->queue = q;
        w->hwnd = s.windows.Add(w);
        w->object = (parent == HWND_OBJECT);
        // For an object window this local list takes the insertion and is then dropped, so the
        // window is reachable only through its handle.
        std::vector<Window*> objects;  // object windows are in no list of shown windows
        auto& list = p ? p->children : (w->object ? objects : s.topLevels);
        InsertInZOrderLocked(list, w, insertBehind);
        // A window is never created below its owner.
        if (!p && !w->object) {
            // HWND_TOP and 0 already put the window first, above its owner. Other places may lie
            // below the owner, so the family is put in order again at the level of its root owner.
            if (OwnerTopLocked(w) && insertBehind != HWND_TOP && insertBehind != 0)
                PlaceWithOwnedLocked(RootOwnerLocked(w), false);
        }
        if (presParams) TakePresParamsLocked(w, static_cast<const PRESPARAMS*>(presParams));
        if (!p && !w->object) {
            // Only top-level windows have a surface, and it is at least 1 by 1: a window created
            // with cx 0 keeps that width but gets a surface 1 wide.
            w->surface = std::make_unique<gpi::Surface>(std::max<LONG>(w->cx, 1), std::max<LONG>(w->cy, 1));
        }
        hwnd = w->hwnd;
        // The fields are filled by position, with cy before cx and y before x. It carries the
        // style and size as the caller gave them, so the procedure still sees WS_VISIBLE although
        // the window is hidden.
        cs = CREATESTRUCT{presParams, controlData, id,    insertBehind, owner,   cy,    cx,
                          y,          x,           style, nullptr,      nullptr, parent};
    }
    // A nonzero answer means that the procedure refuses the window. It is then taken down the
    // usual way, so the procedure still gets WM_DESTROY.
    MRESULT abort = WinSendMsg(hwnd, WM_CREATE, controlData, &cs);
    if (abort) {
        WinDestroyWindow(hwnd);
        return 0;
    }
    if (style & WS_VISIBLE) WinShowWindow(hwnd, TRUE);
    return hwnd;
}

BOOL WinDestroyWindow(HWND hwnd) {
    if (!WinIsWindow(0, hwnd)) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // A window is destroyed on its own thread, where its procedure runs.
    if (!IsOwnThread(hwnd)) return WinSendMsg(hwnd, WM_LAYER_DESTROY, 0, 0) != nullptr;

    // Windows owned by this one go with it (a dialog's pulldowns, a frame's popups).
    std::vector<HWND> owned;
    {
        std::lock_guard<std::mutex> g(LayerLock());
        // Only handles are gathered here. Destroying inside the loop would take the lock again and
        // change the table being walked. Windows owned indirectly follow through the recursion.
        State().windows.ForEach([&](Window* o) {
            if (o->owner == hwnd && !o->parent && !o->destroyed) owned.push_back(o->hwnd);
        });
    }
    for (HWND o : owned) WinDestroyWindow(o);

    // Sent while the children still exist, so the procedure can still reach them. The list of
    // children is read afterwards and so leaves out those the procedure has destroyed itself.
    WinSendMsg(hwnd, WM_DESTROY, 0, 0);
    for (HWND c : Children(hwnd)) WinDestroyWindow(c);

    HWND nextActive = 0;
    {
        std::lock_guard<std::mutex> g(LayerLock());
        // The lock was free while procedures ran, so one of them may have destroyed this window
        // already. That counts as success.
        Window* w = FindWindowLocked(hwnd);
        if (!w) return TRUE;
        LayerState& s = State();
        // The successor is chosen while w is still intact, because previousActive and owner are
        // read from it. The choice is only carried out once w is gone.
        if (s.active == hwnd) {
            // The activation goes back to the window that was active before
            // this one, or else passes to the owner's window, or else to the
            // top shown window, as on a desktop.
            Window* before = FindWindowLocked(w->previousActive);
            if (before && before != w && !before->parent && IsShowingLocked(before) && !OwnsLocked(w, before))
                nextActive = before->hwnd;
            Window* o = OwnerTopLocked(w);
            if (!nextActive && o && IsShowingLocked(o)) nextActive = o->hwnd;
            for (Window* t : s.topLevels)
                if (!nextActive && t != w && IsShowingLocked(t) && t->cls->name != "#4") nextActive = t->hwnd;
        }
        // Needs w's parent and place, so it comes before the window is unlinked and deleted.
        if (w->parent) InvalidateInParentLocked(w);
        if (!w->parent) DestroyNativeLocked(w);
        // From here on FindWindowLocked no longer returns w, so the clean-up below cannot hand it
        // out again.
        w->destroyed = true;
        Unlink(w);
        ForgetPaintsOfWindowLocked(hwnd);
        if (MessageQueue* q = w->queue)
            q->timers.erase(
                std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                q->timers.end());
        // No stored handle may go on naming the dead window. The paints, the timers, the focus,
        // the capture and the activation are cleared before the handle is removed.
        if (s.focus == hwnd) s.focus = 0;
        if (s.capture == hwnd) s.capture = 0;
        if (s.active == hwnd) s.active = 0;
        s.windows.Remove(hwnd);
        delete w;
    }
    // Done after the lock is released and with active already cleared, so the activation does not
    // start from a deleted window.
    if (nextActive) SetActiveTopLevel(nextActive, true);
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    return FindWindowLocked(hwnd) != nullptr;
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP newProc) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(hwnd);
    if (!w || !newProc) {
        SetError(PMERR_INVALID_HWND);
        return nullptr;
    }
    // Only this window changes; its class keeps its procedure for windows created later. The old
    // procedure is returned so that the new one can pass messages on to it.
    PFNWP old = w->proc;
    w->proc = newProc;
    return old;
}

HWND WinQueryWindow(HWND hwnd, LONG code) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(hwnd);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return 0;
    }
    auto& list = w->parent ? w->parent->children : State().topLevels;
    // An object window is not found here, so it has no next or previous sibling. Lists run top
    // first: in A, B, C the next of B is C and the previous is A, while the previous of A is 0.
    auto it = std::find(list.begin(), list.end(), w);
    switch (code) {
    case QW_PARENT: return w->parent ? w->parent->hwnd : (w->object ? HWND_OBJECT : HWND_DESKTOP);
    case QW_OWNER: return w->owner;
    case QW_FRAMEOWNER: return w->owner;
    case QW_NEXT: return (it != list.end() && it + 1 != list.end()) ? (*(it + 1))->hwnd : 0;
    case QW_PREV: return (it != list.end() && it != list.begin()) ? (*(it - 1))->hwnd : 0;
    case QW_TOP: return w->children.empty() ? 0 : w->children.front()->hwnd;
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.back()->hwnd;
    default: SetError(PMERR_INVALID_PARAMETER); return 0;
    }
}

HWND WinWindowFromID(HWND parent, ULONG id) {
    std::lock_guard<std::mutex> g(LayerLock());
    const std::vector<Window*>* list = nullptr;
    if (parent == HWND_DESKTOP) {
        list = &State().topLevels;
    } else if (Window* p = WindowOrErrorLocked(parent)) {
        list = &p->children;
    }
    if (!list) return 0;
    // Looks at direct children only, top first, so the topmost wins when an id occurs twice. An id
    // that is not found gives 0 without setting an error.
    for (Window* c : *list)
        if (c->id == id) return c->hwnd;
    return 0;
}

HWND WinWindowFromPoint(HWND parent, const POINTL* point, BOOL children) {
    if (!point) {
        SetError(PMERR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> g(LayerLock());
    const std::vector<Window*>* list = nullptr;
    POINTL pt = *point;
    if (parent == HWND_DESKTOP) {
        list = &State().topLevels;
    } else if (Window* p = WindowOrErrorLocked(parent)) {
        list = &p->children;
    } else {
        return 0;
    }
    Window* found = nullptr;
    while (list) {
        Window* hit = nullptr;
        // The first hit is the topmost window at that point. Left and bottom edges belong to a
        // window, right and top edges do not, so windows side by side never both claim a point.
        for (Window* c : *list) {
            if (!(c->style & WS_VISIBLE)) continue;
            if (pt.x >= c->x && pt.x < c->x + c->cx && pt.y >= c->y && pt.y < c->y + c->cy) {
                hit = c;
                break;
            }
        }
        if (!hit) break;
        found = hit;
        if (!children) break;
        // The next level is measured from the hit window: (15, 25) in a child at (10, 20) becomes
        // (5, 5).
        pt.x -= hit->x;
        pt.y -= hit->y;
        list = &hit->children;
    }
    // When no child is hit the answer is the parent itself, without a test whether the point lies
    // inside it. On the desktop it is 0.
    return found ? found->hwnd : (parent == HWND_DESKTOP ? 0 : parent);
}

BOOL WinSetParent(HWND hwnd, HWND newParent, BOOL) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(hwnd);
    Window* p = (newParent == HWND_DESKTOP) ? nullptr : FindWindowLocked(newParent);
    if (!w || (newParent != HWND_DESKTOP && !p)) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // The old parent must repaint the place being left, and both this and Unlink depend on
    // w->parent still being the old one.
    if (w->parent) InvalidateInParentLocked(w);
    Unlink(w);
    w->parent = p;
    (p ? p->children : State().topLevels).insert((p ? p->children : State().topLevels).begin(), w);
    // Keeps the rule that top-level windows have a surface and children do not. A window that
    // becomes a child also gives up its native window, since it now paints into its new top-level
    // window's surface.
    if (!p && !w->surface)
        w->surface = std::make_unique<gpi::Surface>(std::max<LONG>(w->cx, 1), std::max<LONG>(w->cy, 1));
    if (p && w->surface) {
        DestroyNativeLocked(w);
        w->surface.reset();
    }
    InvalidateAllLocked(w);
    return TRUE;
}

BOOL WinSetOwner(HWND hwnd, HWND newOwner) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return FALSE;
    // The handle is stored as given; one that names no window counts as no owner in
    // OwnerTopLocked.
    w->owner = newOwner;
    if (!w->parent && w->native) {
        SetNativeOwnerLocked(w);
        // It stacks above its new owner.
        if (OwnerTopLocked(w)) {
            PlaceWithOwnedLocked(RootOwnerLocked(w), false);
            RestackNativeLocked();
        }
    }
    return TRUE;
}

ULONG WinQueryTopLevelWindows(HWND* buffer, ULONG count) {
    std::lock_guard<std::mutex> g(LayerLock());
    ULONG n = 0;
    for (Window* w : State().topLevels) {
        // Counts on past the end of the buffer, so the result is the number of windows there are:
        // with five windows and a count of 2, two handles are stored and 5 is returned. A null
        // buffer only counts.
        if (n < count && buffer) buffer[n] = w->hwnd;
        ++n;
    }
    return n;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return 0;
    if (index == QWL_STYLE) return w->style;
    if (index == QWS_ID) return w->id;
    // Window words are kept in a map by index, shared with the pointer functions below. A word
    // that was never set reads as 0.
    auto it = w->words.find(index);
    return it == w->words.end() ? 0 : static_cast<ULONG>(it->second);
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return FALSE;
    if (index == QWL_STYLE) {
        // Replaces the style bits and nothing more: no message, repaint or native update follows.
        // WinShowWindow and WinEnableWindow do those steps.
        w->style = value;
    } else if (index == QWS_ID) {
        w->id = value;
    } else {
        w->words[index] = value;
    }
    return TRUE;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) { return static_cast<USHORT>(WinQueryWindowULong(hwnd, index)); }

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return nullptr;
    auto it = w->words.find(index);
    return it == w->words.end() ? nullptr : reinterpret_cast<PVOID>(it->second);
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID value) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return FALSE;
    w->words[index] = reinterpret_cast<uintptr_t>(value);
    return TRUE;
}

LONG WinQueryClassName(HWND hwnd, LONG bufferSize, PSZ buffer) {
    return CopyToBuffer(ClassName(hwnd), bufferSize, buffer);
}

BOOL WinSetWindowText(HWND hwnd, PCSZ text) {
    if (!WinIsWindow(0, hwnd)) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // The text goes through the window's procedure, so a window class can react to it; the default
    // handling ends in StoreWindowText. A null text is sent as an empty one.
    WinSendMsg(hwnd, WM_SETWINDOWPARAMS, MPFROMP(text ? text : ""), 0);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG bufferSize, PSZ buffer) {
    return CopyToBuffer(WindowText(hwnd), bufferSize, buffer);
}

// Counts bytes without the closing zero, so a buffer for the whole text needs one more.
LONG WinQueryWindowTextLength(HWND hwnd) { return static_cast<LONG>(WindowText(hwnd).size()); }

namespace win {

// Stores the text: the default handling of WM_SETWINDOWPARAMS. Inside the
// namespace, where Messaging.cpp declares it.
void StoreWindowText(HWND hwnd, PCSZ text) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(hwnd);
    if (!w) return;
    w->text = text ? text : "";
    if (!w->parent && w->native) {
        if (display::Backend* b = Backend()) b->SetNativeTitle(w->hwnd, w->text);
    }
    // Only the window itself is marked for repainting; unlike InvalidateAllLocked this leaves its
    // children alone.
    if (w->cx > 0 && w->cy > 0) {
        w->update = RECTL{0, 0, w->cx, w->cy};
        w->hasUpdate = true;
        WakeLocked(w->queue);
    }
}

}  // namespace win

// Changes the window's state under the lock and remembers what changed, then sends the messages
// without it. Maximizing and restoring are turned into an ordinary move and resize on the way.
BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags) {
    SIZEL oldSize{}, newSize{};
    bool sized = false;
    bool moved = false;
    bool minMaxChanged = false;
    {
        std::lock_guard<std::mutex> g(LayerLock());
        Window* w = FindWindowLocked(hwnd);
        if (!w) {
            SetError(PMERR_INVALID_HWND);
            return FALSE;
        }
        const ULONG minMaxBefore = w->style & (WS_MINIMIZED | WS_MAXIMIZED);
        if (flags & SWP_MAXIMIZE) {
            // The right and top fields hold the width and height, not edges: 300 by 200 at (10,
            // 20) is kept as {10, 20, 300, 200}. Maximizing again must not overwrite it with the
            // maximized size.
            if (!(w->style & WS_MAXIMIZED)) w->restoreRect = RECTL{w->x, w->y, w->cx, w->cy};
            if ((w->style & WS_MINIMIZED) && !w->parent && w->native && Backend() && Backend()->HasWindowManager())
                Backend()->RestoreNativeWindow(w->hwnd);
            w->style = (w->style | WS_MAXIMIZED) & ~WS_MINIMIZED;
            SIZEL screen = Backend() ? Backend()->ScreenSize() : SIZEL{1280, 1024};
            x = 0;
            y = 0;
            cx = screen.cx;
            cy = screen.cy;
            // Lets the common code below apply the new place, whatever flags the caller passed.
            flags |= SWP_MOVE | SWP_SIZE;
        } else if ((flags & SWP_RESTORE) && (w->style & WS_MINIMIZED)) {
            // Back from minimized to what it was before, maximized or not.
            if (!w->parent && w->native && Backend() && Backend()->HasWindowManager())
                Backend()->RestoreNativeWindow(w->hwnd);
            // Only the minimized state ends here. A window that was maximized before stays
            // maximized, and a second restore brings back restoreRect.
            w->style &= ~WS_MINIMIZED;
        } else if (flags & SWP_RESTORE) {
            if (w->style & WS_MAXIMIZED) {
                x = w->restoreRect.xLeft;
                y = w->restoreRect.yBottom;
                cx = w->restoreRect.xRight;
                cy = w->restoreRect.yTop;
                flags |= SWP_MOVE | SWP_SIZE;
            }
            w->style &= ~(WS_MAXIMIZED | WS_MINIMIZED);
        } else if (flags & SWP_MINIMIZE) {
            w->style |= WS_MINIMIZED;
            // A window manager minimizes the native window; without one the
            // frame shows itself as an icon when it hears WM_MINMAXFRAME.
            if (!w->parent && w->native && Backend() && Backend()->HasWindowManager())
                Backend()->MinimizeNativeWindow(w->hwnd);
        }
        // Compares the state before and after, so a request that changes nothing sends no
        // WM_MINMAXFRAME. Child windows never get it from here.
        minMaxChanged = !w->parent && (w->style & (WS_MINIMIZED | WS_MAXIMIZED)) != minMaxBefore;
        bool changesPlace =
            ((flags & SWP_MOVE) && (x != w->x || y != w->y)) || ((flags & SWP_SIZE) && (cx != w->cx || cy != w->cy));
        // Must come before the fields change, since the parent has to repaint the old rectangle.
        if (changesPlace && w->parent && IsShowingLocked(w)) InvalidateInParentLocked(w);
        if (flags & SWP_MOVE) {
            moved = (x != w->x || y != w->y);
            w->x = x;
            w->y = y;
        }
        if ((flags & SWP_SIZE) && (cx != w->cx || cy != w->cy)) {
            oldSize = SIZEL{w->cx, w->cy};
            w->cx = std::max<LONG>(cx, 0);
            w->cy = std::max<LONG>(cy, 0);
            newSize = SIZEL{w->cx, w->cy};
            sized = true;
            if (w->surface) w->surface->Resize(std::max<LONG>(w->cx, 1), std::max<LONG>(w->cy, 1));
            // A new size calls for a full repaint. After a mere move only a child needs one,
            // because it is drawn at another place in the surface it shares; a top-level window's
            // own surface still holds its picture.
            InvalidateAllLocked(w);
        } else if (moved && w->parent) {
            InvalidateAllLocked(w);
        }
        if (flags & SWP_ZORDER) {
            auto& list = w->parent ? w->parent->children : State().topLevels;
            // Taken out before the position is looked up, so a window told to go behind itself is
            // not found and goes first.
            Unlink(w);
            InsertInZOrderLocked(list, w, insertBehind);
            if (w->parent) InvalidateAllLocked(w);
            if (!w->parent) {
                // What it owns moves with it, and it stays above its owner:
                // the whole family moves, w on top among its fellows.
                PlaceWithOwnedLocked(RootOwnerLocked(w), insertBehind == HWND_TOP);
                RestackNativeLocked();
            }
        }
        // Runs once, after place, size and order are final, so the native window is not taken
        // through the steps between.
        if (!w->parent && (sized || moved || (flags & SWP_ZORDER))) SyncNativeLocked(w);
        if (!w->parent && (flags & SWP_ZORDER) && w->native && Backend() && insertBehind == HWND_TOP)
            Backend()->RaiseNativeWindow(w->hwnd, false);
    }
    // The lock is free from here on, and the procedures called may even destroy the window, so the
    // calls below work with the handle and not with w.
    if (flags & SWP_SHOW) WinShowWindow(hwnd, TRUE);
    if (flags & SWP_HIDE) WinShowWindow(hwnd, FALSE);
    if (sized) {
        // The old size goes in the first parameter and the new one in the second, each dimension
        // cut to 16 bits.
        WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(oldSize.cx), static_cast<USHORT>(oldSize.cy)),
                   MPFROM2SHORT(static_cast<USHORT>(newSize.cx), static_cast<USHORT>(newSize.cy)));
    }
    if (moved) WinSendMsg(hwnd, WM_MOVE, 0, 0);
    if (minMaxChanged) {
        SWP now{};
        WinQueryWindowPos(hwnd, &now);
        // WinQueryWindowPos reports only the minimized and maximized states. With neither set, the
        // change must have been a restore.
        if (!(now.fl & (SWP_MINIMIZE | SWP_MAXIMIZE))) now.fl |= SWP_RESTORE;
        WinSendMsg(hwnd, WM_MINMAXFRAME, MPFROMP(&now), 0);
    }
    if (flags & SWP_ACTIVATE) WinSetActiveWindow(HWND_DESKTOP, hwnd);
    return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP swp) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return FALSE;
    if (!swp) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    *swp = SWP{};
    swp->x = w->x;
    swp->y = w->y;
    swp->cx = w->cx;
    swp->cy = w->cy;
    swp->hwnd = hwnd;
    if (w->style & WS_MAXIMIZED) swp->fl |= SWP_MAXIMIZE;
    if (w->style & WS_MINIMIZED) swp->fl |= SWP_MINIMIZE;
    // The flags describe the window's state, with its own visible bit only; a hidden parent does
    // not count here.
    swp->fl |= (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL rect) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return FALSE;
    if (!rect) {
        SetError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    *rect = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

BOOL WinMapWindowPoints(HWND from, HWND to, POINTL* points, LONG count) {
    POINTL a = (from == HWND_DESKTOP) ? POINTL{0, 0} : ScreenOrigin(from);
    POINTL b = (to == HWND_DESKTOP) ? POINTL{0, 0} : ScreenOrigin(to);
    for (LONG i = 0; i < count; ++i) {
        // Goes through screen coordinates: (5, 5) in a window at (100, 50) is (85, 45) in one at
        // (20, 10). An unknown handle is treated like the desktop.
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
    return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL show) {
    bool changed = false;
    {
        std::lock_guard<std::mutex> g(LayerLock());
        Window* w = WindowOrErrorLocked(hwnd);
        if (!w) return FALSE;
        bool was = (w->style & WS_VISIBLE) != 0;
        // Nothing changed, so there is no repaint and no WM_SHOW.
        if (was == (show != 0)) return TRUE;
        changed = true;
        if (show) {
            w->style |= WS_VISIBLE;
            // A shown window repaints itself and all its children; a hidden one leaves a gap that
            // its parent has to repaint.
            InvalidateAllLocked(w);
        } else {
            w->style &= ~WS_VISIBLE;
            InvalidateInParentLocked(w);
        }
        if (!w->parent) SyncNativeLocked(w);
    }
    if (changed) WinSendMsg(hwnd, WM_SHOW, MPFROMLONG(show ? 1 : 0), 0);
    return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) { return IsShowing(hwnd) ? TRUE : FALSE; }

BOOL WinEnableWindow(HWND hwnd, BOOL enable) {
    {
        std::lock_guard<std::mutex> g(LayerLock());
        Window* w = WindowOrErrorLocked(hwnd);
        if (!w) return FALSE;
        bool was = !(w->style & WS_DISABLED);
        if (was == (enable != 0)) return TRUE;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        // Children are repainted too, since IsEnabledLocked treats them as disabled along with
        // their parent.
        InvalidateAllLocked(w);
    }
    WinSendMsg(hwnd, WM_ENABLE, MPFROMLONG(enable ? 1 : 0), 0);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(hwnd);
    // Tests the window's own bit only, unlike IsEffectivelyEnabled, which also asks its parents.
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}
