// Line breaking of help panels, measured at 10 pixels a character so that
// every position can be worked out by hand.
#include <gtest/gtest.h>

#include "helpmgr/PanelLayout.h"

using namespace helpmgr;

namespace {

LayoutMetrics Metrics(LONG width) {
    LayoutMetrics m;
    m.width = width;
    m.lineHeight = 20;
    m.margin = 10;
    m.top = 5;
    m.indent = 30;
    m.measure = [](const std::string& s) { return static_cast<LONG>(s.size()) * 10; };
    return m;
}

Panel Make(std::vector<Paragraph> paragraphs) { return Panel{1, "T", std::move(paragraphs)}; }

std::vector<std::string> LineTexts(const PanelLayout& l) {
    std::vector<std::string> out;
    for (const auto& line : l.Lines()) {
        std::string s;
        for (const auto& r : line.runs) s += (r.link >= 0 ? "[" + r.text + "]" : r.text) + "|";
        out.push_back(s);
    }
    return out;
}

}  // namespace

TEST(PanelLayout, BreaksAtBlanksAndKeepsALinkWithItsPunctuation) {
    // 10 + 120 + 10: twelve characters a line.
    Panel p = Make({Paragraph{false, {{"see the ", -1}, {"open file", 11}, {". then more", -1}}}});
    PanelLayout l;
    l.Build(p, Metrics(140));
    // "see the open" would fit, but "file." may not be parted from its link.
    EXPECT_EQ(LineTexts(l), (std::vector<std::string>{"see the |[open]|", "[file]|. then|", "more|"}));
    ASSERT_EQ(l.Links().size(), 1u);
    const LayoutLink& link = l.Links()[0];
    EXPECT_EQ(link.panel, 11);
    // The blank before a link stays with the text before it; a link parted
    // by a line break has a box on each line.
    ASSERT_EQ(link.boxes.size(), 2u);
    EXPECT_EQ(link.boxes[0].xLeft, 10 + 80);
    EXPECT_EQ(link.boxes[0].xRight, 10 + 80 + 40);
    EXPECT_EQ(link.boxes[0].yBottom, 5);
    EXPECT_EQ(link.boxes[1].xLeft, 10);
    EXPECT_EQ(link.boxes[1].xRight, 50);
    EXPECT_EQ(link.boxes[1].yBottom, 25);
    EXPECT_EQ(l.LinkAt(95, 10), 0);
    EXPECT_EQ(l.LinkAt(85, 10), -1) << "the blank before the link";
    EXPECT_EQ(l.LinkAt(15, 30), 0);
    EXPECT_EQ(l.LinkAt(55, 30), -1) << "the full stop after it";
    EXPECT_EQ(l.Height(), 5 + 3 * 20 + 5);
}

TEST(PanelLayout, ListItemsAreIndentedAndParagraphsSpaced) {
    Panel p = Make({Paragraph{false, {{"intro", -1}}}, Paragraph{true, {{"aaaa bbbb cccc", -1}}},
                    Paragraph{false, {{"", -1}}}, Paragraph{true, {{"[x]", 2}}}});
    PanelLayout l;
    l.Build(p, Metrics(140));  // an item has 140 - 30 - 20 = 90: nine characters
    ASSERT_EQ(l.Lines().size(), 4u);
    EXPECT_EQ(LineTexts(l), (std::vector<std::string>{"intro|", "aaaa bbbb|", "cccc|", "[[x]]|"}));
    EXPECT_EQ(l.Lines()[0].top, 5);
    EXPECT_EQ(l.Lines()[1].top, 5 + 20 + 10) << "half a line between paragraphs";
    EXPECT_EQ(l.Lines()[2].top, 5 + 20 + 10 + 20) << "no gap inside a paragraph";
    EXPECT_EQ(l.Lines()[3].top, 5 + 20 + 10 + 40 + 5)
        << "an empty paragraph takes no room; items of a list stand closer";
    EXPECT_EQ(l.Lines()[1].bulletX, 14);
    EXPECT_EQ(l.Lines()[2].bulletX, -1) << "one bullet an item";
    EXPECT_EQ(l.Lines()[1].runs[0].x, 40);
    EXPECT_EQ(l.Lines()[2].runs[0].x, 40);
}

TEST(PanelLayout, AWordWiderThanTheLineStandsAlone) {
    Panel p = Make({Paragraph{false, {{"a abcdefghijklmnop b", -1}}}});
    PanelLayout l;
    l.Build(p, Metrics(100));
    EXPECT_EQ(LineTexts(l), (std::vector<std::string>{"a|", "abcdefghijklmnop|", "b|"}));
}

TEST(PanelLayout, TheBlankAfterALinkBelongsToNeitherTheLinkNorTheTextAfterIt) {
    // An input of the help fuzz target: the link's underline ends with its
    // last character, and the text after it starts one blank later.
    Panel p = Make({Paragraph{false, {{"see ", -1}, {"this", 4}, {" then", -1}}}});
    PanelLayout l;
    l.Build(p, Metrics(400));
    EXPECT_EQ(LineTexts(l), (std::vector<std::string>{"see |[this]|then|"}));
    ASSERT_EQ(l.Links().size(), 1u);
    ASSERT_EQ(l.Links()[0].boxes.size(), 1u);
    EXPECT_EQ(l.Links()[0].boxes[0].xRight, 10 + 80);
    EXPECT_EQ(l.Lines()[0].runs[2].x, 10 + 90);
    EXPECT_EQ(l.LinkAt(85, 10), 0);
    EXPECT_EQ(l.LinkAt(95, 10), -1) << "the blank after the link";
}
