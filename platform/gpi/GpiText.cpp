// Logical fonts, metrics, the current position, character attributes and
// character strings; and the font helpers of the controls.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "gpi/PresentationSpace.h"
#include "gpi/TextCodePage.h"

using gpi::Font;
using gpi::FontCache;
using gpi::PresentationSpace;

namespace {

// The limit counts bytes, not characters: GpiCharString draws a run of 511 bytes and refuses one
// of 512 with GPI_ERROR instead of cutting it short. GpiQueryTextWidth does not apply it.
constexpr LONG kMaxCharString = 511;

// Compares raw bytes, any padding included, so a caller that wants the default font has to clear
// the whole structure. One non-zero byte anywhere makes GpiCreateLogFont search for a font
// instead.
bool AllZero(const FATTRS& a) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&a);
    return std::all_of(bytes, bytes + sizeof a, [](unsigned char b) { return b == 0; });
}

// Underline and strikeout of a logical font, as boxes along the run.
void DrawFontLines(PresentationSpace& ps, Font& font, const gpi::LogicalFont* lf, LONG x, LONG y, LONG advance,
                   uint32_t rgb) {
    // lf is null while the default font is selected, so that font has no lines; a run without
    // width has nothing to underline.
    if (!lf || (!lf->underscore && !lf->strikeout) || advance <= 0) return;
    const gpi::FontPixelMetrics& m = font.Metrics();
    gpi::Raster raster = ps.MakeRaster();
    if (lf->underscore) {
        // The top edge of a rectangle is exclusive, hence the + 1. With y = 20, position 2 and
        // size 1 the box spans 18 to 19 and fills the row at 18; a thicker line grows downwards
        // from there.
        const LONG top = y - m.underscorePosition + 1;
        raster.Fill(ps.ToBox({x, top - m.underscoreSize, x + advance, top}), rgb);
    }
    if (lf->strikeout) {
        // Here the position is the inclusive bottom edge, so a thicker line grows upwards: y = 20,
        // position 5 and size 2 fill the rows at 25 and 26.
        const LONG bottom = y + m.strikeoutPosition;
        raster.Fill(ps.ToBox({x, bottom, x + advance, bottom + m.strikeoutSize}), rgb);
    }
}

// The selected logical font takes the bytes as UTF-8 (code page 1208).
bool Utf8Font(const PresentationSpace& ps) {
    const gpi::LogicalFont* lf = ps.CurrentLogicalFont();
    return lf && lf->utf8;
}

// The characters of a run of bytes in code page 1208, in a buffer of the
// calling thread (a space is used by one thread at a time).
std::vector<gpi::RunChar>& RunChars(std::string_view bytes) {
    // The returned reference is to this one buffer, so the next call on the same thread overwrites
    // the characters; finish with a run before decoding another.
    thread_local std::vector<gpi::RunChar> chars;
    gpi::DecodeUtf8Run(bytes, chars);
    return chars;
}

// A single byte is its code page 850 character, as in every other code
// page; a sequence is its character, or the font's stand-in for it.
const gpi::Glyph& ViewGlyph(Font& font, const gpi::RunChar& c) {
    return c.length == 1 ? font.ByteGlyph(static_cast<uint8_t>(c.code)) : font.TextGlyph(c.code);
}

}  // namespace

// ---- Logical fonts -------------------------------------------------------------

LONG GpiCreateLogFont(HPS hps, const STR8* name, LONG id, const FATTRS* attrs) {
    (void)name;  // the name labels the font for the program; nothing looks it up
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || !attrs || id < 1 || id > 254) return GPI_ERROR;
    gpi::LogicalFont lf;
    LONG result;
    // Only the font is set on this path: the line and UTF-8 flags keep their false defaults, so an
    // all-zero FATTRS gives plain text in code page 850.
    if (AllZero(*attrs)) {
        lf.font = ps->DefaultFont();
        result = FONT_DEFAULT;
    } else {
        gpi::FontRequest req;
        // A face name may fill all FACESIZE bytes without a terminator, so the length is bounded.
        const size_t len = strnlen(attrs->szFacename, FACESIZE);
        req.face.assign(attrs->szFacename, len);
        // Without a face name the space's default face is used, but the size, style and code page
        // asked for still count.
        if (req.face.empty()) req.face = ps->DefaultRequest().face;
        req.bold = (attrs->fsSelection & FATTR_SEL_BOLD) != 0;
        req.italic = (attrs->fsSelection & FATTR_SEL_ITALIC) != 0;
        // A positive lMaxBaselineExt asks for a size in pixels, with a negative average width
        // taken as 0. Otherwise the whole default size applies and lAveCharWidth is ignored.
        if (attrs->lMaxBaselineExt > 0) {
            req.size.lineHeight = attrs->lMaxBaselineExt;
            req.size.aveCharWidth = std::max<LONG>(0, attrs->lAveCharWidth);
        } else {
            req.size = ps->DefaultRequest().size;
        }
        const gpi::FontMatch match = FontCache::Instance().Find(req);
        lf.font = match.font;
        // A face filled in from the default request may be found exactly, yet the program did not
        // name it, so len > 0 keeps the result at FONT_DEFAULT.
        lf.matched = match.exact && len > 0;
        lf.underscore = (attrs->fsSelection & FATTR_SEL_UNDERSCORE) != 0;
        lf.strikeout = (attrs->fsSelection & FATTR_SEL_STRIKEOUT) != 0;
        lf.utf8 = attrs->usCodePage == gpi::kCodePageUtf8;
        result = lf.matched ? FONT_MATCH : FONT_DEFAULT;
    }
    // Leaving before the map is touched keeps a font already set under this id.
    if (!lf.font) return GPI_ERROR;
    // An id in use is replaced: a paint that ended early must not leave the
    // next one without its font.
    ps->logicalFonts[id] = lf;
    // charSet holds an id, not a font, so redefining the selected id changes the font of the next
    // text call without another GpiSetCharSet.
    return result;
}

BOOL GpiSetCharSet(HPS hps, LONG id) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps) return FALSE;
    // An id must be created before it is selected; a refused id leaves the earlier selection in
    // force.
    if (id != LCID_DEFAULT && ps->logicalFonts.find(id) == ps->logicalFonts.end()) return FALSE;
    ps->charSet = id;
    return TRUE;
}

LONG GpiQueryCharSet(HPS hps) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    return ps ? ps->charSet : GPI_ERROR;
}

BOOL GpiDeleteSetId(HPS hps, LONG id) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || ps->logicalFonts.erase(id) == 0) return FALSE;
    // Without this reset GpiQueryCharSet would go on reporting the deleted id, and a new font
    // created under it would be selected at once.
    if (ps->charSet == id) ps->charSet = LCID_DEFAULT;
    return TRUE;
}

// Builds the full metrics locally and copies at most size bytes, so a caller with a shorter
// structure gets its leading part. A size of 0 copies nothing and still succeeds.
BOOL GpiQueryFontMetrics(HPS hps, LONG size, FONTMETRICS* metrics) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || !metrics || size < 0) return FALSE;
    Font* font = ps->CurrentFont();
    if (!font) return FALSE;
    FONTMETRICS fm;
    font->FillFontMetrics(fm);
    if (const gpi::LogicalFont* lf = ps->CurrentLogicalFont()) {
        // Underline and strikeout belong to the logical font, since cached fonts are told apart
        // only by face, size and style; they have to be merged into the metrics here.
        fm.fsSelection |= static_cast<USHORT>((lf->underscore ? FATTR_SEL_UNDERSCORE : 0) |
                                              (lf->strikeout ? FATTR_SEL_STRIKEOUT : 0));
        if (lf->utf8) fm.usCodePage = gpi::kCodePageUtf8;
    }
    std::memcpy(metrics, &fm, std::min<size_t>(static_cast<size_t>(size), sizeof fm));
    return TRUE;
}

// Adds up the same glyph advances that GpiCharString moves the position by, so measuring and
// drawing agree. Errors return 0 as well, which a caller cannot tell from an empty run.
LONG GpiQueryTextWidth(HPS hps, LONG count, PCSZ text) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || count < 0 || (count > 0 && !text)) return 0;
    Font* font = ps->CurrentFont();
    if (!font) return 0;
    const Font::Reading reading(*font);
    LONG width = 0;
    if (Utf8Font(*ps)) {
        std::vector<gpi::RunChar>& chars = RunChars(std::string_view(text, static_cast<size_t>(count)));
        for (const gpi::RunChar& c : chars) width += ViewGlyph(*font, c).advance;
        return width;
    }
    // Where char is signed, the byte 0xE4 reads as -28; the cast restores 228 before the glyph
    // lookup.
    for (LONG i = 0; i < count; ++i) width += font->ByteGlyph(static_cast<uint8_t>(text[i])).advance;
    return width;
}

// ---- Position and text ------------------------------------------------------------

BOOL GpiSetCurrentPosition(HPS hps, const POINTL* point) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || !point) return FALSE;
    ps->position = *point;
    return TRUE;
}

BOOL GpiQueryCurrentPosition(HPS hps, POINTL* point) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || !point) return FALSE;
    *point = ps->position;
    return TRUE;
}

BOOL GpiMove(HPS hps, const POINTL* point) { return GpiSetCurrentPosition(hps, point); }

// Draws from the current position, which is the left end of the baseline, and then moves it to the
// end of the run. Each GPI_ERROR return comes before any drawing and leaves the position as it
// was.
LONG GpiCharString(HPS hps, LONG count, PCSZ bytes) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || count < 0 || count > kMaxCharString || (count > 0 && !bytes)) return GPI_ERROR;
    // An empty run succeeds before the font is looked up, so it needs neither a font nor a valid
    // pointer.
    if (count == 0) return GPI_OK;
    Font* font = ps->CurrentFont();
    if (!font) return GPI_ERROR;
    const Font::Reading reading(*font);
    const std::string_view text(bytes, static_cast<size_t>(count));
    const uint32_t fg = gpi::ForegroundRgb(ps->charColor);
    const uint32_t bg = gpi::BackgroundRgb(ps->charBackColor);
    const bool overpaint = ps->charBackMix == BM_OVERPAINT;
    // The two mixes are independent: FM_LEAVEALONE with BM_OVERPAINT fills the cells and draws no
    // characters, and the position still advances.
    const bool glyphs = ps->charMix != FM_LEAVEALONE;
    const LONG advance =
        Utf8Font(*ps) ? gpi::DrawChars(
                            *ps, *font, ps->position.x, ps->position.y, RunChars(text),
                            [font](const gpi::RunChar& c) -> const gpi::Glyph& { return ViewGlyph(*font, c); }, fg,
                            overpaint ? &bg : nullptr, glyphs)
                      : gpi::DrawChars(
                            *ps, *font, ps->position.x, ps->position.y, text,
                            [font](char c) -> const gpi::Glyph& { return font->ByteGlyph(static_cast<uint8_t>(c)); },
                            fg, overpaint ? &bg : nullptr, glyphs);
    // Must follow DrawChars, or overpainted cells would cover the underline, and must precede the
    // move below, because the lines start at the old position.
    if (glyphs) DrawFontLines(*ps, *font, ps->CurrentLogicalFont(), ps->position.x, ps->position.y, advance, fg);
    // Three characters of advance 8 drawn at x = 10 leave x at 34, where the next string
    // continues. Clipped text advances just the same.
    ps->position.x += advance;
    return GPI_OK;
}

LONG GpiCharStringAt(HPS hps, const POINTL* point, LONG count, PCSZ bytes) {
    // The new position stays set even when the string is then refused.
    if (!GpiSetCurrentPosition(hps, point)) return GPI_ERROR;
    return GpiCharString(hps, count, bytes);
}

// ---- Attributes ----------------------------------------------------------------------

BOOL GpiSetAttrs(HPS hps, LONG primitive, ULONG attrMask, ULONG defaultMask, const void* bundle) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || primitive < PRIM_LINE || primitive > PRIM_IMAGE) return FALSE;
    // A bit in both masks takes its default, so attrMask 3 with defaultMask 1 leaves 2 to be read
    // from the bundle. A null bundle is accepted when nothing is left to read.
    const ULONG fromBundle = attrMask & ~defaultMask;
    if (fromBundle != 0 && !bundle) return FALSE;
    // Every bundle starts with a colour and a background colour; only the
    // character bundle's mixes mean anything here.
    CHARBUNDLE cb{};
    // Another primitive's bundle may be shorter than a CHARBUNDLE, so only its two leading colours
    // are read.
    if (bundle) std::memcpy(&cb, bundle, primitive == PRIM_CHAR ? sizeof cb : 2 * sizeof(LONG));
    // A bit set only in defaultMask changes nothing, because each use of pick is guarded by
    // attrMask.
    auto pick = [&](ULONG bit, auto value, auto fallback) { return (defaultMask & bit) ? fallback : value; };
    if (primitive == PRIM_CHAR) {
        if (attrMask & CBB_COLOR) ps->charColor = pick(CBB_COLOR, cb.lColor, LONG{CLR_DEFAULT});
        if (attrMask & CBB_BACK_COLOR) ps->charBackColor = pick(CBB_BACK_COLOR, cb.lBackColor, LONG{CLR_DEFAULT});
        if (attrMask & CBB_MIX_MODE) {
            const USHORT mix = pick(CBB_MIX_MODE, cb.usMixMode, USHORT{FM_OVERPAINT});
            // Storing the real mix in place of FM_DEFAULT lets GpiCharString compare with
            // FM_LEAVEALONE alone.
            ps->charMix = mix == FM_DEFAULT ? USHORT{FM_OVERPAINT} : mix;
        }
        if (attrMask & CBB_BACK_MIX_MODE) {
            const USHORT mix = pick(CBB_BACK_MIX_MODE, cb.usBackMixMode, USHORT{BM_LEAVEALONE});
            ps->charBackMix = mix == BM_DEFAULT ? USHORT{BM_LEAVEALONE} : mix;
        }
    } else if (attrMask & CBB_COLOR) {
        // Primitives other than characters and areas share lineColor. Their background colour and
        // mix bits are accepted without being stored.
        const LONG color = pick(CBB_COLOR, cb.lColor, LONG{CLR_DEFAULT});
        if (primitive == PRIM_AREA) {
            ps->areaColor = color;
        } else {
            ps->lineColor = color;
        }
    }
    return TRUE;
}

BOOL GpiSetColor(HPS hps, LONG color) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps) return FALSE;
    // The value is stored unchecked, since colours are resolved only when drawing; the background
    // colour is not touched.
    ps->charColor = ps->lineColor = ps->areaColor = color;
    return TRUE;
}

BOOL GpiSetBackColor(HPS hps, LONG color) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps) return FALSE;
    ps->charBackColor = color;
    return TRUE;
}

BOOL GpiSetBackMix(HPS hps, LONG mix) {
    PresentationSpace* ps = gpi::FindSpace(hps);
    if (!ps || mix < 0) return FALSE;
    ps->charBackMix = mix == BM_DEFAULT ? USHORT{BM_LEAVEALONE} : static_cast<USHORT>(mix);
    return TRUE;
}

// ---- Helpers of the controls ---------------------------------------------------------------

namespace gpi {

FontInfo QueryFontInfo(const std::string& fontNameSize) {
    FontInfo info{};
    // The local shared_ptr keeps the font alive while m refers into it, even if the bounded cache
    // drops it meanwhile. If no font is found, all fields are 0.
    const std::shared_ptr<Font> font = FontCache::Instance().Find(FontCache::ParseNameSize(fontNameSize)).font;
    if (!font) return info;
    const FontPixelMetrics& m = font->Metrics();
    info.ascender = m.ascender;
    info.descender = m.descender;
    // For example, an ascender of 11, a descender of 3 and an external leading of 1 give a line
    // height of 15.
    info.lineHeight = m.ascender + m.descender + m.externalLeading;
    info.aveCharWidth = m.aveCharWidth;
    info.maxCharInc = m.maxCharInc;
    return info;
}

LONG TextWidth(const std::string& fontNameSize, const std::string& text, bool utf8) {
    const std::shared_ptr<Font> font = FontCache::Instance().Find(FontCache::ParseNameSize(fontNameSize)).font;
    if (!font) return 0;
    const Font::Reading reading(*font);
    LONG width = 0;
    // Needs no presentation space, so controls can lay out text before they paint.
    for (char32_t c : DecodeText(text, utf8)) width += font->CharGlyph(c).advance;
    return width;
}

// Takes only the font from the space: the current position, character colours and mixes are
// neither used nor changed. Glyphs go over what is already there, without cell fills or font
// lines.
LONG DrawTextUtf8(HPS hps, LONG x, LONG y, const std::string& text, LONG color) {
    PresentationSpace* ps = FindSpace(hps);
    if (!ps) return 0;
    Font* font = ps->CurrentFont();
    if (!font) return 0;
    const Font::Reading reading(*font);
    const std::vector<char32_t> chars = DecodeText(text, true);
    return DrawChars(
        *ps, *font, x, y, chars, [font](char32_t c) -> const Glyph& { return font->CharGlyph(c); },
        ForegroundRgb(color), nullptr, true);
}

}  // namespace gpi
