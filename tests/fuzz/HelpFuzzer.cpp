// The help library reader and the panel layout. Any source: when it reads,
// every link leads to a panel of the library, the index is sorted and
// leads to panels, and the library written out again as source reads back
// the same. Every panel laid out at any width: the words come out in
// order, the lines go down one line height at a time, a line holding more
// than one word fits the width, the runs stand side by side, and every
// link box is found by LinkAt.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "helpmgr/HelpLibrary.h"
#include "helpmgr/PanelLayout.h"

using namespace helpmgr;

namespace {

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The library as source text, one line a paragraph.
std::string Write(const HelpLibrary& library) {
    std::string out;
    if (!library.Title().empty()) out += ".title " + library.Title() + "\n";
    for (const Panel& panel : library.Panels()) {
        out += ".panel " + std::to_string(panel.id) + " " + panel.title + "\n";
        if (&panel == library.UsingHelpPanel()) out += ".usinghelp\n";
        // An .index line goes under the panel it leads to and names none itself, so entries come
        // out grouped by panel and not in index order. IndexSet makes up for that when the two
        // libraries are compared.
        for (const IndexEntry& e : library.Index())
            if (e.panel == panel.id) out += ".index " + e.text + "\n";
        for (const Paragraph& p : panel.paragraphs) {
            std::string line;
            // Plain text has a negative link. With panel 7 titled "Keys", a link showing "Keys"
            // becomes [[7]] and one showing "the keys" becomes [[7|the keys]]. FindPanel's result
            // is used unchecked, so CheckLibrary must have passed first.
            for (const TextSpan& s : p.spans)
                if (s.link < 0)
                    line += s.text;
                else if (s.text == library.FindPanel(static_cast<USHORT>(s.link))->title)
                    line += "[[" + std::to_string(s.link) + "]]";  // a title may hold "]]"
                else
                    line += "[[" + std::to_string(s.link) + "|" + s.text + "]]";
            if (line.empty()) continue;
            if (p.bullet)
                out += "- " + line + "\n";
            else {
                // "- " that starts no list item came from a "-" alone on a
                // line, continued by the next: written the same way.
                size_t at = 0;
                // The line "- - a" comes out as "-", "-" and "a" on three lines. Asking for more
                // than two characters leaves at least one behind the last "- ", so line[at] below
                // is inside the text.
                while (line.size() - at > 2 && line[at] == '-' && line[at + 1] == ' ') {
                    out += "-\n";
                    at += 2;
                }
                // A text line that begins with a dot gets a second one, so ".index" is written
                // "..index" and is not taken for a command. List items need none, as "- " stands
                // in front.
                out += (line[at] == '.' ? "." : "") + line.substr(at) + "\n";
            }
            out += "\n";
        }
    }
    return out;
}

// Sorted by text and then panel, with duplicates kept, so a lost or doubled entry shows. The
// library's own order can't be compared directly: entries that differ only in case, such as "Copy"
// and "copy", may stand in either order.
std::vector<std::pair<std::string, USHORT>> IndexSet(const HelpLibrary& library) {
    std::vector<std::pair<std::string, USHORT>> out;
    for (const IndexEntry& e : library.Index()) out.emplace_back(e.text, e.panel);
    std::sort(out.begin(), out.end());
    return out;
}

// Spans are compared one by one, not as joined text: "ab" in one span differs from "a" and "b" in
// two, because a link has to begin and end at the same character after reading back.
bool SameParagraphs(const Panel& a, const Panel& b) {
    if (a.paragraphs.size() != b.paragraphs.size()) return false;
    for (size_t i = 0; i < a.paragraphs.size(); ++i) {
        const Paragraph& x = a.paragraphs[i];
        const Paragraph& y = b.paragraphs[i];
        if (x.bullet != y.bullet || x.spans.size() != y.spans.size()) return false;
        for (size_t k = 0; k < x.spans.size(); ++k)
            if (x.spans[k].text != y.spans[k].text || x.spans[k].link != y.spans[k].link) return false;
    }
    return true;
}

void CheckLibrary(const HelpLibrary& library) {
    CHECK(!library.Panels().empty(), "a library without panels read");
    std::set<USHORT> ids;
    for (const Panel& p : library.Panels()) {
        // insert reports in second whether the id was new. Zero has to stay free as an id, since
        // the entry point uses it for "none" when it compares the help on using help.
        CHECK(p.id >= 1 && ids.insert(p.id).second, "panel %u twice or 0", p.id);
        CHECK(library.FindPanel(p.id) == &p, "FindPanel(%u)", p.id);
        CHECK(!p.title.empty(), "panel %u without a title", p.id);
    }
    for (const Panel& p : library.Panels())
        for (const Paragraph& para : p.paragraphs)
            for (const TextSpan& s : para.spans) {
                CHECK(s.text.find('\n') == std::string::npos, "a line break inside a span");
                CHECK(s.link < 0 || library.FindPanel(static_cast<USHORT>(s.link)), "a link to %ld, which is missing",
                      static_cast<long>(s.link));
            }
    const std::vector<IndexEntry>& index = library.Index();
    for (size_t i = 0; i < index.size(); ++i) {
        CHECK(library.FindPanel(index[i].panel), "an index entry to a missing panel");
        CHECK(i == 0 || !(Lower(index[i].text) < Lower(index[i - 1].text)), "the index is not sorted");
    }
}

void CheckLayout(const Panel& panel, FuzzedDataProvider& in) {
    LayoutMetrics m;
    m.width = in.ConsumeIntegralInRange<LONG>(0, 900);
    m.lineHeight = in.ConsumeIntegralInRange<LONG>(1, 40);
    m.margin = in.ConsumeIntegralInRange<LONG>(0, 30);
    m.top = in.ConsumeIntegralInRange<LONG>(0, 20);
    m.indent = in.ConsumeIntegralInRange<LONG>(0, 40);
    const LONG perByte = in.ConsumeIntegralInRange<LONG>(1, 12);
    // Every byte has the same width, so the widths of the runs add up to the width of the joined
    // text, which the line width check below needs. With 8 per byte, "help" measures 32.
    m.measure = [perByte](const std::string& s) { return static_cast<LONG>(s.size()) * perByte; };
    PanelLayout layout;
    layout.Build(panel, m);

    std::string words, laid;
    for (const Paragraph& p : panel.paragraphs)
        for (const TextSpan& s : p.spans)
            for (char c : s.text)
                if (c != ' ' && c != '\t') words += c;
    // -1 stands for no line yet: m.top is at least 0, so the first line can pass the order test
    // and skips the step test.
    LONG lastTop = -1;
    for (const LayoutLine& line : layout.Lines()) {
        CHECK(line.top >= m.top && line.top > lastTop, "line tops %ld after %ld", static_cast<long>(line.top),
              static_cast<long>(lastTop));
        // One line height on within a paragraph; a quarter more between
        // the items of a list, half a line more between paragraphs.
        const LONG step = line.top - lastTop;
        // With a line height of 10 the steps may be 10, 12 or 15, the division dropping the
        // remainder.
        CHECK(lastTop < 0 || step == m.lineHeight || step == m.lineHeight + m.lineHeight / 4 ||
                  step == m.lineHeight + m.lineHeight / 2,
              "line %ld below the one before, line height %ld", static_cast<long>(step),
              static_cast<long>(m.lineHeight));
        lastTop = line.top;
        CHECK(!line.runs.empty(), "an empty line");
        std::string text;
        LONG x = line.runs.front().x;
        // A list item's lines all stand at the indent; only its first has the bullet.
        const LONG startX = x == m.margin + m.indent ? x : m.margin;
        CHECK(x == startX && (line.bulletX < 0 || x == m.margin + m.indent), "a line starts at %ld",
              static_cast<long>(x));
        bool afterLink = false;
        for (const LayoutRun& r : line.runs) {
            // The blank after a link is no part of it: an underline ends
            // with the link's last character.
            CHECK(r.x == x || (afterLink && r.x == x + m.measure(" ")), "runs not side by side");
            x = r.x;
            afterLink = r.link >= 0;
            CHECK(r.width == m.measure(r.text), "a run's width");
            // The cast keeps the comparison signed. A run outside a link has a negative index,
            // which against an unsigned size would turn into a huge number and fail.
            CHECK(r.link < static_cast<LONG>(layout.Links().size()), "a run's link");
            x += r.width;
            text += r.text;
        }
        const bool severalWords = text.find(' ') != std::string::npos;
        // With width 100, margin 10 and a start at 10 the room is 80. A single word may be wider,
        // since it has no blank to break at, and nothing is asked when the room is negative.
        CHECK(!severalWords || m.measure(text) <= m.width - startX - m.margin || m.width - startX - m.margin < 0,
              "a line of several words is wider than the width: \"%s\"", text.c_str());
        for (char c : text)
            if (c != ' ' && c != '\t') laid += c;
    }
    CHECK(laid == words, "the words do not come out in order");
    // The top distance is repeated under the last line. With top 5, line height 10 and lines at 5
    // and 15, bottom is 25 and the height 30; without lines the height is twice the top.
    const LONG bottom = layout.Lines().empty() ? m.top : layout.Lines().back().top + m.lineHeight;
    CHECK(layout.Height() == bottom + m.top, "height %ld, lines end at %ld", static_cast<long>(layout.Height()),
          static_cast<long>(bottom));
    for (size_t i = 0; i < layout.Links().size(); ++i)
        for (const RECTL& box : layout.Links()[i].boxes) {
            if (box.xRight <= box.xLeft) continue;
            // A PM rectangle includes its left and bottom edges but not its right and top ones, so
            // this corner is a point inside the box. An index lower than i is accepted too, for a
            // point that an earlier link also covers.
            const LONG found = layout.LinkAt(box.xLeft, box.yBottom);
            CHECK(found >= 0 && (found == static_cast<LONG>(i) || found < static_cast<LONG>(i)),
                  "LinkAt misses link %zu", i);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
    FuzzedDataProvider in(input, inputSize);
    // The source takes at most 16384 bytes, and CheckLayout draws its metrics from what is left;
    // once that runs out, each range gives its lowest value.
    const std::string source = in.ConsumeRandomLengthString(16384);
    HelpLibrary library;
    std::string error;
    if (!library.Parse(source, &error)) {
        CHECK(library.Panels().empty() && library.Index().empty() && library.Title().empty(),
              "a failed read keeps content");
        CHECK(!error.empty(), "a failed read without its reason");
        return 0;
    }
    CheckLibrary(library);

    const std::string written = Write(library);
    HelpLibrary back;
    CHECK(back.Parse(written, &error), "the library written out does not read: %s\n%s", error.c_str(), written.c_str());
    CHECK(back.Title() == library.Title(), "title");
    CHECK(back.Panels().size() == library.Panels().size(), "panels");
    for (size_t i = 0; i < library.Panels().size(); ++i) {
        const Panel& a = library.Panels()[i];
        const Panel& b = back.Panels()[i];
        CHECK(a.id == b.id && a.title == b.title, "panel %zu", i);
        if (!SameParagraphs(a, b)) {
            // Both versions are printed before the abort, as the message of CHECK carries only the
            // id. Bytes outside 0x20 to 0x7E appear as hex, so control characters show.
            for (const Panel* panel : {&a, &b}) {
                std::fprintf(stderr, "panel %u as %s:\n", panel->id, panel == &a ? "read" : "read back");
                for (const Paragraph& para : panel->paragraphs) {
                    std::fprintf(stderr, "  paragraph%s:", para.bullet ? " (item)" : "");
                    for (const TextSpan& span : para.spans) {
                        std::fprintf(stderr, " [%ld \"", static_cast<long>(span.link));
                        for (unsigned char c : span.text)
                            std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02x", c);
                        std::fprintf(stderr, "\"]");
                    }
                    std::fprintf(stderr, "\n");
                }
            }
            CHECK(false, "panel %u reads back otherwise", a.id);
        }
    }
    CHECK((library.UsingHelpPanel() ? library.UsingHelpPanel()->id : 0) ==
              (back.UsingHelpPanel() ? back.UsingHelpPanel()->id : 0),
          "the help on using help");
    CHECK(IndexSet(library) == IndexSet(back), "the index");

    // Each panel draws metrics of its own from the rest of the input; the limit of four bounds the
    // work for a source with many panels.
    for (size_t i = 0; i < library.Panels().size() && i < 4; ++i) CheckLayout(library.Panels()[i], in);
    return 0;
}
