/*
 * Lists the installed fonts through fontconfig, folds them into one entry per family with its
 * styles and sizes, and turns a chosen family, style and size into the FATTRS record that the
 * graphics calls take. The constructor does the listing, on the first Instance call, and leaves
 * the entries sorted by name without regard to case. Sizes are points towards the dialog and
 * pixels in an entry's strikes. Both the alias lookup and AttributesFor go through Measure, which
 * makes the font for a moment and reads back what the graphics services really chose.
 */
#include "stddlg/FontDialogCatalog.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "gpi/Gpi.h"

namespace stddlg {

namespace {

constexpr double kCommonSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72};
// At 96 pixels and 72 points to the inch, 12 points are 16 pixels.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

bool LessCaseBlind(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

// The face name with the style's words, as the graphics services read
// names of fonts for controls.
std::string StyledName(const std::string& family, FontStyle style) {
    switch (style) {
    case kStyleBold: return family + " Bold";
    case kStyleItalic: return family + " Italic";
    case kStyleBoldItalic: return family + " Bold Italic";
    default: return family;
    }
}

}  // namespace

USHORT SelectionOf(FontStyle style) {
    switch (style) {
    case kStyleBold: return FATTR_SEL_BOLD;
    case kStyleItalic: return FATTR_SEL_ITALIC;
    case kStyleBoldItalic: return FATTR_SEL_BOLD | FATTR_SEL_ITALIC;
    default: return 0;
    }
}

// Looks at the bold and italic bits alone, so other selection bits in a caller's record do not
// disturb the result.
FontStyle StyleOf(USHORT fsSelection) {
    const bool bold = fsSelection & FATTR_SEL_BOLD, italic = fsSelection & FATTR_SEL_ITALIC;
    return bold ? (italic ? kStyleBoldItalic : kStyleBold) : (italic ? kStyleItalic : kStyleNormal);
}

const char* StyleName(FontStyle style) {
    switch (style) {
    case kStyleBold: return "Bold";
    case kStyleItalic: return "Italic";
    case kStyleBoldItalic: return "Bold Italic";
    default: return "Normal";
    }
}

const FontCatalog& FontCatalog::Instance() {
    static const FontCatalog* catalog = new FontCatalog;  // never destroyed: dialogs may outlive static destructors
    return *catalog;
}

FontCatalog::FontCatalog() {
    // A configuration of our own: the graphics services keep theirs, and
    // neither has to lock for the other.
    FcConfig* config = FcInitLoadConfigAndFonts();
    // Keyed without regard to case, so spellings that differ only in case share one entry, which
    // keeps the spelling met first.
    std::map<std::string, FontFamilyEntry, decltype(&LessCaseBlind)> byName(&LessCaseBlind);
    if (config) {
        FcPattern* all = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_SCALABLE, FC_OUTLINE, FC_PIXEL_SIZE,
                                                FC_SPACING, nullptr);
        if (FcFontSet* set = all && objects ? FcFontList(config, all, objects) : nullptr) {
            for (int i = 0; i < set->nfont; ++i) {
                FcPattern* p = set->fonts[i];
                FcChar8* family = nullptr;
                // The first family name is the canonical one; the others
                // ("DejaVu Sans Condensed") name styles of it.
                if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch || !family || !*family) continue;
                FontFamilyEntry& e = byName[reinterpret_cast<const char*>(family)];
                if (e.name.empty()) {
                    e.name = reinterpret_cast<const char*>(family);
                    // Starting values for the folding below: one scalable face makes the family
                    // scalable, while one proportional face is enough to end fixedPitch.
                    e.scalable = false;
                    e.fixedPitch = true;
                }
                // These values stand when the pattern lacks the property, so a face that states no
                // spacing counts as proportional.
                int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
                FcBool scalable = FcTrue;
                FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
                FcPatternGetInteger(p, FC_SLANT, 0, &slant);
                FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
                FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
                // Every face is folded into one of four styles: light and medium weights count as
                // normal, demibold and heavier as bold, oblique as italic.
                const bool bold = weight >= FC_WEIGHT_DEMIBOLD, italic = slant != FC_SLANT_ROMAN;
                e.styles |= bold ? (italic ? kStyleBoldItalic : kStyleBold) : (italic ? kStyleItalic : kStyleNormal);
                e.scalable = e.scalable || scalable;
                e.fixedPitch = e.fixedPitch && spacing >= FC_MONO;
                double pixels = 0;
                // A pattern may carry several pixel sizes, and the faces of a family often repeat
                // them, so each size is kept once.
                for (int k = 0; FcPatternGetDouble(p, FC_PIXEL_SIZE, k, &pixels) == FcResultMatch; ++k)
                    if (std::find(e.strikes.begin(), e.strikes.end(), pixels) == e.strikes.end())
                        e.strikes.push_back(pixels);
            }
            FcFontSetDestroy(set);
        }
        if (objects) FcObjectSetDestroy(objects);
        if (all) FcPatternDestroy(all);
        FcConfigDestroy(config);
    }
    for (auto& [name, entry] : byName) {
        // A scalable family draws any size; strikes matter only without outlines.
        if (entry.scalable) entry.strikes.clear();
        std::sort(entry.strikes.begin(), entry.strikes.end());
        // With neither outlines nor strikes there is no size to offer, so the family is left out.
        if (!entry.scalable && entry.strikes.empty()) continue;
        families_.push_back(std::move(entry));
    }
    // The aliases need the real families in place to copy from, and the sort comes last so that
    // they land among them by name.
    AddAlias("System Monospaced");
    AddAlias("System Proportional");
    std::sort(families_.begin(), families_.end(),
              [](const FontFamilyEntry& a, const FontFamilyEntry& b) { return LessCaseBlind(a.name, b.name); });
}

// The layer's own names offer what the family they stand for offers.
void FontCatalog::AddAlias(const char* alias) {
    FATTRS attrs{};
    attrs.usRecordLength = sizeof(FATTRS);
    std::snprintf(attrs.szFacename, sizeof attrs.szFacename, "%s", alias);
    // Which family stands behind the alias is not written here: a font is made under the alias and
    // its metrics name the family. If that family is not in the list, the alias is not offered.
    const FONTMETRICS fm = Measure(attrs);
    const std::string family(fm.szFamilyname, strnlen(fm.szFamilyname, sizeof fm.szFamilyname));
    const FontFamilyEntry* real = Find(family);
    if (!real) return;
    // Copied before the push_back, which may move the vector's storage and leave the pointer from
    // Find dangling.
    FontFamilyEntry e = *real;
    e.name = alias;
    families_.push_back(std::move(e));
}

const FontFamilyEntry* FontCatalog::Find(const std::string& name) const {
    for (const FontFamilyEntry& e : families_)
        if (strcasecmp(e.name.c_str(), name.c_str()) == 0) return &e;
    return nullptr;
}

std::vector<double> FontCatalog::SizesOf(const FontFamilyEntry& family, const char* pointSizeList) {
    std::vector<double> sizes;
    if (!family.scalable) {
        // Rounded to a tenth of a point: a 13 pixel strike is 9.75 points and is listed as 9.8.
        // The caller's size list is not consulted for such families.
        for (double px : family.strikes) sizes.push_back(std::round(px / kPixelsPerPoint * 10) / 10);
        return sizes;
    }
    if (pointSizeList) {
        for (const char* p = pointSizeList; *p;) {
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            // No number starts here, so one character is skipped; this steps over separators and
            // keeps the loop moving. "12 8,8" gives 8 and 12.
            if (end == p) {
                ++p;
                continue;
            }
            if (v > 0 && v < 1000 && std::find(sizes.begin(), sizes.end(), v) == sizes.end()) sizes.push_back(v);
            p = end;
        }
        std::sort(sizes.begin(), sizes.end());
    }
    // Reached with no list, and also with one that held no usable number.
    if (sizes.empty()) sizes.assign(std::begin(kCommonSizes), std::end(kCommonSizes));
    return sizes;
}

std::string FontCatalog::SizeText(double points) {
    char text[16];
    // The tolerance matches the one decimal printed below, so 11.96 shows as "12" and not "12.0".
    if (std::abs(points - std::round(points)) < 0.05)
        std::snprintf(text, sizeof text, "%ld", std::lround(points));
    else
        std::snprintf(text, sizeof text, "%.1f", points);
    return text;
}

FATTRS FontCatalog::AttributesFor(const FontFamilyEntry& family, FontStyle style, double points) {
    FATTRS attrs{};
    attrs.usRecordLength = sizeof(FATTRS);
    attrs.fsSelection = SelectionOf(style);
    std::snprintf(attrs.szFacename, sizeof attrs.szFacename, "%s", family.name.c_str());
    if (!family.scalable && !family.strikes.empty()) {
        // Undoes the rounding of SizesOf: 9.8 points give about 13.07 pixels, and the nearest
        // strike is 13 again. On a tie the smaller strike stays, as the strikes ascend and the
        // comparison is strict.
        const double want = points * kPixelsPerPoint;
        double best = family.strikes.front();
        for (double px : family.strikes)
            if (std::abs(px - want) < std::abs(best - want)) best = px;
        attrs.lMaxBaselineExt = static_cast<LONG>(std::lround(best));
    } else {
        // The line height of the face at that em, as the controls' fonts
        // are sized; the graphics services then fit the em to it.
        const std::string name =
            std::to_string(std::max<long>(1, std::lround(points))) + "." + StyledName(family.name, style);
        const gpi::FontInfo info = gpi::QueryFontInfo(name);
        attrs.lMaxBaselineExt = std::max<LONG>(1, info.ascender + info.descender);
    }
    const FONTMETRICS fm = Measure(attrs);
    // The height asked for gives way to the height the font really has; if measuring failed, the
    // metrics are zero and the request stands.
    if (fm.lMaxBaselineExt > 0) attrs.lMaxBaselineExt = fm.lMaxBaselineExt;
    attrs.lAveCharWidth = fm.lAveCharWidth;
    return attrs;
}

FONTMETRICS FontCatalog::Measure(const FATTRS& attrs) {
    FONTMETRICS fm{};
    // One pixel is enough, as nothing is drawn. Declared before the presentation space, the
    // surface outlives it.
    gpi::Surface surface(1, 1);
    HPS hps = gpi::CreatePresentationSpace(&surface, POINTL{0, 0}, {}, "");
    if (!hps) return fm;
    constexpr LONG kId = 1;
    if (GpiCreateLogFont(hps, nullptr, kId, &attrs) != GPI_ERROR && GpiSetCharSet(hps, kId))
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
    // The default set is selected first, because a font cannot be deleted while it is the current
    // one.
    GpiSetCharSet(hps, LCID_DEFAULT);
    GpiDeleteSetId(hps, kId);
    gpi::DestroyPresentationSpace(hps);
    return fm;
}

}  // namespace stddlg
