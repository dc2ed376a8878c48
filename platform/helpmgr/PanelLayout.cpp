// Line breaking: a paragraph breaks only at blanks, so a word that carries
// a link and punctuation after it ("[[11|Open File]].") stays together. A
// run is the longest stretch of a line with one link (or none); the blank
// before a link belongs to the text before it, so an underline never
// starts with a blank.
#include "helpmgr/PanelLayout.h"

namespace helpmgr {

namespace {

struct Piece {
    std::string text;  // no blanks
    LONG link;         // layout link index, or -1
    bool blankBefore;  // a blank separates it from the piece before
};

// Splits a paragraph at blanks; links are numbered from nextLink on.
std::vector<Piece> Pieces(const Paragraph& p, LONG nextLink) {
    std::vector<Piece> out;
    bool blank = false;
    for (const TextSpan& span : p.spans) {
        LONG link = span.link >= 0 ? nextLink++ : -1;
        size_t i = 0;
        while (i < span.text.size()) {
            if (span.text[i] == ' ' || span.text[i] == '\t') {
                blank = true;
                ++i;
                continue;
            }
            size_t j = i;
            while (j < span.text.size() && span.text[j] != ' ' && span.text[j] != '\t') ++j;
            out.push_back(Piece{span.text.substr(i, j - i), link, blank && !out.empty()});
            blank = false;
            i = j;
        }
    }
    return out;
}

}  // namespace

void PanelLayout::Build(const Panel& panel, const LayoutMetrics& m) {
    lines_.clear();
    links_.clear();
    LONG top = m.top;
    bool first = true;
    bool lastWasItem = false;
    for (const Paragraph& para : panel.paragraphs) {
        LONG firstLink = static_cast<LONG>(links_.size());
        for (const TextSpan& s : para.spans)
            if (s.link >= 0) links_.push_back(LayoutLink{static_cast<USHORT>(s.link), {}});
        std::vector<Piece> pieces = Pieces(para, firstLink);
        if (pieces.empty()) continue;
        // Items of one list stand closer together than paragraphs.
        if (!first) top += (para.bullet && lastWasItem) ? m.lineHeight / 4 : m.lineHeight / 2;
        first = false;
        lastWasItem = para.bullet;

        LONG startX = m.margin + (para.bullet ? m.indent : 0);
        LONG avail = m.width - startX - m.margin;
        LayoutLine line;
        line.top = top;
        if (para.bullet) line.bulletX = m.margin + 4;
        std::string lineText;  // the line so far, for measuring positions

        auto flush = [&]() {
            for (LayoutRun& r : line.runs) r.width = m.measure(r.text);
            lines_.push_back(std::move(line));
            top += m.lineHeight;
            line = LayoutLine{};
            line.top = top;
            lineText.clear();
        };

        size_t i = 0;
        while (i < pieces.size()) {
            // A group: the pieces up to the next blank.
            size_t end = i + 1;
            std::string group = pieces[i].text;
            while (end < pieces.size() && !pieces[end].blankBefore) group += pieces[end++].text;
            if (!lineText.empty() && m.measure(lineText + " " + group) > avail) flush();
            for (size_t k = i; k < end; ++k) {
                const Piece& piece = pieces[k];
                bool blank = k == i && !lineText.empty();
                bool merge = !line.runs.empty() && line.runs.back().link == piece.link;
                if (blank) {
                    lineText += " ";
                    if (merge || (!line.runs.empty() && line.runs.back().link < 0)) line.runs.back().text += " ";
                }
                if (merge)
                    line.runs.back().text += piece.text;
                else
                    line.runs.push_back(LayoutRun{startX + m.measure(lineText), 0, piece.text, piece.link});
                lineText += piece.text;
            }
            i = end;
        }
        if (!line.runs.empty()) flush();
    }
    for (const LayoutLine& l : lines_)
        for (const LayoutRun& r : l.runs)
            if (r.link >= 0)
                links_[static_cast<size_t>(r.link)].boxes.push_back(
                    RECTL{r.x, l.top, r.x + r.width, l.top + m.lineHeight});
    height_ = top + m.top;
}

LONG PanelLayout::LinkAt(LONG x, LONG y) const {
    for (size_t i = 0; i < links_.size(); ++i)
        for (const RECTL& b : links_[i].boxes)
            if (x >= b.xLeft && x < b.xRight && y >= b.yBottom && y < b.yTop) return static_cast<LONG>(i);
    return -1;
}

}  // namespace helpmgr
