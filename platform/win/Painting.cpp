// Invalid regions, presentation spaces for painting, and presenting a
// top-level window's surface on the display.
//
// Children paint into their top-level window's surface. A presentation
// space is clipped to what of its window is visible: inside every parent,
// outside its children and outside the siblings above it, so that no
// window ever paints over another and nothing flickers.
#include <algorithm>
#include <map>

#include "win/Win.h"
#include "win/WindowObjects.h"

namespace win {

namespace {

// A record lives from WinBeginPaint or WinGetPS until the space is ended, or until its window's
// records are forgotten. The damage is worked out when the space is made, so what gets presented
// does not follow later moves of the window.
struct PaintRecord {
    HWND hwnd;     // the window painted
    RECTL damage;  // what to present, in top-level coordinates
    bool isPaint;  // WinBeginPaint (true) or WinGetPS (false)
};

// The map has no lock of its own: the functions that use it rely on the layer lock being held.
std::map<HPS, PaintRecord>& Paints() {
    static std::map<HPS, PaintRecord> paints;
    return paints;
}

// The right and top edges lie outside the rectangle, and one turned inside out counts as empty.
// Intersect depends on this: for rectangles that do not meet it returns crossed edges instead of a
// special value.
bool Empty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

RECTL Intersect(const RECTL& a, const RECTL& b) {
    return RECTL{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
                 std::min(a.yTop, b.yTop)};
}

// An empty side is ignored rather than merged, so bounds can start as {0,0,0,0}: joined with
// {50,50,60,60} that gives {50,50,60,60}, not {0,0,60,60}.
RECTL Union(const RECTL& a, const RECTL& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom), std::max(a.xRight, b.xRight),
                 std::max(a.yTop, b.yTop)};
}

// Removes cut from every rectangle of the list.
void Subtract(std::vector<RECTL>& rects, const RECTL& cut) {
    if (Empty(cut)) return;
    std::vector<RECTL> out;
    for (const RECTL& r : rects) {
        RECTL i = Intersect(r, cut);
        if (Empty(i)) {
            out.push_back(r);
            continue;
        }
        // What is left is full-width strips above and below the cut, then side pieces only as tall
        // as the cut, so no two pieces overlap. Cutting {20,30,60,70} from {0,0,100,100} leaves
        // {0,70,100,100}, {0,0,100,30}, {0,30,20,70} and {60,30,100,70}. A rectangle wholly
        // covered leaves nothing.
        if (r.yTop > i.yTop) out.push_back(RECTL{r.xLeft, i.yTop, r.xRight, r.yTop});
        if (i.yBottom > r.yBottom) out.push_back(RECTL{r.xLeft, r.yBottom, r.xRight, i.yBottom});
        if (i.xLeft > r.xLeft) out.push_back(RECTL{r.xLeft, i.yBottom, i.xLeft, i.yTop});
        if (r.xRight > i.xRight) out.push_back(RECTL{i.xRight, i.yBottom, r.xRight, i.yTop});
    }
    rects.swap(out);
}

// The visible parts of w, in its top-level window's coordinates.
std::vector<RECTL> VisibleRectsLocked(Window* w) {
    if (!IsShowingLocked(w)) return {};
    RECTL r = RectInTopLevelLocked(w);
    for (Window* p = w->parent; p; p = p->parent) r = Intersect(r, RectInTopLevelLocked(p));
    if (Empty(r)) return {};
    std::vector<RECTL> rects{r};
    // Siblings above, at every level up to the top-level window.
    for (Window* c = w; c->parent; c = c->parent) {
        // The children are listed topmost first, so the walk stops at c itself; those after it lie
        // below and take nothing away.
        for (Window* s : c->parent->children) {
            if (s == c) break;
            if (s->style & WS_VISIBLE) Subtract(rects, RectInTopLevelLocked(s));
        }
    }
    for (Window* c : w->children)
        if (c->style & WS_VISIBLE) Subtract(rects, RectInTopLevelLocked(c));
    return rects;
}

// The nearest window upwards with a non-empty font parameter decides. Its bytes are read up to the
// first zero, or to the end of the value when there is none.
std::string DefaultFontLocked(Window* w) {
    for (Window* p = w; p; p = p->parent) {
        auto it = p->presParams.find(PP_FONTNAMESIZE);
        if (it != p->presParams.end() && !it->second.empty()) {
            const auto& v = it->second;
            return std::string(v.begin(), std::find(v.begin(), v.end(), BYTE(0)));
        }
    }
    return "";
}

// The limit is in the window's own coordinates, the clip and damage in the top-level window's.
// With the window at (100,50), a limit of {10,10,30,20} becomes {110,60,130,70}. A null limit
// keeps the whole visible part, while an empty one leaves no clip rectangles at all. The damage is
// the bounding box of the clip, so it can also span areas that children cover.
HPS CreateSpaceLocked(Window* w, const RECTL* limit, RECTL* damage) {
    Window* top = TopLevelLocked(w);
    RECTL own = RectInTopLevelLocked(w);
    std::vector<RECTL> clip = VisibleRectsLocked(w);
    RECTL bounds{0, 0, 0, 0};
    if (limit) {
        RECTL l{limit->xLeft + own.xLeft, limit->yBottom + own.yBottom, limit->xRight + own.xLeft,
                limit->yTop + own.yBottom};
        std::vector<RECTL> cut;
        for (const RECTL& c : clip) {
            RECTL i = Intersect(c, l);
            if (!Empty(i)) cut.push_back(i);
        }
        clip.swap(cut);
    }
    for (const RECTL& c : clip) bounds = Union(bounds, c);
    if (damage) *damage = bounds;
    return gpi::CreatePresentationSpace(top->surface.get(), POINTL{own.xLeft, own.yBottom}, clip, DefaultFontLocked(w));
}

}  // namespace

// For a window going away while spaces on it are still open. WinEndPaint then finds no record for
// such a space and presents nothing.
void ForgetPaintsOfWindowLocked(HWND hwnd) {
    for (auto it = Paints().begin(); it != Paints().end();) {
        if (it->second.hwnd == hwnd) {
            gpi::DestroyPresentationSpace(it->first);
            it = Paints().erase(it);
        } else {
            ++it;
        }
    }
}

// Before the native window exists this does nothing, and what was painted stays in the surface
// alone.
void PresentLocked(Window* top, const RECTL& rect) {
    if (!top || !top->native || !top->surface || Empty(rect)) return;
    if (display::Backend* b = Backend())
        b->Present(top->hwnd, top->surface->Pixels(), top->surface->Width(), top->surface->Height(), rect);
}

// The native window is made only when the top-level window is first visible; until then the icon
// and minimum size wait in the Window. Later calls pass on just the rectangle and the visibility.
void SyncNativeLocked(Window* top) {
    display::Backend* b = Backend();
    if (!b || top->parent || top->object) return;
    RECTL r{top->x, top->y, top->x + top->cx, top->y + top->cy};
    if (!top->native) {
        if (!(top->style & WS_VISIBLE)) return;
        bool popup = top->cls->name == "#4";
        b->CreateNativeWindow(top->hwnd, r, popup, top->text);
        // Must be set before SetNativeOwnerLocked below, which returns at once for a window
        // without a native one.
        top->native = true;
        // Before it is shown: a window manager reads them as it takes the window.
        if (!top->desktopIcon.empty()) b->SetNativeIcon(top->hwnd, top->desktopIcon);
        if (top->desktopMinimum.cx > 0 || top->desktopMinimum.cy > 0)
            b->SetNativeMinimumSize(top->hwnd, top->desktopMinimum.cx, top->desktopMinimum.cy);
        SetNativeOwnerLocked(top);
        // Windows that it owns and that were shown before it now have
        // their owner on the display.
        for (Window* t : State().topLevels)
            if (t->native && t != top && OwnerTopLocked(t) == top) SetNativeOwnerLocked(t);
        RestackNativeLocked();
        b->ShowNativeWindow(top->hwnd, true);
        return;
    }
    b->SetNativeRect(top->hwnd, r);
    b->ShowNativeWindow(top->hwnd, (top->style & WS_VISIBLE) != 0);
}

// An owner not yet on the display is passed as 0. SyncNativeLocked calls this again for the owned
// windows once their owner gets its native window.
void SetNativeOwnerLocked(Window* top) {
    display::Backend* b = Backend();
    if (!b || !top->native || top->cls->name == "#4") return;
    Window* o = OwnerTopLocked(top);
    bool dialog = top->cls->name == "#DialogFrame" || top->cls->name == "#MessageBox";
    b->SetNativeOwner(top->hwnd, (o && o->native) ? o->hwnd : 0, dialog);
}

void SetDesktopIcon(HWND topLevel, std::vector<display::IconImage> sizes) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(topLevel);
    if (!w || w->parent || w->object) return;
    // Kept even when there is no native window yet, since SyncNativeLocked hands it over on
    // creation.
    w->desktopIcon = std::move(sizes);
    display::Backend* b = Backend();
    if (b && w->native) b->SetNativeIcon(w->hwnd, w->desktopIcon);
}

void SetDesktopMinimumSize(HWND topLevel, SIZEL size) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(topLevel);
    if (!w || w->parent || w->object) return;
    if (w->desktopMinimum.cx == size.cx && w->desktopMinimum.cy == size.cy) return;
    w->desktopMinimum = size;
    display::Backend* b = Backend();
    if (b && w->native) b->SetNativeMinimumSize(w->hwnd, size.cx, size.cy);
}

void DestroyNativeLocked(Window* top) {
    if (!top->native) return;
    if (display::Backend* b = Backend()) b->DestroyNativeWindow(top->hwnd);
    // With the flag cleared, a later SyncNativeLocked can create the native window afresh.
    top->native = false;
}

// Takes the layer lock through the calls it makes, so the caller must not hold it. The fill covers
// the whole window rectangle, but the space's clip keeps it to the update area.
MRESULT DefaultPaint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(hps, &r, PresParamColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_WINDOW));
    WinEndPaint(hps);
    return 0;
}

}  // namespace win

using namespace win;

HPS WinBeginPaint(HWND hwnd, HPS, PRECTL updateRect) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return 0;
    RECTL update = w->hasUpdate ? w->update : RECTL{0, 0, 0, 0};
    // Cleared before any drawing, so an invalidation made during the painting counts as a new one
    // and brings another WM_PAINT. If it stayed set, the message loop would find the same paint
    // again and again.
    w->hasUpdate = false;
    if (updateRect) *updateRect = update;
    RECTL damage;
    // With nothing to update the limit is empty, so the clip is empty too and drawing through this
    // space has no effect.
    HPS hps = CreateSpaceLocked(w, &update, &damage);
    if (hps) Paints()[hps] = PaintRecord{hwnd, damage, true};
    return hps;
}

BOOL WinEndPaint(HPS hps) {
    std::lock_guard<std::mutex> g(LayerLock());
    auto it = Paints().find(hps);
    if (it == Paints().end()) {
        SetLastErrorCode(PMERR_INVALID_HPS);
        return FALSE;
    }
    // Copied because erasing the entry ends the life of the record that the iterator points to.
    PaintRecord rec = it->second;
    Paints().erase(it);
    gpi::DestroyPresentationSpace(hps);
    // The window may have been destroyed since the painting began, so it is looked up by handle
    // again.
    if (Window* w = FindWindowLocked(rec.hwnd)) PresentLocked(TopLevelLocked(w), rec.damage);
    return TRUE;
}

// Leaves the pending update alone: drawing through this space does not stop a WM_PAINT from
// coming. On release the bounds of the whole visible part are presented, however little was drawn.
HPS WinGetPS(HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return 0;
    RECTL damage;
    HPS hps = CreateSpaceLocked(w, nullptr, &damage);
    if (hps) Paints()[hps] = PaintRecord{hwnd, damage, false};
    return hps;
}

BOOL WinReleasePS(HPS hps) { return WinEndPaint(hps); }

BOOL WinInvalidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return FALSE;
    struct Walk {
        static void Do(Window* w, RECTL r, bool children) {
            RECTL clipped = Intersect(r, RECTL{0, 0, w->cx, w->cy});
            if (!Empty(clipped)) {
                // No message is posted. Invalidations merge into one bounding box that the message
                // loop turns into WM_PAINT: {0,0,10,10} and then {90,90,100,100} give
                // {0,0,100,100}.
                w->update = w->hasUpdate ? Union(w->update, clipped) : clipped;
                w->hasUpdate = true;
                // The owning thread may be asleep in WinGetMsg, which looks for paints only when
                // it wakes.
                WakeLocked(w->queue);
            }
            if (!children) return;
            // The rectangle goes down unclipped, moved into each child's coordinates, and is
            // clipped there. For a child at (20,30), {0,0,50,50} becomes {-20,-30,30,20}, and a
            // child large enough keeps {0,0,30,20}.
            for (Window* c : w->children)
                Do(c, RECTL{r.xLeft - c->x, r.yBottom - c->y, r.xRight - c->x, r.yTop - c->y}, true);
        }
    };
    Walk::Do(w, rect ? *rect : RECTL{0, 0, w->cx, w->cy}, includeChildren != 0);
    return TRUE;
}

BOOL WinValidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return FALSE;
    // The update region is kept as bounds: validating part of it validates
    // it only when the part covers it.
    if (!rect || (rect->xLeft <= w->update.xLeft && rect->yBottom <= w->update.yBottom &&
                  rect->xRight >= w->update.xRight && rect->yTop >= w->update.yTop))
        w->hasUpdate = false;
    if (includeChildren)
        for (Window* c : w->children) c->hasUpdate = false;
    return TRUE;
}

// FALSE means either a bad handle or nothing to update; only the first sets an error. Asking does
// not validate anything.
BOOL WinQueryUpdateRect(HWND hwnd, PRECTL rect) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return FALSE;
    if (rect) *rect = w->hasUpdate ? w->update : RECTL{0, 0, 0, 0};
    return w->hasUpdate ? TRUE : FALSE;
}

BOOL WinUpdateWindow(HWND hwnd) {
    // Paints the window and its children now, on this thread, if they are ours.
    std::vector<HWND> pending;
    {
        std::lock_guard<std::mutex> g(LayerLock());
        struct Walk {
            static void Do(Window* w, std::vector<HWND>& out) {
                if (!(w->style & WS_VISIBLE)) return;
                // A window of another thread is passed over and keeps its update for that thread's
                // own loop, but its children are still looked at.
                if (w->hasUpdate && w->queue == CurrentQueueLocked()) out.push_back(w->hwnd);
                for (Window* c : w->children) Do(c, out);
            }
        };
        Window* w = WindowOrErrorLocked(hwnd);
        if (!w) return FALSE;
        if (IsShowingLocked(w)) Walk::Do(w, pending);
    }
    // Sent after the lock is released, because CallWindow takes the same non-recursive lock.
    // Handles are kept instead of pointers since one procedure may destroy a window later in the
    // list; the send then fails on the lookup.
    for (HWND h : pending) WinSendMsg(h, WM_PAINT, 0, 0);
    return TRUE;
}
