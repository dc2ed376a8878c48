// One font at one size: a FreeType face, its metrics in whole pixels and
// the cache of its rendered glyphs.
//
// Glyphs are kept by the face's glyph index, so the characters a face
// lacks share its one .notdef. The code page 850 glyphs stay for the
// font's life; the others are kept while they fit kGlyphBytes, and the
// least recently used go when a reading starts with the font over it.
//
// Threads: a Font may be used from any thread. Glyphs are rendered under
// the font's own lock and never change or move while kept, so the code
// page 850 glyphs of a page are read without any lock or FreeType call
// once they have been drawn. A glyph reference is good until the reading
// it was taken in ends: whoever asks for glyphs holds a Reading.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/base.h"
#include "api/gpi.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_LibraryRec_* FT_Library;

namespace gpi {

// A rendered glyph: coverage 0-255 per pixel, top row first, placed
// relative to the pen position on the baseline.
struct Glyph {
    LONG left = 0;                  // pixels from the pen to the first column
    LONG top = 0;                   // pixels from the baseline up to the first row
    LONG width = 0;                 // columns of coverage
    LONG height = 0;                // rows of coverage
    LONG advance = 0;               // how far the pen moves, whole pixels
    bool opaqueOnly = false;        // every coverage value is 0 or 255 (a bitmap strike)
    bool missing = false;           // the face has no glyph for the character (this is its .notdef)
    std::vector<uint8_t> coverage;  // width * height values
};

// The largest em and line height a font is opened at, in pixels: what a
// screen can show. Larger requests, from wherever they come, are opened at
// this size.
constexpr LONG kMaxFontPixels = 512;
// What a font keeps of glyphs beyond its code page 850 ones, in bytes.
constexpr size_t kGlyphBytes = size_t{16} << 20;

// How big a font is asked to be.
struct FontSize {
    double emPixels = 0;    // the em in pixels (from a point size); used when lineHeight is 0
    LONG lineHeight = 0;    // ascender + descender in pixels (FATTRS lMaxBaselineExt)
    LONG aveCharWidth = 0;  // for choosing a bitmap strike; 0 = any
};

// Metrics in whole pixels, as the API reports them.
struct FontPixelMetrics {
    LONG ascender = 0;            // above the baseline
    LONG descender = 0;           // below the baseline, positive
    LONG externalLeading = 0;     // recommended space between lines
    LONG emHeight = 0;            // the em square
    LONG emWidth = 0;             // the em square's width
    LONG aveCharWidth = 0;        // average advance
    LONG maxCharInc = 0;          // largest advance
    LONG xHeight = 0;             // height of the lower-case x
    LONG lowerCaseAscent = 0;     // height of the lower-case d
    LONG lowerCaseDescent = 0;    // depth of the lower-case p
    LONG underscoreSize = 1;      // thickness of an underline
    LONG underscorePosition = 1;  // rows below the baseline where the underline starts
    LONG strikeoutSize = 1;       // thickness of a strikeout line
    LONG strikeoutPosition = 0;   // rows above the baseline
};

class Font {
public:
    // Opens face index of file at the size (at most kMaxFontPixels);
    // synthBold/synthItalic make a bold or slanted face out of a regular
    // one. Null when FreeType cannot open it or set it to a size.
    // libraryLock guards the library's own state.
    static std::unique_ptr<Font> Open(FT_Library library, std::mutex* libraryLock, const std::string& file, int index,
                                      const FontSize& size, bool synthBold, bool synthItalic);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Held while glyph references of the font are in use (a draw, a
    // measure). Glyphs go only when a reading starts and no other is under
    // way, so no reference handed out in one is ever left dangling.
    class Reading {
    public:
        explicit Reading(Font& font);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        Font& font_;  // the font read
    };

    const FontPixelMetrics& Metrics() const { return metrics_; }
    const std::string& Family() const { return family_; }
    // Family and style, e.g. "DejaVu Sans Bold".
    const std::string& FaceName() const { return faceName_; }
    bool IsBitmapStrike() const { return bitmapStrike_; }
    bool IsFixedPitch() const { return fixedPitch_; }
    bool IsBold() const { return bold_; }
    bool IsItalic() const { return italic_; }
    // A number that names this font among those of the process (> 0).
    LONG MatchNumber() const { return matchNumber_; }

    // The glyph of a byte drawn as its code page 850 character.
    const Glyph& ByteGlyph(uint8_t byte) {
        const Glyph* g = byteGlyphs_[byte].load(std::memory_order_acquire);
        return g ? *g : LoadByteGlyph(byte);
    }
    const Glyph& CharGlyph(char32_t ch);
    // The glyph of a character of the view's UTF-8 text: the face's own;
    // for a character the face lacks, its U+FFFD, else the '?' of code
    // page 850, so that the cell still shows something was there.
    const Glyph& TextGlyph(char32_t ch);

    // What the font takes in memory, its face and the glyphs rendered so
    // far, in bytes (an estimate).
    size_t Bytes() const { return bytes_.load(std::memory_order_relaxed); }

    // FONTMETRICS from the real face.
    void FillFontMetrics(FONTMETRICS& fm) const;

private:
    Font() = default;
    // A glyph as the font keeps it: the rendered glyph, when it was last
    // asked for and whether it stays for the font's life.
    struct Shape {
        Glyph glyph;
        uint64_t lastUse = 0;  // useClock_ then
        bool pinned = false;   // a code page 850 glyph (byteGlyphs_ points at it)
        size_t bytes = 0;      // what it takes, counted in bytes_
    };
    const Glyph& LoadByteGlyph(uint8_t byte);
    // The glyph of ch, rendered when the font does not keep it yet; the
    // caller holds mutex_.
    const Glyph& RenderLocked(char32_t ch) { return ShapeLocked(ch).glyph; }
    Shape& ShapeLocked(char32_t ch);
    // Renders the glyph of a glyph index (or of the controls). A glyph
    // FreeType cannot load or render has no coverage: it draws nothing.
    std::unique_ptr<Shape> RenderShapeLocked(unsigned index, bool control);
    // Lets go of the least recently used glyphs that are not pinned until
    // what they take is half of kGlyphBytes; the caller holds mutex_ and
    // the only reading.
    void TrimGlyphsLocked();
    void ComputeMetrics(const FontSize& size);

    FT_Face face_ = nullptr;                                       // the FreeType face, set to the chosen size
    std::mutex* libraryLock_ = nullptr;                            // the library's lock, for closing the face
    std::mutex mutex_;                                             // guards face_, shapes_, glyphs_ and the counts
    std::unordered_map<unsigned, std::unique_ptr<Shape>> shapes_;  // kept glyphs by glyph index (controls: ~0u)
    struct Entry {
        Shape* shape = nullptr;  // the character's glyph
        bool pinned = false;     // a code page 850 character
    };
    std::unordered_map<char32_t, Entry> glyphs_;               // kept characters and their glyphs
    uint64_t useClock_ = 0;                                    // counts glyph requests, for least recent use
    size_t unpinnedBytes_ = 0;                                 // what the shapes and entries not pinned take
    std::atomic<int> readers_{0};                              // Readings under way
    std::array<std::atomic<const Glyph*>, 256> byteGlyphs_{};  // code page 850 glyphs, once rendered
    FontPixelMetrics metrics_;                                 // whole-pixel metrics at this size
    std::string family_;                                       // family name from the face
    std::string faceName_;                                     // family plus style
    bool bitmapStrike_ = false;                                // drawn from an embedded bitmap strike
    bool fixedPitch_ = false;                                  // every glyph has the same advance
    bool bold_ = false;                                        // bold, real or synthesised
    bool italic_ = false;                                      // italic or oblique, real or synthesised
    bool synthBold_ = false;                                   // embolden every glyph
    bool synthItalic_ = false;                                 // slant every glyph
    LONG cellWidth_ = 0;                                       // advance of every glyph of a fixed-pitch strike
    LONG matchNumber_ = 0;                                     // this font's number in the process
    double emPixels_ = 0;                                      // the em size actually set
    struct Os2Fields {
        int weightClass = 400, widthClass = 5, familyClass = 0;
        int subXSize = 0, subYSize = 0, subXOffset = 0, subYOffset = 0;
        int supXSize = 0, supYSize = 0, supXOffset = 0, supYOffset = 0;
        uint8_t panose[10] = {};
    } os2Fields_;                   // OS/2 table values, in font units
    int unitsPerEm_ = 0;            // font units per em (0 for a bitmap-only face)
    std::atomic<size_t> bytes_{0};  // Bytes(): the face's estimate plus every glyph's
};

}  // namespace gpi
