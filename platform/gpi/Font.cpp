/*
 * Opens a FreeType face at one size, works out its metrics in whole pixels and caches its rendered
 * glyphs. Open settles the size and synthetic styles, then has ComputeMetrics render the first
 * glyphs, so the flags that shape a glyph must be set by then. A request goes from a character to
 * a glyph index to a shared Shape, rendered on first use. Code page 850 glyphs are pinned and
 * published through byteGlyphs_ for reading without a lock; the rest work under mutex_ and may be
 * dropped when a Reading starts.
 */
#include "gpi/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gpi/TextCodePage.h"

namespace gpi {

namespace {

// Starts at 1 because a match number has to be above 0. An Open that fails further on leaves a gap
// in the numbers.
std::atomic<LONG> nextMatchNumber{1};

// A FreeType face with its tables and size, as counted against the cache.
constexpr size_t kFaceBytes = 256 * 1024;
// A glyph wider or taller than this (at most a few ems of the largest
// size, whatever a face or its synthesis makes of it) is not drawn.
constexpr unsigned kMaxGlyphPixels = 4 * kMaxFontPixels;
// The glyph index the controls' one glyph is kept under (no face has it).
constexpr unsigned kControlShape = ~0u;
// What a character's entry in the glyph table takes besides its glyph.
constexpr size_t kEntryBytes = 4 * sizeof(void*);

// The small allowance keeps floating-point noise from adding a pixel: 13.0000001 gives 13, while
// 13.2 gives 14.
LONG CeilPixels(double v) { return static_cast<LONG>(std::ceil(v - 1e-6)); }

// The bitmap FreeType left in the slot can be read as coverage: it has a
// buffer, rows that go down the page and are long enough for the width.
bool Readable(const FT_Bitmap& bm) {
    if (bm.width == 0 || bm.rows == 0) return true;  // nothing to read
    // The size limit also keeps the products below from overflowing: at most 2048 pixels wide, a
    // BGRA row needs 8192 bytes.
    if (!bm.buffer || bm.pitch <= 0 || bm.width > kMaxGlyphPixels || bm.rows > kMaxGlyphPixels) return false;
    const unsigned pitch = static_cast<unsigned>(bm.pitch);
    switch (bm.pixel_mode) {
    case FT_PIXEL_MODE_MONO: return pitch >= (bm.width + 7) / 8;
    case FT_PIXEL_MODE_GRAY: return pitch >= bm.width;
    case FT_PIXEL_MODE_BGRA: return pitch >= bm.width * 4;
    default: return true;  // read as nothing
    }
}

// Ascender and descender in whole pixels of a scalable face at em pixels:
// both rounded outwards, so no glyph reaches past the cell.
void ScaledExtent(FT_Face face, double em, LONG& asc, LONG& desc) {
    // Needs units_per_EM above 0, which Open checks first. With 2048 units, an ascender of 1900, a
    // descender of -500 and an em of 16 pixels, 14.84 and 3.91 become 15 and 4.
    const double scale = em / face->units_per_EM;
    asc = std::max<LONG>(1, CeilPixels(face->ascender * scale));
    desc = std::max<LONG>(0, CeilPixels(-face->descender * scale));
}

void CopyName(CHAR (&dst)[FACESIZE], const std::string& src) {
    std::memset(dst, 0, FACESIZE);
    std::memcpy(dst, src.data(), std::min<size_t>(src.size(), FACESIZE - 1));
}

SHORT ToShort(LONG v) { return static_cast<SHORT>(std::clamp<LONG>(v, -32768, 32767)); }

}  // namespace

std::unique_ptr<Font> Font::Open(FT_Library library, std::mutex* libraryLock, const std::string& file, int index,
                                 const FontSize& asked, bool synthBold, bool synthItalic) {
    // Every size below fits in a LONG with room to add: ascender plus
    // descender, a strike's distance from the height asked for.
    FontSize size = asked;
    if (!(size.emPixels > 0)) size.emPixels = 0;  // negative or not a number
    size.emPixels = std::min<double>(size.emPixels, kMaxFontPixels);
    size.lineHeight = std::clamp<LONG>(size.lineHeight, 0, kMaxFontPixels);
    size.aveCharWidth = std::clamp<LONG>(size.aveCharWidth, 0, kMaxFontPixels);
    if (!library || !libraryLock) return nullptr;
    FT_Face face = nullptr;
    {
        // Opening a face changes the library's own state, so it needs the shared lock. The scope
        // ends before the font exists, because a failure return further down runs the destructor,
        // which takes the same lock.
        std::lock_guard<std::mutex> lock(*libraryLock);
        if (FT_New_Face(library, file.c_str(), index, &face) != 0 || !face) return nullptr;
    }
    // From here the font owns the face, so the failure returns below close it through the
    // destructor.
    std::unique_ptr<Font> font(new Font);
    font->face_ = face;
    font->libraryLock_ = libraryLock;
    font->bytes_ = kFaceBytes;
    // A scalable face without an em would scale by infinity.
    if (FT_IS_SCALABLE(face) && face->units_per_EM == 0) return nullptr;
    font->family_ = face->family_name ? face->family_name : "";
    const std::string style = face->style_name ? face->style_name : "";
    font->faceName_ = font->family_;
    static const char* const kPlain[] = {"Regular", "Book", "Medium", "Roman", "Normal", ""};
    if (std::find_if(std::begin(kPlain), std::end(kPlain), [&](const char* s) { return style == s; }) ==
        std::end(kPlain))
        font->faceName_ += " " + style;
    font->bold_ = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    font->italic_ = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    font->fixedPitch_ = FT_IS_FIXED_WIDTH(face);
    font->matchNumber_ = nextMatchNumber.fetch_add(1);

    if (!FT_IS_SCALABLE(face)) {
        if (face->num_fixed_sizes <= 0) return nullptr;
        const LONG wantHeight = size.lineHeight > 0 ? size.lineHeight : static_cast<LONG>(std::lround(size.emPixels));
        int best = 0;
        long bestScore = -1;
        for (int i = 0; i < face->num_fixed_sizes; ++i) {
            const FT_Bitmap_Size& s = face->available_sizes[i];
            // Height outweighs width sixteen to one. Asked for 16 high and 8 wide, a 16 by 10
            // strike scores 2 and a 15 by 8 one 16, so the first wins; on equal scores the earlier
            // strike stays.
            long score = 16L * std::abs(s.height - wantHeight);
            if (size.aveCharWidth > 0) score += std::abs(s.width - size.aveCharWidth);
            if (bestScore < 0 || score < bestScore) bestScore = score, best = i;
        }
        if (FT_Select_Size(face, best) != 0 || !face->size) return nullptr;
        font->bitmapStrike_ = true;
        // A strike's cell is its nominal width; max_advance counts the few
        // glyphs that stick out and would break the grid.
        if (font->fixedPitch_ || face->available_sizes[best].width > 0)
            font->cellWidth_ = face->available_sizes[best].width;
        font->emPixels_ = face->size->metrics.y_ppem;
        // Embolden by overstriking; a slant of a bitmap is not attempted.
        font->synthBold_ = synthBold;
        if (synthBold) font->bold_ = true;
    } else {
        double em = size.emPixels > 0 ? size.emPixels : 13.0;
        if (size.lineHeight > 0) {
            // Turns the line height into an em by the face's own proportions, or one to one if the
            // ratio is implausibly small. Since both extents round up, their sum can overshoot, so
            // the loop lowers the em by 1/64 pixel until it fits. With 2048 units, 1900, -500 and
            // a line height of 20, the em starts at 17.07 with 16 + 5 and ends near 16.38 with 16
            // + 4.
            const double ratio = static_cast<double>(face->ascender - face->descender) / face->units_per_EM;
            em = size.lineHeight / (ratio > 0.2 ? ratio : 1.0);
            LONG asc, desc;
            for (ScaledExtent(face, em, asc, desc); asc + desc > size.lineHeight && em > 1.0;
                 ScaledExtent(face, em, asc, desc))
                em -= 1.0 / 64;
        }
        em = std::max(em, 1.0);
        // FreeType takes the size in 64ths of a point, and at 72 dpi a point is a pixel; the width
        // of 0 means the same as the height.
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0 || !face->size)
            return nullptr;
        font->emPixels_ = em;
        font->synthBold_ = synthBold;
        font->synthItalic_ = synthItalic;
        if (synthBold) font->bold_ = true;
        if (synthItalic) font->italic_ = true;
    }
    if (font->synthBold_ && font->faceName_.find("Bold") == std::string::npos) font->faceName_ += " Bold";
    if (font->synthItalic_ && font->faceName_.find("Italic") == std::string::npos) font->faceName_ += " Italic";

    // FreeType marks a missing OS/2 table with version 0xFFFF; the defaults, weight 400 and width
    // 5 among them, then stay.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        Os2Fields& f = font->os2Fields_;
        f.weightClass = os2->usWeightClass;
        f.widthClass = os2->usWidthClass;
        f.familyClass = os2->sFamilyClass;
        f.subXSize = os2->ySubscriptXSize, f.subYSize = os2->ySubscriptYSize;
        f.subXOffset = os2->ySubscriptXOffset, f.subYOffset = os2->ySubscriptYOffset;
        f.supXSize = os2->ySuperscriptXSize, f.supYSize = os2->ySuperscriptYSize;
        f.supXOffset = os2->ySuperscriptXOffset, f.supYOffset = os2->ySuperscriptYOffset;
        std::memcpy(f.panose, os2->panose, sizeof f.panose);
    }
    // Has to follow the copy above, which would otherwise put the face's own weight back.
    if (font->synthBold_) font->os2Fields_.weightClass = 700;
    font->unitsPerEm_ = FT_IS_SCALABLE(face) ? face->units_per_EM : 0;
    // Comes last because it renders and caches glyphs: a synthetic flag or an em set afterwards
    // would not reach those already kept.
    font->ComputeMetrics(size);
    return font;
}

Font::~Font() {
    if (face_) {
        std::lock_guard<std::mutex> lock(*libraryLock_);
        FT_Done_Face(face_);
    }
}

void Font::ComputeMetrics(const FontSize& size) {
    FontPixelMetrics& m = metrics_;
    const FT_Size_Metrics& sm = face_->size->metrics;
    auto glyphTop = [&](char32_t ch) { return RenderLocked(ch).top; };
    auto glyphDepth = [&](char32_t ch) {
        const Glyph& g = RenderLocked(ch);
        return std::max<LONG>(0, g.height - g.top);
    };
    // Held for the rest of the function, as the two lambdas above call RenderLocked. CharGlyph
    // would not do here: it can take the same mutex, which one thread cannot lock twice.
    std::lock_guard<std::mutex> lock(mutex_);
    if (bitmapStrike_) {
        // FreeType gives these in 64ths of a pixel, the descender negative: 832 becomes 13, and
        // -192 becomes 3.
        m.ascender = sm.ascender >> 6;
        m.descender = -(sm.descender >> 6);
        m.emHeight = sm.y_ppem;
        m.emWidth = sm.x_ppem;
        m.externalLeading = std::max<LONG>(0, (sm.height >> 6) - (m.ascender + m.descender));
        m.aveCharWidth = cellWidth_ > 0 ? cellWidth_ : RenderLocked('x').advance;
        m.maxCharInc = fixedPitch_ && cellWidth_ > 0 ? cellWidth_ : std::max<LONG>(m.aveCharWidth, sm.max_advance >> 6);
        m.underscoreSize = 1;
        m.underscorePosition = std::min<LONG>(2, std::max<LONG>(1, m.descender - 1));
        m.strikeoutSize = 1;
    } else {
        const double scale = emPixels_ / face_->units_per_EM;
        ScaledExtent(face_, emPixels_, m.ascender, m.descender);
        // Gives the rows that rounding left over to the descender, so that the two add up to the
        // height asked for: 20 with an ascender of 16 gives 4.
        if (size.lineHeight > 0) m.descender = std::max<LONG>(0, size.lineHeight - m.ascender);
        m.emHeight = static_cast<LONG>(std::lround(emPixels_));
        m.emWidth = m.emHeight;
        m.externalLeading =
            std::max<LONG>(0, static_cast<LONG>(std::lround(face_->height * scale)) - (m.ascender + m.descender));
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        if (fixedPitch_) {
            m.aveCharWidth = RenderLocked('0').advance;
        } else if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
            m.aveCharWidth = static_cast<LONG>(std::lround(os2->xAvgCharWidth * scale));
        } else {
            LONG sum = 0;
            for (char32_t c = 'a'; c <= 'z'; ++c) sum += RenderLocked(c).advance;
            // Adding 13, half of 26, rounds to the nearest pixel: a sum of 200 gives 8, one of 190
            // gives 7.
            m.aveCharWidth = (sum + 13) / 26;
        }
        m.aveCharWidth = std::max<LONG>(1, m.aveCharWidth);
        m.maxCharInc =
            fixedPitch_ ? m.aveCharWidth : std::max<LONG>(m.aveCharWidth, CeilPixels(face_->max_advance_width * scale));
        m.underscoreSize = std::max<LONG>(1, static_cast<LONG>(std::lround(face_->underline_thickness * scale)));
        m.underscorePosition = std::max<LONG>(1, static_cast<LONG>(std::lround(-face_->underline_position * scale)));
        if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
            m.strikeoutSize = std::max<LONG>(1, static_cast<LONG>(std::lround(os2->yStrikeoutSize * scale)));
            m.strikeoutPosition = static_cast<LONG>(std::lround(os2->yStrikeoutPosition * scale));
        }
    }
    m.xHeight = glyphTop('x');
    m.lowerCaseAscent = glyphTop('d');
    m.lowerCaseDescent = glyphDepth('p');
    // Zero stands for no usable value, as with bitmap strikes; the bar then goes to half the
    // x-height, 3 for a height of 7, so xHeight must be known by now.
    if (m.strikeoutPosition == 0) m.strikeoutPosition = std::max<LONG>(1, m.xHeight / 2);
}

Font::Reading::Reading(Font& font) : font_(font) {
    // Just the reading that finds no other under way goes on to trim; nested or concurrent ones
    // leave at once, since glyph references may be out already.
    if (font_.readers_.fetch_add(1) != 0) return;
    std::lock_guard<std::mutex> lock(font_.mutex_);
    // Checked under the lock: a reading that started meanwhile takes its
    // glyphs only after this, so none of them goes here.
    if (font_.readers_.load() == 1 && font_.unpinnedBytes_ > kGlyphBytes) font_.TrimGlyphsLocked();
}

Font::Reading::~Reading() { font_.readers_.fetch_sub(1); }

// Works in three passes: mark the oldest shapes with a size of 0, erase the characters that point
// at them, then erase the shapes. Entries hold bare pointers, so erasing shapes first would leave
// the second pass reading freed memory. A kept shape does not otherwise have size 0, as
// sizeof(Shape) is counted in.
void Font::TrimGlyphsLocked() {
    std::vector<std::pair<uint64_t, unsigned>> byAge;
    for (const auto& [index, shape] : shapes_)
        if (!shape->pinned) byAge.emplace_back(shape->lastUse, index);
    std::sort(byAge.begin(), byAge.end());
    size_t gone = 0;
    // At 17 MiB the loop goes on until at least 9 MiB are marked or no candidate is left. Going
    // down to half the limit keeps trimming from recurring with each new glyph.
    for (size_t i = 0; i < byAge.size() && unpinnedBytes_ - gone > kGlyphBytes / 2; ++i) {
        Shape& shape = *shapes_[byAge[i].second];
        gone += shape.bytes;
        shape.bytes = 0;  // marks it as going
    }
    // The characters of the glyphs that go, and when what the entries
    // alone take is over the limit, every entry of a glyph not pinned.
    const bool entriesToo = glyphs_.size() * kEntryBytes > kGlyphBytes / 2;
    for (auto it = glyphs_.begin(); it != glyphs_.end();) {
        const Entry& entry = it->second;
        // An entry dropped on its own costs no rendering: ShapeLocked finds the shape again by its
        // glyph index. A pinned entry's shape is pinned too, so it is not marked.
        if (!entry.pinned && (entry.shape->bytes == 0 || entriesToo)) {
            gone += kEntryBytes;
            it = glyphs_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = shapes_.begin(); it != shapes_.end();)
        it = !it->second->pinned && it->second->bytes == 0 ? shapes_.erase(it) : std::next(it);
    // The counts are unsigned; taking off no more than is there keeps them from wrapping round.
    unpinnedBytes_ -= std::min(unpinnedBytes_, gone);
    bytes_.fetch_sub(std::min(bytes_.load(std::memory_order_relaxed), gone), std::memory_order_relaxed);
}

const Glyph& Font::LoadByteGlyph(uint8_t byte) {
    std::lock_guard<std::mutex> lock(mutex_);
    const char32_t ch = Cp850ToUnicode(byte);
    Shape& shape = ShapeLocked(ch);
    // Entry and shape are pinned separately because several characters can share one shape, such
    // as .notdef, whose bytes must leave the unpinned count just once. Both stay counted in
    // bytes_.
    if (Entry& entry = glyphs_[ch]; !entry.pinned) {
        entry.pinned = true;
        unpinnedBytes_ -= std::min(unpinnedBytes_, kEntryBytes);
    }
    if (!shape.pinned) {
        shape.pinned = true;
        unpinnedBytes_ -= std::min(unpinnedBytes_, shape.bytes);
    }
    // Published last, with release order paired with the acquire in ByteGlyph, so a thread that
    // sees the pointer also sees the finished glyph. Two threads arriving together store the same
    // pointer.
    byteGlyphs_[byte].store(&shape.glyph, std::memory_order_release);
    return shape.glyph;
}

const Glyph& Font::CharGlyph(char32_t ch) {
    // Printable ASCII has the same codes in code page 850, so 'A' can take the path that needs no
    // lock once drawn; other characters, U+00E9 for one, go through the mutex.
    if (ch < 0x80 && ch != 0 && ch >= 0x20 && ch != 0x7F) return ByteGlyph(static_cast<uint8_t>(ch));
    std::lock_guard<std::mutex> lock(mutex_);
    return RenderLocked(ch);
}

const Glyph& Font::TextGlyph(char32_t ch) {
    const Glyph& own = CharGlyph(ch);
    if (!own.missing) return own;
    const Glyph& replacement = CharGlyph(0xFFFD);
    return replacement.missing ? ByteGlyph('?') : replacement;
}

Font::Shape& Font::ShapeLocked(char32_t ch) {
    ++useClock_;
    if (auto found = glyphs_.find(ch); found != glyphs_.end()) {
        found->second.shape->lastUse = useClock_;
        return *found->second.shape;
    }
    // Line breaks and other controls in window texts take no room.
    const bool control = ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
    // FreeType returns index 0 for a character the face lacks, so those characters end up at one
    // shape.
    const unsigned index = control ? kControlShape : FT_Get_Char_Index(face_, ch);
    // A new index gets an empty pointer here and is rendered below; a character new to glyphs_ may
    // find its shape already kept for another.
    std::unique_ptr<Shape>& kept = shapes_[index];
    if (!kept) {
        kept = RenderShapeLocked(index, control);
        kept->bytes = sizeof(Shape) + kept->glyph.coverage.size();
        unpinnedBytes_ += kept->bytes;
        bytes_.fetch_add(kept->bytes, std::memory_order_relaxed);
    }
    glyphs_.emplace(ch, Entry{kept.get(), false});
    unpinnedBytes_ += kEntryBytes;
    bytes_.fetch_add(kEntryBytes, std::memory_order_relaxed);
    kept->lastUse = useClock_;
    return *kept;
}

std::unique_ptr<Font::Shape> Font::RenderShapeLocked(unsigned index, bool control) {
    auto shape = std::make_unique<Shape>();
    Glyph* glyph = &shape->glyph;
    glyph->missing = !control && index == 0;
    const FT_Int32 loadFlags = bitmapStrike_ ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_LIGHT;
    if (!control && FT_Load_Glyph(face_, index, loadFlags) == 0) {
        FT_GlyphSlot slot = face_->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && synthItalic_) FT_GlyphSlot_Oblique(slot);
        // Has to come before the advance is read, as emboldening widens it as well.
        if (synthBold_) FT_GlyphSlot_Embolden(slot);
        // The advance stands even when the shape cannot be drawn: the text
        // keeps its layout with a gap.
        glyph->advance = static_cast<LONG>(std::clamp<FT_Pos>((slot->advance.x + 32) >> 6, 0, kMaxGlyphPixels));
        const bool rendered =
            slot->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0;
        const FT_Bitmap& bm = slot->bitmap;
        // If this fails, width and height stay 0, so the coverage is empty and the loops do not
        // run.
        if (rendered && slot->format == FT_GLYPH_FORMAT_BITMAP && Readable(bm)) {
            glyph->left = slot->bitmap_left;
            glyph->top = slot->bitmap_top;
            glyph->width = static_cast<LONG>(bm.width);
            glyph->height = static_cast<LONG>(bm.rows);
        }
        glyph->coverage.assign(static_cast<size_t>(glyph->width) * glyph->height, 0);
        bool opaque = true;
        for (LONG y = 0; y < glyph->height; ++y) {
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            uint8_t* out = glyph->coverage.data() + static_cast<size_t>(y) * glyph->width;
            for (LONG x = 0; x < glyph->width; ++x) {
                uint8_t v = 0;
                switch (bm.pixel_mode) {
                // The leftmost pixel is the highest bit: x = 10 tests 0x20 in the second byte.
                case FT_PIXEL_MODE_MONO: v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0; break;
                case FT_PIXEL_MODE_GRAY: v = row[x]; break;
                case FT_PIXEL_MODE_BGRA: v = row[x * 4 + 3]; break;
                default: v = 0; break;
                }
                if (v != 0 && v != 255) opaque = false;
                out[x] = v;
            }
        }
        glyph->opaqueOnly = opaque;
    }
    if (cellWidth_ > 0 && !control) glyph->advance = cellWidth_;
    return shape;
}

void Font::FillFontMetrics(FONTMETRICS& fm) const {
    std::memset(&fm, 0, sizeof fm);
    const FontPixelMetrics& m = metrics_;
    CopyName(fm.szFamilyname, family_);
    CopyName(fm.szFacename, faceName_);
    fm.usCodePage = 850;
    fm.lEmHeight = m.emHeight;
    fm.lXHeight = m.xHeight;
    fm.lMaxAscender = m.ascender;
    fm.lMaxDescender = m.descender;
    fm.lLowerCaseAscent = m.lowerCaseAscent;
    fm.lLowerCaseDescent = m.lowerCaseDescent;
    fm.lInternalLeading = std::max<LONG>(0, m.ascender + m.descender - m.emHeight);
    fm.lExternalLeading = m.externalLeading;
    fm.lAveCharWidth = m.aveCharWidth;
    fm.lMaxCharInc = m.maxCharInc;
    fm.lEmInc = m.emWidth;
    fm.lMaxBaselineExt = m.ascender + m.descender;
    fm.sCharSlope = italic_ ? 0x0C00 : 0;  // about 12 degrees, in the degrees-and-minutes form
    // A weight of 700 is reported as 7, and values outside 1 to 9 are brought to the nearer end.
    fm.usWeightClass = static_cast<USHORT>(std::clamp(os2Fields_.weightClass / 100, 1, 9));
    fm.usWidthClass = static_cast<USHORT>(std::clamp(os2Fields_.widthClass, 1, 9));
    fm.sXDeviceRes = 96;
    fm.sYDeviceRes = 96;
    fm.sFirstChar = 0;
    fm.sLastChar = 255;
    fm.sDefaultChar = ' ';
    fm.sBreakChar = ' ';
    // In tenths of a point at 96 dpi: an em of 16 pixels is 12 points, or 120.
    fm.sNominalPointSize = ToShort(static_cast<LONG>(std::lround(emPixels_ * 72.0 / 96.0 * 10)));
    fm.sMinimumPointSize = bitmapStrike_ ? fm.sNominalPointSize : 10;
    fm.sMaximumPointSize = bitmapStrike_ ? fm.sNominalPointSize : 7200;
    fm.fsType = fixedPitch_ ? 0x0001 : 0;    // fixed pitch
    fm.fsDefn = bitmapStrike_ ? 0 : 0x0001;  // outline
    fm.fsSelection = static_cast<USHORT>((italic_ ? FATTR_SEL_ITALIC : 0) | (bold_ ? FATTR_SEL_BOLD : 0));
    auto scaled = [&](int units) {
        // A bitmap-only face has no font units and reports 0. With 2048 units and an em of 16,
        // 1434 units give 11.
        return unitsPerEm_ > 0 ? static_cast<LONG>(std::lround(units * emPixels_ / unitsPerEm_)) : 0;
    };
    const Os2Fields& f = os2Fields_;
    fm.lSubscriptXSize = scaled(f.subXSize);
    fm.lSubscriptYSize = scaled(f.subYSize);
    fm.lSubscriptXOffset = scaled(f.subXOffset);
    fm.lSubscriptYOffset = scaled(f.subYOffset);
    fm.lSuperscriptXSize = scaled(f.supXSize);
    fm.lSuperscriptYSize = scaled(f.supYSize);
    fm.lSuperscriptXOffset = scaled(f.supXOffset);
    fm.lSuperscriptYOffset = scaled(f.supYOffset);
    fm.lUnderscoreSize = m.underscoreSize;
    fm.lUnderscorePosition = m.underscorePosition;
    fm.lStrikeoutSize = m.strikeoutSize;
    fm.lStrikeoutPosition = m.strikeoutPosition;
    fm.sFamilyClass = static_cast<SHORT>(f.familyClass);
    fm.lMatch = matchNumber_;
    BYTE* panose = &fm.panose.bFamilyType;
    for (int i = 0; i < 10; ++i) panose[i] = f.panose[i];
}

}  // namespace gpi
