// What the font dialog offers: the installed font families (asked of
// fontconfig once per process), the styles each family really has, its
// sizes, and the font attributes that select a family, style and size.
//
// Sizes are points at 96 dots per inch. A scalable family offers the
// common sizes (or the caller's own list); a bitmap family (Terminus) only
// its strikes. The attributes written for a choice are measured through
// the graphics services themselves, so that GpiCreateLogFont given them
// selects the same face at the same size again.
//
// Threads: the catalogue is built once, on first use, and read-only after;
// any thread may use it.
#pragma once

#include <string>
#include <vector>

#include "api/gpi.h"

namespace stddlg {

// The styles a family may offer, as bits.
enum FontStyle : unsigned {
    kStyleNormal = 1,
    kStyleBold = 2,
    kStyleItalic = 4,
    kStyleBoldItalic = 8,
};
// FATTR_SEL_* bits of a style, and the style of FATTR_SEL_* bits.
USHORT SelectionOf(FontStyle style);
FontStyle StyleOf(USHORT fsSelection);
// "Normal", "Bold", "Italic", "Bold Italic".
const char* StyleName(FontStyle style);

struct FontFamilyEntry {
    std::string name;             // as listed, and as written into szFacename
    unsigned styles = 0;          // the FontStyle bits the family has
    bool scalable = true;         // outlines (any size), or bitmap strikes only
    bool fixedPitch = false;      // every glyph is as wide as every other
    std::vector<double> strikes;  // bitmap families: the strikes' heights in pixels
};

class FontCatalog {
public:
    static const FontCatalog& Instance();

    // Sorted by name, case-blind; the layer's "System Monospaced" and
    // "System Proportional" among them.
    const std::vector<FontFamilyEntry>& Families() const { return families_; }
    // The family of that name (case-blind), or null.
    const FontFamilyEntry* Find(const std::string& name) const;

    // The point sizes a family offers; pointSizeList ("8 10 12.5", or
    // null) replaces the common sizes of a scalable family.
    static std::vector<double> SizesOf(const FontFamilyEntry& family, const char* pointSizeList);
    // "10", "10.5".
    static std::string SizeText(double points);

    // The attributes that select the family in that style and size
    // (usRecordLength 56, szFacename the family, the bold and italic bits,
    // lMaxBaselineExt and lAveCharWidth as the selected font has them).
    static FATTRS AttributesFor(const FontFamilyEntry& family, FontStyle style, double points);
    // The metrics of the font that attrs select (all zero: the default font).
    static FONTMETRICS Measure(const FATTRS& attrs);

private:
    FontCatalog();
    void AddAlias(const char* alias);

    std::vector<FontFamilyEntry> families_;  // every family offered, sorted
};

}  // namespace stddlg
