/*
 * Turns a face name, style and size into an open FreeType font, remembering the work in three
 * maps. Find clamps the size and looks for a stored answer under mutex_; failing that,
 * ResolveLocked turns the name into a font file and OpenLocked takes the font from the cache or
 * opens it. If that yields no font, the same two steps run again for a substitute face. TrimLocked
 * then brings the cache back towards its budget. The Locked methods expect their caller to hold
 * mutex_, which is not recursive, so they must not call the public methods that take it.
 */
#include "gpi/FontCache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace gpi {

namespace {

// The legacy face names and the installed families that stand for them,
// best first. substitute is used when none of them is installed; the
// request then counts as not matched.
struct Alias {
    const char* name;                   // lower case
    std::vector<const char*> families;  // candidates, best first
    const char* substitute;             // when no candidate is installed
};

// Built on the first call and constant afterwards. The order of the candidates matters, since
// ResolveLocked stops at the first family that matches.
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

// Used for an empty face name and as the substitute for a name that has no alias.
constexpr const char* kDefaultFamily = "DejaVu Sans";

// Where Debian puts the fonts the layer relies on, for a fontconfig that is
// set up to hide them (bitmap fonts are rejected by some configurations).
struct KnownFile {
    // Lower case, because it is compared with the lowered family name.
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
    // The cast to unsigned char is needed: std::tolower is undefined for the negative values a
    // plain char may hold for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Trims and collapses runs of blanks, so "Tms  Rmn " is "Tms Rmn".
std::string Tidy(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            // A blank is added only after a character that is not one, which drops leading blanks
            // and makes a tab equal to a space.
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Compares the whole name, so the caller must pass it tidied and in lower case, with no style
// words left on it.
const Alias* FindAlias(const std::string& lowerName) {
    for (const Alias& a : Aliases())
        if (lowerName == a.name) return &a;
    return nullptr;
}

bool FileExists(const char* path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts, while a directory does not.
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// A size any caller may have asked for, as one the cache opens: nothing
// negative, nothing above what a screen shows, never no size at all.
FontSize ClampSize(FontSize s) {
    const double maxPixels = kMaxFontPixels;
    // Written as a negated test because every comparison with NaN is false; s.emPixels <= 0 would
    // let NaN through.
    if (!(s.emPixels > 0)) s.emPixels = 0;  // negative or not a number
    s.emPixels = std::min(s.emPixels, maxPixels);
    s.lineHeight = std::clamp<LONG>(s.lineHeight, 0, kMaxFontPixels);
    s.aveCharWidth = std::clamp<LONG>(s.aveCharWidth, 0, kMaxFontPixels);
    if (s.lineHeight == 0 && s.emPixels == 0) s.emPixels = kDefaultEmPixels;
    return s;
}

std::string SizeKey(const FontSize& s) {
    return std::to_string(std::lround(s.emPixels * 64)) + "/" + std::to_string(s.lineHeight) + "/" +
           std::to_string(s.aveCharWidth);
}

}  // namespace

// The static pointer is initialised once even when several threads arrive together. The destructor
// is deleted, so the object has to live on the heap.
FontCache& FontCache::Instance() {
    static FontCache* cache = new FontCache;  // never destroyed: fonts outlive static destructors
    return *cache;
}

FontCache::FontCache() {
    // Without FreeType no font opens (Find answers null); without fontconfig
    // only the known files are found.
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    config_ = FcInitLoadConfigAndFonts();
}

// Splits at the first dot: "12.Tms Rmn" gives the face "Tms Rmn" and 12 * 96 / 72 = 16 pixels.
// Without a dot the whole string is the face, at the default size.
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
    // The number must fill the whole part before the dot and lie between 0 and 1000, both
    // excluded. Otherwise the default size set above stays, and the face is still taken from after
    // the dot.
    if (end && *end == '\0' && !number.empty() && points > 0 && points < 1000) req.size.emPixels = points * 96.0 / 72.0;
    req.face = Tidy(nameSize.substr(dot + 1));
    return req;
}

// Asks fontconfig first, then the table of known files. Returns true only when out was filled;
// out.found must be false on entry, because it is tested after the fontconfig part to see whether
// that succeeded.
bool FontCache::MatchFamilyLocked(const std::string& family, bool bold, bool italic, Resolved& out) {
    const std::string want = Lower(family);
    FcPattern* pattern = config_ ? FcPatternCreate() : nullptr;
    if (pattern) {
        bool built = FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str())) &&
                     FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR) &&
                     FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN) &&
                     FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = nullptr;
        if (built) {
            // FcFontMatch expects a pattern that has been through both FcConfigSubstitute and
            // FcDefaultSubstitute.
            FcDefaultSubstitute(pattern);
            match = FcFontMatch(config_, pattern, &result);
        }
        FcPatternDestroy(pattern);
        if (match && result == FcResultMatch) {
            bool sameFamily = false;
            FcChar8* value = nullptr;
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
                if (value && Lower(reinterpret_cast<const char*>(value)) == want) sameFamily = true;
            FcChar8* file = nullptr;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
                FcPatternGetInteger(match, FC_SLANT, 0, &slant);
                out.found = true;
                // The string belongs to the match pattern and is copied here, before
                // FcPatternDestroy frees it.
                out.file = reinterpret_cast<const char*>(file);
                out.index = index;
                // Emboldening is asked for only when the matched face is lighter than demibold; a
                // face that is already heavy would otherwise be thickened twice. The slant is
                // handled alike: an oblique face counts as italic.
                out.synthBold = bold && weight < FC_WEIGHT_DEMIBOLD;
                out.synthItalic = italic && slant == FC_SLANT_ROMAN;
            }
        }
        if (match) FcPatternDestroy(match);
        if (out.found) return true;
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

// Maps a name to an installed face by trying it whole and then taking style words off its end.
// "Tms Rmn Bold Italic" loses "Italic", then "Bold", setting both flags, and "tms rmn" is then
// found as an alias. A name that leads nowhere is stored too, so it is not searched for again at
// the next request.
FontCache::Resolved FontCache::ResolveLocked(const std::string& face, bool bold, bool italic) {
    // Built before the loop changes bold, italic and name, so that the result is stored under what
    // the caller asked for.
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
                // Leaves the loop even when no candidate is installed. The result is then not
                // found, which makes Find use the alias's substitute.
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
                // The last word is not a style word, so it belongs to the family name and nothing
                // more may be taken off.
                break;
            }
            name = name.substr(0, space);
        }
    }
    resolved_[key] = r;
    return r;
}

// The key is made of the file and not of the face name, so "Helv" and "Helvetica" at one size
// share a font. It is set even when null is returned; Find then stores an empty key instead.
std::shared_ptr<Font> FontCache::OpenLocked(const Resolved& resolved, const FontSize& size, std::string& key) {
    key = resolved.file + "#" + std::to_string(resolved.index) + "|" + SizeKey(size) +
          (resolved.synthBold ? "|B" : "|-") + (resolved.synthItalic ? "I" : "-");
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastUse = useClock_;
        return it->second.font;
    }
    if (!library_) return nullptr;
    std::shared_ptr<Font> font = Font::Open(library_, &libraryLock_, resolved.file, resolved.index, size,
                                            resolved.synthBold, resolved.synthItalic);
    if (font) fonts_[key] = {font, useClock_};
    return font;
}

// The total is summed afresh on each call, because fonts grow as glyphs are rendered.
void FontCache::TrimLocked(const Font* keep) {
    size_t total = 0;
    for (const auto& [key, cached] : fonts_) total += cached.font->Bytes();
    while (total > kCacheBytes) {
        auto oldest = fonts_.end();
        for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
            // A font someone holds stays open whatever the cache does, so
            // closing it here would only open it twice.
            if (it->second.font.get() == keep || it->second.font.use_count() > 1) continue;
            if (oldest == fonts_.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        // Every font left is in use, so the cache stays over budget until a later call finds some
        // released.
        if (oldest == fonts_.end()) break;
        // Subtracting at most total keeps the unsigned value from wrapping to a huge number, which
        // would go on closing fonts.
        total -= std::min(total, oldest->second.font->Bytes());
        fonts_.erase(oldest);
    }
    // The answers name fonts by key; one whose font went is found again.
    // Names that are asked for once each must not pile up either.
    if (byRequest_.size() > kMaxAnswers) byRequest_.clear();
    if (resolved_.size() > kMaxAnswers) resolved_.clear();
}

FontMatch FontCache::Find(const FontRequest& request) {
    FontRequest req = request;
    req.size = ClampSize(req.size);
    const std::string key =
        Lower(Tidy(req.face)) + (req.bold ? "|b" : "|-") + (req.italic ? "i" : "-") + "|" + SizeKey(req.size);
    std::lock_guard<std::mutex> lock(mutex_);
    ++useClock_;
    FontMatch match;
    // A stored answer has three outcomes: its font is still open and is returned, its key is empty
    // and the earlier failure is repeated, or its font has been closed and the search below runs
    // again.
    if (auto it = byRequest_.find(key); it != byRequest_.end()) {
        if (auto font = fonts_.find(it->second.fontKey); font != fonts_.end()) {
            font->second.lastUse = useClock_;
            match = {font->second.font, it->second.exact};
        } else if (it->second.fontKey.empty()) {
            return match;  // nothing could be opened for it
        }
    }
    if (!match.font) {
        std::string fontKey;
        const Resolved r = ResolveLocked(req.face, req.bold, req.italic);
        if (r.found) match.font = OpenLocked(r, req.size, fontKey);
        // An alias counts as exact: "Helv" opened as Nimbus Sans is a match, whereas an unknown
        // name shown in DejaVu Sans is not.
        match.exact = match.font != nullptr;
        if (!match.font) {
            const Alias* alias = FindAlias(Lower(Tidy(req.face)));
            const std::string substitute = alias ? alias->substitute : kDefaultFamily;
            Resolved s = ResolveLocked(substitute, req.bold, req.italic);
            // The substitute may itself be missing, for example DejaVu Sans Mono; the default face
            // is the last resort.
            if (!s.found) s = ResolveLocked("", req.bold, req.italic);
            if (s.found) match.font = OpenLocked(s, req.size, fontKey);
            // The default face is what an empty name asks for.
            match.exact = match.font != nullptr && Tidy(req.face).empty();
        }
        byRequest_[key] = {match.font ? fontKey : std::string(), match.exact};
    }
    TrimLocked(match.font.get());
    return match;
}

std::shared_ptr<Font> FontCache::DefaultFont() {
    FontRequest req;
    req.size.emPixels = kDefaultEmPixels;
    return Find(req).font;
}

size_t FontCache::CachedBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t total = 0;
    for (const auto& [key, cached] : fonts_) total += cached.font->Bytes();
    return total;
}

size_t FontCache::CachedFonts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fonts_.size();
}

// Goes through Find, so it opens the font at the default size and leaves it in the cache. A
// substituted face gives "".
std::string FontCache::ResolveFamily(const std::string& face) {
    FontRequest req;
    req.face = face;
    req.size.emPixels = kDefaultEmPixels;
    FontMatch m = Find(req);
    return m.exact && m.font ? m.font->Family() : std::string();
}

}  // namespace gpi
