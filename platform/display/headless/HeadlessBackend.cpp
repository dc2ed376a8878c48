/*
 * Plays the part of a desktop in memory: it records what the layer asks for and lets the caller
 * read it back. windows_ holds the state of each window by id and order_ holds the same ids, top
 * first; the two must change together. Present copies a window's pixels in, and ComposeScreen
 * later paints the shown windows into one picture. Methods that touch this state take lock_ for
 * their whole body, so they must not call one another. Except for creation, calls for an unknown
 * id change nothing, and queries answer with an empty value.
 */
#include "display/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstring>

namespace display {

HeadlessBackend::HeadlessBackend(LONG width, LONG height) : width_(width), height_(height) {}

bool HeadlessBackend::Open(InputSink* sink) {
    std::lock_guard<std::mutex> g(lock_);
    sink_ = sink;
    return true;
}

void HeadlessBackend::Close() {
    std::lock_guard<std::mutex> g(lock_);
    windows_.clear();
    order_.clear();
}

SIZEL HeadlessBackend::ScreenSize() { return SIZEL{width_, height_}; }

// An id that already exists keeps its entry: rectangle, popup flag and title are replaced, while
// its other fields, such as the pixels, stay.
void HeadlessBackend::CreateNativeWindow(ULONG id, const RECTL& r, bool popup, const std::string& title) {
    std::lock_guard<std::mutex> g(lock_);
    NativeWindow& w = windows_[id];
    w.rect = r;
    w.popup = popup;
    w.title = title;
    // Removing the id first keeps it in the order only once, even when a window is created again.
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
    order_.insert(order_.begin(), id);
}

void HeadlessBackend::DestroyNativeWindow(ULONG id) {
    std::lock_guard<std::mutex> g(lock_);
    windows_.erase(id);
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
}

void HeadlessBackend::SetNativeRect(ULONG id, const RECTL& r) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(id);
    if (it != windows_.end()) it->second.rect = r;
}

void HeadlessBackend::ShowNativeWindow(ULONG id, bool show) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(id);
    if (it != windows_.end()) it->second.shown = show;
}

void HeadlessBackend::SetNativeTitle(ULONG id, const std::string& title) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(id);
    if (it != windows_.end()) it->second.title = title;
}

// Only the order changes: the activate flag is ignored and the sink is not told of any focus.
void HeadlessBackend::RaiseNativeWindow(ULONG id, bool) {
    std::lock_guard<std::mutex> g(lock_);
    if (!windows_.count(id)) return;
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
    order_.insert(order_.begin(), id);
}

void HeadlessBackend::SetNativeOwner(ULONG id, ULONG owner, bool dialog) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    it->second.owner = owner;
    it->second.dialog = dialog;
}

void HeadlessBackend::SetNativeIcon(ULONG id, const std::vector<IconImage>& sizes) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(id);
    if (it != windows_.end()) it->second.icon = sizes;
}

void HeadlessBackend::SetNativeMinimumSize(ULONG id, LONG cx, LONG cy) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(id);
    if (it != windows_.end()) it->second.minimum = SIZEL{cx, cy};
}

std::vector<IconImage> HeadlessBackend::NativeIcon(ULONG id) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(id);
    return it == windows_.end() ? std::vector<IconImage>{} : it->second.icon;
}

SIZEL HeadlessBackend::NativeMinimumSize(ULONG id) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(id);
    return it == windows_.end() ? SIZEL{0, 0} : it->second.minimum;
}

// Listed windows come first, without unknown or repeated ids; those not listed follow in their old
// order, so none is lost. With order_ 1, 2, 3, 4 and topFirst 3, 9, 3, 1, where 9 is unknown, the
// result is 3, 1, 2, 4.
void HeadlessBackend::StackNativeWindows(const std::vector<ULONG>& topFirst) {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<ULONG> order;
    for (ULONG id : topFirst)
        if (windows_.count(id) && std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
    for (ULONG id : order_)
        if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
    order_ = std::move(order);
}

void HeadlessBackend::SetPointerShape(PointerShape shape) {
    std::lock_guard<std::mutex> g(lock_);
    pointer_ = shape;
    pointerTold_ = true;
}

// Answers whether a shape was set since the last ForgetPointer. The shape is written either way,
// so after forgetting it is still the old one.
bool HeadlessBackend::Pointer(PointerShape* shape) {
    std::lock_guard<std::mutex> g(lock_);
    *shape = pointer_;
    return pointerTold_;
}

void HeadlessBackend::ForgetPointer() {
    std::lock_guard<std::mutex> g(lock_);
    pointerTold_ = false;
}

// dialog may be null. An unknown window answers 0 and false, the same as a window without an
// owner.
ULONG HeadlessBackend::NativeOwner(ULONG id, bool* dialog) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(id);
    if (dialog) *dialog = it != windows_.end() && it->second.dialog;
    return it == windows_.end() ? 0 : it->second.owner;
}

void HeadlessBackend::Present(ULONG id, const uint32_t* pixels, LONG width, LONG height, const RECTL& damage) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    NativeWindow& w = it->second;
    // The old pixels do not fit a surface of a new size, so the whole of it is copied and damage
    // is ignored. This also covers a first Present, so pixels must always hold the full width by
    // height, not just the damaged part.
    if (w.width != width || w.height != height) {
        w.width = width;
        w.height = height;
        w.pixels.assign(static_cast<size_t>(width) * height, 0x00FFFFFF);
        std::memcpy(w.pixels.data(), pixels, w.pixels.size() * 4);
        return;
    }
    // Damage may reach past the surface; it is cut to it before any pixel is addressed.
    LONG x0 = std::max<LONG>(0, damage.xLeft), x1 = std::min(width, damage.xRight);
    LONG y0 = std::max<LONG>(0, damage.yBottom), y1 = std::min(height, damage.yTop);
    for (LONG y = y0; y < y1; ++y) {
        // y counts upwards but rows are stored top first: at height 10, y = 0 is row 9.
        size_t row = static_cast<size_t>(height - 1 - y) * width;
        // The lower bound of 0 matters because a negative width would turn into a huge byte count
        // as size_t.
        std::memcpy(&w.pixels[row + x0], &pixels[row + x0], static_cast<size_t>(std::max<LONG>(0, x1 - x0)) * 4);
    }
}

void HeadlessBackend::SetClipboardText(const std::string& utf8) {
    std::lock_guard<std::mutex> g(lock_);
    clipboard_ = utf8;
}

std::string HeadlessBackend::GetClipboardText() {
    std::lock_guard<std::mutex> g(lock_);
    return clipboard_;
}

std::vector<uint32_t> HeadlessBackend::ComposeScreen() {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<uint32_t> screen(static_cast<size_t>(width_) * height_, 0x00406080);
    // Bottom of the z-order first; popups above everything else.
    std::vector<ULONG> order(order_.rbegin(), order_.rend());
    // Popups move to the end, so they are painted last and cover the rest. The partition is stable
    // to keep the z-order within each group. Indexing windows_ here relies on order_ holding known
    // ids only, since an unknown one would be inserted.
    std::stable_partition(order.begin(), order.end(), [&](ULONG id) { return !windows_[id].popup; });
    for (ULONG id : order) {
        const NativeWindow& w = windows_[id];
        // A window can be shown before its first Present; it has no pixels yet and leaves the
        // screen as it is.
        if (!w.shown || w.pixels.empty()) continue;
        for (LONG y = 0; y < w.height; ++y) {
            // The rectangle supplies only the bottom left corner; the extent is that of the last
            // presented surface, which can differ from the rectangle until the next Present.
            LONG sy = w.rect.yBottom + y;
            if (sy < 0 || sy >= height_) continue;
            for (LONG x = 0; x < w.width; ++x) {
                LONG sx = w.rect.xLeft + x;
                if (sx < 0 || sx >= width_) continue;
                // Both sides flip y, each by its own height, because both pictures are stored top
                // row first.
                screen[static_cast<size_t>(height_ - 1 - sy) * width_ + sx] =
                    w.pixels[static_cast<size_t>(w.height - 1 - y) * w.width + x];
            }
        }
    }
    return screen;
}

std::string HeadlessBackend::NativeTitle(ULONG id) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = windows_.find(id);
    return it == windows_.end() ? std::string() : it->second.title;
}

// The answer is top first and ignores the popup rule of ComposeScreen. It also includes shown
// windows that have not presented anything.
std::vector<ULONG> HeadlessBackend::ShownWindows() {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<ULONG> out;
    for (ULONG id : order_)
        if (windows_[id].shown) out.push_back(id);
    return out;
}

}  // namespace display
