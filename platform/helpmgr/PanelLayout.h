// Breaks a panel's paragraphs into lines of a given width: where each run
// of text stands, and the boxes of every link, so that painting, clicking
// and moving between links all agree. Measuring is the caller's (a font),
// so a test can lay out with a fixed width per character.
//
// Content coordinates: x from the left edge, y downwards from the top of
// the text (top = 0); a line occupies [top, top + lineHeight).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "api/base.h"
#include "helpmgr/HelpLibrary.h"

namespace helpmgr {

struct LayoutRun {
    LONG x = 0;        // left edge
    LONG width = 0;    // advance of the text
    std::string text;  // UTF-8
    LONG link = -1;    // index into PanelLayout::links, or -1
};

struct LayoutLine {
    LONG top = 0;                 // content y of the line's top
    LONG bulletX = -1;            // where a list item's bullet stands, or -1
    std::vector<LayoutRun> runs;  // left to right
};

struct LayoutLink {
    USHORT panel = 0;          // where it leads
    std::vector<RECTL> boxes;  // one a line it covers: xLeft, yBottom = top, xRight, yTop = top + lineHeight
};

struct LayoutMetrics {
    LONG width = 0;                                   // the width to fill
    LONG lineHeight = 16;                             // pixels a line
    LONG margin = 12;                                 // left and right
    LONG top = 8;                                     // above the first paragraph
    LONG indent = 18;                                 // a list item's text
    std::function<LONG(const std::string&)> measure;  // advance of UTF-8 text
};

class PanelLayout {
public:
    void Build(const Panel& panel, const LayoutMetrics& metrics);
    const std::vector<LayoutLine>& Lines() const { return lines_; }
    const std::vector<LayoutLink>& Links() const { return links_; }
    // Content height, margins included.
    LONG Height() const { return height_; }
    // The link at a content point, or -1.
    LONG LinkAt(LONG x, LONG y) const;

private:
    std::vector<LayoutLine> lines_;  // in reading order
    std::vector<LayoutLink> links_;  // in reading order
    LONG height_ = 0;                // content height
};

}  // namespace helpmgr
