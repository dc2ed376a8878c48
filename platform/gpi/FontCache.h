// Finds the installed font for a face name and size, and keeps the fonts it
// has opened while they fit in its budget.
//
// Face names are those of the programs written for the layer: the legacy
// names ("Helvetica", "Helv", "Tms Rmn", "Times New Roman", "Courier",
// "System Proportional", "System Monospaced") are resolved through the
// layer's own alias table to families that are really installed; any other
// name is taken as a fontconfig family. A name may end in style words
// ("Tms Rmn Bold Italic"). Fontconfig always answers with some font, so
// the family it returns is compared with the one asked for, and a face that
// is not installed is reported as such and replaced by the default font.
//
// Sizes are clamped to what a screen can show: no em and no line height
// above kMaxFontPixels, whoever asks (a profile, a dialog, a program's
// FATTRS).
//
// The cache is bounded by bytes (the faces and their rendered glyphs): when
// it holds more than kCacheBytes, the fonts used least recently that nobody
// holds any more are closed, their glyphs with them. A font is handed out
// shared: whoever holds it (a presentation space's logical font) keeps it
// open, so a Font* is valid while its holder keeps it. A font held for
// long keeps its own glyphs within kGlyphBytes beyond its code page 850
// ones (gpi/Font.h).
//
// Threads: any thread may ask; the caches are guarded by one lock, which is
// not held while glyphs are drawn.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gpi/Font.h"

struct _FcConfig;

namespace gpi {

struct FontRequest {
    std::string face;     // as given, style words included; "" = the default face
    bool bold = false;    // FATTR_SEL_BOLD or a "Bold" in the name
    bool italic = false;  // FATTR_SEL_ITALIC or an "Italic" in the name
    FontSize size;        // em or line height in pixels
};

struct FontMatch {
    std::shared_ptr<Font> font;  // null only when no font at all can be opened
    bool exact = false;          // the face asked for was found (not substituted)
};

// The default size: 10 points at 96 dots per inch.
constexpr double kDefaultEmPixels = 10.0 * 96.0 / 72.0;
// What the cache keeps of fonts nobody holds, in bytes.
constexpr size_t kCacheBytes = size_t{64} << 20;
// How many answers (face names and requests) the cache remembers.
constexpr size_t kMaxAnswers = 4096;

class FontCache {
public:
    static FontCache& Instance();

    FontMatch Find(const FontRequest& request);
    // The default proportional font, DejaVu Sans 10 points.
    std::shared_ptr<Font> DefaultFont();

    // What the open fonts of the cache take now, in bytes, and how many
    // there are (for tests and benchmarks).
    size_t CachedBytes();
    size_t CachedFonts();

    // "12.Tms Rmn Bold Italic" as a request (size in points at 96 dpi);
    // "" or a name without a size gives the default face and size.
    static FontRequest ParseNameSize(const std::string& nameSize);

    // The installed family a face name resolves to, "" when none (style
    // words are taken off first).
    std::string ResolveFamily(const std::string& face);

private:
    FontCache();
    ~FontCache() = delete;

    struct Resolved {
        bool found = false;        // an installed face for the name
        std::string file;          // its font file
        int index = 0;             // the face in the file
        bool synthBold = false;    // the installed face is not bold, the request is
        bool synthItalic = false;  // the installed face is upright, the request is not
    };
    // Both run under mutex_.
    Resolved ResolveLocked(const std::string& face, bool bold, bool italic);
    bool MatchFamilyLocked(const std::string& family, bool bold, bool italic, Resolved& out);
    std::shared_ptr<Font> OpenLocked(const Resolved& resolved, const FontSize& size, std::string& key);
    // Closes the least recently used fonts nobody else holds until the
    // cache fits its budget; keep is never closed.
    void TrimLocked(const Font* keep);

    struct Cached {
        std::shared_ptr<Font> font;
        uint64_t lastUse = 0;  // useClock_ at the last request that found it
    };
    struct Answer {
        std::string fontKey;  // the entry of fonts_ it names; "" when there was none
        bool exact = false;   // FontMatch::exact
    };

    FT_Library library_ = nullptr;              // the one FreeType library of the process
    std::mutex libraryLock_;                    // FreeType's library state (opening and closing faces)
    std::mutex mutex_;                          // guards everything below and every fontconfig call
    _FcConfig* config_ = nullptr;               // fontconfig's configuration, loaded once
    std::map<std::string, Resolved> resolved_;  // (face, bold, italic) -> installed face
    std::map<std::string, Answer> byRequest_;   // (face, style, size) -> the font's key
    std::map<std::string, Cached> fonts_;       // (file, index, size, synthesis) -> font
    uint64_t useClock_ = 0;                     // counts requests, for least recent use
};

}  // namespace gpi
