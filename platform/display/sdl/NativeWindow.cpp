/*
 * Keeps one desktop window in step with the rectangle the layer wants, and tells the desktop's own
 * moves and resizes from late reports of the layer's requests. SetRect records a request before
 * passing it to SDL; DesktopMoved and DesktopResized check a report against rect_ and those
 * records. Create comes first, since the other calls act on the window it makes. Pixels wait in
 * the staging buffer, which is marked wholly dirty when the native surface loses its content,
 * until Flush copies them out.
 */
#include "display/sdl/NativeWindow.h"

#include <algorithm>

namespace display::sdl {

void AskedValues::Ask(int a, int b, Uint32 now) {
    asked_.push_back(Asked{a, b, now});
    // Entries stay in the order they were asked, so the front is the oldest, both here and when
    // IsEcho drops those past their time.
    if (asked_.size() > kKept) asked_.pop_front();
}

// A match is not removed, so a report that comes twice is an echo both times. The unsigned
// difference of ticks stays right when the counter wraps.
bool AskedValues::IsEcho(int a, int b, Uint32 now) {
    while (!asked_.empty() && now - asked_.front().at > kKeptMs) asked_.pop_front();
    return std::any_of(asked_.begin(), asked_.end(), [&](const Asked& v) { return v.a == a && v.b == b; });
}

// The scale is used as a divisor in SetRect, so it is kept at 1 or more.
NativeWindow::NativeWindow(ULONG id, bool popup, std::shared_ptr<StagingBuffer> staging, int scale)
    : id_(id), popup_(popup), staging_(std::move(staging)), scale_(std::max(scale, 1)) {}

NativeWindow::~NativeWindow() {
    if (window_) SDL_DestroyWindow(window_);
}

bool NativeWindow::Create(const SDL_Rect& rect, const std::string& utf8Title, const X11Desktop* desktop) {
    // The layer draws every frame itself, so the desktop adds none.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    if (popup_)
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    else
        flags |= SDL_WINDOW_RESIZABLE;
    // The rectangle is stored as clamped, so later comparisons use the size SDL was really given.
    rect_ = {rect.x, rect.y, std::max(rect.w, 1), std::max(rect.h, 1)};
    window_ = SDL_CreateWindow(utf8Title.c_str(), rect_.x, rect_.y, rect_.w, rect_.h, flags);
    if (!window_) return false;
    sdlId_ = SDL_GetWindowID(window_);
    if (desktop) desktop->SetLegacyTitle(window_, utf8Title);
    if (desktop) desktop->SetClass(window_);
    if (desktop && !popup_) desktop->SetUndecorated(window_);
    return true;
}

void NativeWindow::SetRect(const SDL_Rect& rect) {
    SDL_Rect next{rect.x, rect.y, std::max(rect.w, 1), std::max(rect.h, 1)};
    // On a scaled screen the desktop may have put the window between two
    // of the layer's pixels; where it stands is then already the place the
    // layer asks for, and moving it back would fight a drag.
    if (FloorDiv(next.x, scale_) == FloorDiv(rect_.x, scale_) &&
        FloorDiv(next.y, scale_) == FloorDiv(rect_.y, scale_)) {
        // With scale 2, a window at x 101 asked to go to 100 stays at 101, as both fall in layer
        // pixel 50. Both axes must agree, or the window moves to the exact place asked.
        next.x = rect_.x;
        next.y = rect_.y;
    }
    const Uint32 now = SDL_GetTicks();
    if (next.x != rect_.x || next.y != rect_.y) {
        places_.Ask(next.x, next.y, now);
        SDL_SetWindowPosition(window_, next.x, next.y);
    }
    if (next.w != rect_.w || next.h != rect_.h) {
        sizes_.Ask(next.w, next.h, now);
        SDL_SetWindowSize(window_, next.w, next.h);
        staging_->MarkAllDirty();
    }
    rect_ = next;
}

// If the layer asks for x 10 and then 20, the report of 10 differs from rect_ but is found among
// the requests, so it is no move by the desktop. On false, rect is left untouched.
bool NativeWindow::DesktopMoved(int x, int y, SDL_Rect& rect) {
    if ((x == rect_.x && y == rect_.y) || places_.IsEcho(x, y, SDL_GetTicks())) return false;
    rect_.x = x;
    rect_.y = y;
    rect = rect_;
    return true;
}

bool NativeWindow::DesktopResized(int w, int h, SDL_Rect& rect) {
    // Whoever changed it, the native surface is new and holds nothing yet.
    staging_->MarkAllDirty();
    // The new size goes into rect_ without a call to SDL, so a SetRect with the same size
    // afterwards asks for nothing.
    if ((w == rect_.w && h == rect_.h) || sizes_.IsEcho(w, h, SDL_GetTicks())) return false;
    rect_.w = w;
    rect_.h = h;
    rect = rect_;
    return true;
}

void NativeWindow::Show(bool show, const X11Desktop* desktop) {
    if (show == shown_ || destroyed_) return;
    shown_ = show;
    if (show) {
        if (desktop)
            desktop->ShowWindow(window_);
        else
            SDL_ShowWindow(window_);
        // An unmapped window keeps nothing on the X server.
        staging_->MarkAllDirty();
    } else {
        SDL_HideWindow(window_);
    }
}

void NativeWindow::SetTitle(const std::string& utf8Title, const X11Desktop* desktop) {
    SDL_SetWindowTitle(window_, utf8Title.c_str());
    if (desktop) desktop->SetLegacyTitle(window_, utf8Title);
}

void NativeWindow::SetIcon(const std::vector<IconImage>& sizes, const X11Desktop* desktop) {
    if (desktop && desktop->IsX11()) {
        desktop->SetIcon(window_, sizes);
        return;
    }
    // SDL takes one size: the largest.
    const IconImage* largest = nullptr;
    // An image whose pixel count does not fit its size is passed over, since SDL would read width
    // times height pixels from it. Of equal sizes the first wins.
    for (const IconImage& image : sizes)
        if (image.argb.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) &&
            (!largest || image.width * image.height > largest->width * largest->height))
            largest = &image;
    // A 0 by 0 image without pixels passes the size check above, so it is caught here.
    if (!largest || largest->argb.empty()) return;
    // The surface borrows the pixels of the image; freeing it leaves them alone, and SDL keeps its
    // own copy for the icon.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(largest->argb.data()), largest->width, largest->height,
                                           32, largest->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void NativeWindow::SetMinimumSize(LONG cx, LONG cy, const X11Desktop* desktop) {
    const int width = static_cast<int>(std::max<LONG>(cx, 0)) * scale_;
    const int height = static_cast<int>(std::max<LONG>(cy, 0)) * scale_;
    if (desktop && desktop->IsX11()) {
        desktop->SetMinimumSize(window_, width, height);
        return;
    }
    // SDL refuses a minimum of 0, so "any size" becomes 1 by 1.
    if (!popup_) SDL_SetWindowMinimumSize(window_, std::max(width, 1), std::max(height, 1));
}

void NativeWindow::Flush() {
    // A null surface still ends the visit, so the next present asks again.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    SDL_Rect copied;
    // Only the rectangle that CopyTo reports as copied is pushed to the screen; when it returns
    // false, no update is made.
    if (staging_->CopyTo(surface, copied, scale_)) SDL_UpdateWindowSurfaceRects(window_, &copied, 1);
}

}  // namespace display::sdl
