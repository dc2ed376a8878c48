/*
 * Holds the drawing state behind each HPS and translates handles into pointers to it. Creating a
 * space enters it in one process-wide table, each later call finds it there by slot and
 * generation, and destroying it removes the entry before deleting the space. The state turns clip
 * rectangles into disjoint boxes of surface rows and columns for the raster code, opens the
 * default font on first use and keeps one blend table. The lock covers the table alone, so a space
 * must not be destroyed while another thread still uses a pointer that FindSpace returned.
 */
#include "gpi/PresentationSpace.h"

#include <algorithm>
#include <mutex>

namespace gpi {

namespace {

// Handles: bit 31 set (never a small number, never a window handle), a
// 15-bit generation in bits 16-30, the slot in bits 0-15.
class SpaceTable {
public:
    HPS Add(PresentationSpace* ps) {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            // A slot number must fit the handle's low 16 bits, so at most 65536 spaces can exist
            // at once.
            if (entries_.size() > 0xFFFF) return NULLHANDLE;
            slot = entries_.size();
            entries_.push_back({});
        }
        Entry& e = entries_[slot];
        // Runs from 1 to 0x7FFF and then back to 1, never 0. The first handle of slot 0 is
        // therefore 0x80010000, and the next one for that slot is 0x80020000.
        e.generation = static_cast<USHORT>(e.generation % 0x7FFF + 1);
        e.space = ps;
        return 0x80000000u | (static_cast<ULONG>(e.generation) << 16) | static_cast<ULONG>(slot);
    }
    PresentationSpace* Find(HPS hps) {
        if ((hps & 0x80000000u) == 0) return nullptr;
        const size_t slot = hps & 0xFFFF;
        const auto generation = static_cast<USHORT>((hps >> 16) & 0x7FFF);
        std::lock_guard<std::mutex> lock(mutex_);
        if (slot >= entries_.size() || entries_[slot].generation != generation) return nullptr;
        // A freed slot keeps its generation until it is reused, so an old handle can get this far
        // and then finds null.
        return entries_[slot].space;
    }
    PresentationSpace* Remove(HPS hps) {
        if ((hps & 0x80000000u) == 0) return nullptr;
        const size_t slot = hps & 0xFFFF;
        const auto generation = static_cast<USHORT>((hps >> 16) & 0x7FFF);
        std::lock_guard<std::mutex> lock(mutex_);
        // The null check stops a second removal of the same handle, which would put the slot on
        // the free list twice and later give it to two spaces.
        if (slot >= entries_.size() || entries_[slot].generation != generation || !entries_[slot].space) return nullptr;
        PresentationSpace* ps = entries_[slot].space;
        entries_[slot].space = nullptr;
        free_.push_back(slot);
        return ps;
    }

private:
    struct Entry {
        PresentationSpace* space = nullptr;  // null while the slot is free
        USHORT generation = 0;               // bumped each time the slot is reused
    };
    std::mutex mutex_;            // guards the table; spaces themselves are one thread's
    std::vector<Entry> entries_;  // by slot
    std::vector<size_t> free_;    // slots to reuse
};

SpaceTable& Spaces() {
    // The table is never deleted, so handles still resolve while static objects are destroyed at
    // exit.
    static SpaceTable* table = new SpaceTable;
    return *table;
}

// The parts of a that are not in b (at most four boxes).
void Subtract(const Box& a, const Box& b, std::vector<Box>& out) {
    const Box i = Intersect(a, b);
    if (i.Empty()) {
        out.push_back(a);
        return;
    }
    // The bands above and below take the full width and the side pieces only the rows between, so
    // no two pieces overlap. Cutting 4..6 by 4..6 out of 0..10 by 0..10 leaves rows 0..4 and 6..10
    // whole, plus columns 0..4 and 6..10 of rows 4..6.
    if (a.y0 < i.y0) out.push_back({a.x0, a.y0, a.x1, i.y0});
    if (i.y1 < a.y1) out.push_back({a.x0, i.y1, a.x1, a.y1});
    if (a.x0 < i.x0) out.push_back({a.x0, i.y0, i.x0, i.y1});
    if (i.x1 < a.x1) out.push_back({i.x1, i.y0, a.x1, i.y1});
}

}  // namespace

PresentationSpace::PresentationSpace(Surface* s, POINTL o, const std::vector<RECTL>& clip,
                                     const std::string& defaultFontName)
    : surface(s), origin(o), defaultRequest(FontCache::ParseNameSize(defaultFontName)) {
    // The surface is borrowed and must outlive the space; its size is already needed here.
    SetClip(o, clip);
}

void PresentationSpace::SetClip(POINTL o, const std::vector<RECTL>& clip) {
    origin = o;
    clips.clear();
    const LONG h = surface->Height();
    const Box whole{0, 0, surface->Width(), h};
    // Overlapping rectangles are made disjoint, so that a blended pixel is
    // blended once.
    for (const RECTL& r : clip) {
        // Clip rectangles are in surface coordinates, so the origin is not added, only y is
        // flipped: on a surface 100 high, yBottom 10 and yTop 30 become rows 70 to 90. The boxes
        // hold for the current surface size, so a resize calls for a new SetClip.
        std::vector<Box> pieces{Intersect({r.xLeft, h - r.yTop, r.xRight, h - r.yBottom}, whole)};
        if (pieces[0].Empty()) continue;
        // Earlier rectangles keep their area and this one loses what they cover; if nothing is
        // left, it adds no box.
        for (const Box& have : clips) {
            std::vector<Box> rest;
            for (const Box& p : pieces) Subtract(p, have, rest);
            pieces.swap(rest);
        }
        clips.insert(clips.end(), pieces.begin(), pieces.end());
    }
    clipBounds = {0, 0, 0, 0};
    for (const Box& b : clips) {
        if (clipBounds.Empty()) {
            clipBounds = b;
        } else {
            clipBounds = {std::min(clipBounds.x0, b.x0), std::min(clipBounds.y0, b.y0), std::max(clipBounds.x1, b.x1),
                          std::max(clipBounds.y1, b.y1)};
        }
    }
}

void PresentationSpace::IntersectClip(const Box& box) {
    for (Box& b : clips) b = Intersect(b, box);
    clips.erase(std::remove_if(clips.begin(), clips.end(), [](const Box& b) { return b.Empty(); }), clips.end());
    // The result contains all remaining clips but may be wider than they are: with clips at
    // columns 0..10 and 90..100, a box of 0..50 gives bounds of 0..50.
    clipBounds = Intersect(clipBounds, box);
    if (clipBounds.Empty()) clipBounds = {0, 0, 0, 0};
}

const LogicalFont* PresentationSpace::CurrentLogicalFont() const {
    if (charSet == LCID_DEFAULT) return nullptr;
    auto it = logicalFonts.find(charSet);
    // Points into the map, so it is valid until that id is deleted.
    return it != logicalFonts.end() ? &it->second : nullptr;
}

const uint32_t* PresentationSpace::BackBlend(uint32_t rgb, uint32_t back) {
    // The flag is needed because black over black equals the initial field values before any table
    // exists. A call with another pair rewrites the array that earlier callers were given.
    if (!blendValid || blendRgb != rgb || blendBack != back) {
        for (uint32_t a = 0; a < 256; ++a) backBlend[a] = Blend(back, rgb, a);
        blendRgb = rgb;
        blendBack = back;
        blendValid = true;
    }
    return backBlend;
}

const std::shared_ptr<Font>& PresentationSpace::DefaultFont() {
    // A failed search is not remembered; the next call tries again.
    if (!defaultFont) defaultFont = FontCache::Instance().Find(defaultRequest).font;
    return defaultFont;
}

// The pointer is borrowed: deleting or replacing the selected logical font can end its life.
Font* PresentationSpace::CurrentFont() {
    if (charSet != LCID_DEFAULT) {
        auto it = logicalFonts.find(charSet);
        if (it != logicalFonts.end() && it->second.font) return it->second.font.get();
    }
    return DefaultFont().get();
}

uint32_t ForegroundRgb(LONG color) { return color == CLR_DEFAULT ? 0x000000 : ColorToRgb(color); }

uint32_t BackgroundRgb(LONG color) { return color == CLR_DEFAULT ? 0xFFFFFF : ColorToRgb(color); }

PresentationSpace* FindSpace(HPS hps) { return Spaces().Find(hps); }

HPS CreatePresentationSpace(Surface* surface, POINTL origin, std::vector<RECTL> clip, const std::string& defaultFont) {
    if (!surface) return NULLHANDLE;
    auto* ps = new PresentationSpace(surface, origin, clip, defaultFont);
    const HPS hps = Spaces().Add(ps);
    // When the table is full the space is deleted again, but the caller's surface is left alone.
    if (hps == NULLHANDLE) delete ps;
    return hps;
}

// Remove returns null for a stale or repeated handle, and deleting null does nothing.
void DestroyPresentationSpace(HPS hps) { delete Spaces().Remove(hps); }

bool IsPresentationSpace(HPS hps) { return FindSpace(hps) != nullptr; }

void SetClip(HPS hps, POINTL origin, std::vector<RECTL> clip) {
    if (PresentationSpace* ps = FindSpace(hps)) ps->SetClip(origin, clip);
}

}  // namespace gpi
