#include "gpi/FontCache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

namespace gpi {

namespace {

// The legacy face names and the installed families that stand for them,
// best first. substitute is used when none of them is installed; the
// request then counts as not matched.
struct Alias {
    const char* name;                    // lower case
    std::vector<const char*> families;   // candidates, best first
    const char* substitute;              // when no candidate is installed
};

const std::vector<Alias>& Aliases() {
    static const std::vector<Alias> aliases = {
        {"helvetica", {"Nimbus Sans", "Liberation Sans", "DejaVu Sans"}, "DejaVu Sans"},
        {"helv", {"Nimbus Sans", "Liberation Sans", "DejaVu Sans"}, "DejaVu Sans"},
        {"tms rmn", {"Nimbus Roman", "Liberation Serif", "DejaVu Serif"}, "DejaVu Serif"},
        {"times new roman", {"Nimbus Roman", "Liberation Serif", "DejaVu Serif"}, "DejaVu Serif"},
        {"times", {"Nimbus Roman", "Liberation Serif", "DejaVu Serif"}, "DejaVu Serif"},
        {"courier", {"Nimbus Mono PS", "Liberation Mono", "DejaVu Sans Mono"}, "DejaVu Sans Mono"},
        {"courier new", {"Nimbus Mono PS", "Liberation Mono", "DejaVu Sans Mono"}, "DejaVu Sans Mono"},
        {"system proportional", {"DejaVu Sans"}, "DejaVu Sans"},
        {"system monospaced", {"Terminus"}, "DejaVu Sans Mono"},
        {"system vio", {"Terminus"}, "DejaVu Sans Mono"},
    };
    return aliases;
}

constexpr const char* kDefaultFamily = "DejaVu Sans";

// Where Debian puts the fonts the layer relies on, for a fontconfig that is
// set up to hide them (bitmap fonts are rejected by some configurations).
struct KnownFile {
    const char* family;
    bool bold;
    bool italic;
    const char* path;
};
constexpr KnownFile kKnownFiles[] = {
    {"terminus", false, false, "/usr/share/fonts/opentype/terminus/terminus-normal.otb"},
    {"terminus", true, false, "/usr/share/fonts/opentype/terminus/terminus-bold.otb"},
    {"terminus", false, true, "/usr/share/fonts/opentype/terminus/terminus-oblique.otb"},
    {"terminus", true, true, "/usr/share/fonts/opentype/terminus/terminus-bold-oblique.otb"},
    {"dejavu sans", false, false, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"dejavu sans", true, false, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"dejavu sans", false, true, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"},
    {"dejavu sans", true, true, "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"},
    {"dejavu sans mono", false, false, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Trims and collapses runs of blanks, so "Tms  Rmn " is "Tms Rmn".
std::string Tidy(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

const Alias* FindAlias(const std::string& lowerName) {
    for (const Alias& a : Aliases())
        if (lowerName == a.name) return &a;
    return nullptr;
}

bool FileExists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

std::string SizeKey(const FontSize& s) {
    return std::to_string(std::lround(s.emPixels * 64)) + "/" + std::to_string(s.lineHeight) + "/" +
           std::to_string(s.aveCharWidth);
}

}  // namespace

FontCache& FontCache::Instance() {
    static FontCache* cache = new FontCache;  // never destroyed: fonts outlive static destructors
    return *cache;
}

FontCache::FontCache() {
    FT_Init_FreeType(&library_);
    config_ = FcInitLoadConfigAndFonts();
}

FontRequest FontCache::ParseNameSize(const std::string& nameSize) {
    FontRequest req;
    req.size.emPixels = kDefaultEmPixels;
    const size_t dot = nameSize.find('.');
    if (dot == std::string::npos) {
        req.face = Tidy(nameSize);
        return req;
    }
    char* end = nullptr;
    const std::string number = nameSize.substr(0, dot);
    const double points = std::strtod(number.c_str(), &end);
    if (end && *end == '\0' && !number.empty() && points > 0 && points < 1000) req.size.emPixels = points * 96.0 / 72.0;
    req.face = Tidy(nameSize.substr(dot + 1));
    return req;
}

bool FontCache::MatchFamilyLocked(const std::string& family, bool bold, bool italic, Resolved& out) {
    const std::string want = Lower(family);
    if (config_) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config_, pattern, &result);
        FcPatternDestroy(pattern);
        if (match) {
            bool sameFamily = false;
            FcChar8* value = nullptr;
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
                if (Lower(reinterpret_cast<const char*>(value)) == want) sameFamily = true;
            FcChar8* file = nullptr;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
                FcPatternGetInteger(match, FC_SLANT, 0, &slant);
                out.found = true;
                out.file = reinterpret_cast<const char*>(file);
                out.index = index;
                out.synthBold = bold && weight < FC_WEIGHT_DEMIBOLD;
                out.synthItalic = italic && slant == FC_SLANT_ROMAN;
            }
            FcPatternDestroy(match);
            if (out.found) return true;
        }
    }
    // Not through fontconfig: the files Debian installs for the fonts the
    // layer cannot do without.
    const KnownFile* plain = nullptr;
    for (const KnownFile& k : kKnownFiles) {
        if (want != k.family || !FileExists(k.path)) continue;
        if (k.bold == bold && k.italic == italic) {
            out = {true, k.path, 0, false, false};
            return true;
        }
        if (!k.bold && !k.italic) plain = &k;
    }
    if (plain) {
        out = {true, plain->path, 0, bold, italic};
        return true;
    }
    return false;
}

FontCache::Resolved FontCache::ResolveLocked(const std::string& face, bool bold, bool italic) {
    const std::string key = Lower(Tidy(face)) + (bold ? "|b" : "|-") + (italic ? "i" : "-");
    if (auto it = resolved_.find(key); it != resolved_.end()) return it->second;

    Resolved r;
    std::string name = Tidy(face);
    if (name.empty()) {
        MatchFamilyLocked(kDefaultFamily, bold, italic, r);
    } else {
        // The whole name first: style words belong to some family names.
        while (!name.empty()) {
            const Alias* alias = FindAlias(Lower(name));
            if (alias) {
                for (const char* family : alias->families)
                    if (MatchFamilyLocked(family, bold, italic, r)) break;
                break;
            }
            if (MatchFamilyLocked(name, bold, italic, r)) break;
            const size_t space = name.rfind(' ');
            if (space == std::string::npos) break;
            const std::string word = Lower(name.substr(space + 1));
            if (word == "bold" || word == "demibold" || word == "heavy") {
                bold = true;
            } else if (word == "italic" || word == "oblique") {
                italic = true;
            } else if (word != "regular" && word != "normal" && word != "book" && word != "medium" && word != "plain") {
                break;
            }
            name = name.substr(0, space);
        }
    }
    resolved_[key] = r;
    return r;
}

Font* FontCache::OpenLocked(const Resolved& resolved, const FontSize& size) {
    const std::string key = resolved.file + "#" + std::to_string(resolved.index) + "|" + SizeKey(size) +
                            (resolved.synthBold ? "|B" : "|-") + (resolved.synthItalic ? "I" : "-");
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    std::unique_ptr<Font> font =
        Font::Open(library_, &libraryLock_, resolved.file, resolved.index, size, resolved.synthBold, resolved.synthItalic);
    Font* raw = font.get();
    if (font) fonts_[key] = std::move(font);
    return raw;
}

FontMatch FontCache::Find(const FontRequest& request) {
    FontRequest req = request;
    if (req.size.lineHeight <= 0 && req.size.emPixels <= 0) req.size.emPixels = kDefaultEmPixels;
    const std::string key = Lower(Tidy(req.face)) + (req.bold ? "|b" : "|-") + (req.italic ? "i" : "-") + "|" + SizeKey(req.size);
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = byRequest_.find(key); it != byRequest_.end()) return it->second;

    FontMatch match;
    const Resolved r = ResolveLocked(req.face, req.bold, req.italic);
    if (r.found) match.font = OpenLocked(r, req.size);
    match.exact = match.font != nullptr;
    if (!match.font) {
        const Alias* alias = FindAlias(Lower(Tidy(req.face)));
        const std::string substitute = alias ? alias->substitute : kDefaultFamily;
        Resolved s = ResolveLocked(substitute, req.bold, req.italic);
        if (!s.found) s = ResolveLocked("", req.bold, req.italic);
        if (s.found) match.font = OpenLocked(s, req.size);
        // The default face is what an empty name asks for.
        match.exact = match.font != nullptr && Tidy(req.face).empty();
    }
    byRequest_[key] = match;
    return match;
}

Font* FontCache::DefaultFont() {
    FontRequest req;
    req.size.emPixels = kDefaultEmPixels;
    return Find(req).font;
}

std::string FontCache::ResolveFamily(const std::string& face) {
    FontRequest req;
    req.face = face;
    req.size.emPixels = kDefaultEmPixels;
    FontMatch m = Find(req);
    return m.exact && m.font ? m.font->Family() : std::string();
}

}  // namespace gpi
