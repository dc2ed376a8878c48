// One font at one size: a FreeType face, its metrics in whole pixels and
// the cache of its rendered glyphs.
//
// Threads: a Font may be used from any thread. Glyphs are rendered once,
// under the font's own lock, and never change or move afterwards, so the
// code page 850 glyphs of a page are read without any lock or FreeType
// call once they have been drawn.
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
    const Glyph& LoadByteGlyph(uint8_t byte);
    // Renders ch; the caller holds mutex_. A glyph FreeType cannot load or
    // render has no coverage: it draws nothing.
    const Glyph& RenderLocked(char32_t ch);
    void ComputeMetrics(const FontSize& size);

    FT_Face face_ = nullptr;                                       // the FreeType face, set to the chosen size
    std::mutex* libraryLock_ = nullptr;                            // the library's lock, for closing the face
    std::mutex mutex_;                                             // guards face_ and glyphs_
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> glyphs_;  // every glyph rendered so far
    std::array<std::atomic<const Glyph*>, 256> byteGlyphs_{};      // code page 850 glyphs, once rendered
    FontPixelMetrics metrics_;                                     // whole-pixel metrics at this size
    std::string family_;                                           // family name from the face
    std::string faceName_;                                         // family plus style
    bool bitmapStrike_ = false;                                    // drawn from an embedded bitmap strike
    bool fixedPitch_ = false;                                      // every glyph has the same advance
    bool bold_ = false;                                            // bold, real or synthesised
    bool italic_ = false;                                          // italic or oblique, real or synthesised
    bool synthBold_ = false;                                       // embolden every glyph
    bool synthItalic_ = false;                                     // slant every glyph
    LONG cellWidth_ = 0;                                           // advance of every glyph of a fixed-pitch strike
    LONG matchNumber_ = 0;                                         // this font's number in the process
    double emPixels_ = 0;                                          // the em size actually set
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
