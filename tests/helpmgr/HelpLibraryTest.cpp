// The help library reader: what a library source gives, and how a faulty
// one is refused with the line named.
#include <gtest/gtest.h>

#include "helpmgr/HelpLibrary.h"

using helpmgr::HelpLibrary;
using helpmgr::Panel;

namespace {

// The text of a paragraph, links shown as {panel:text}.
std::string Flat(const helpmgr::Paragraph& p) {
    std::string out = p.bullet ? "* " : "";
    for (const auto& s : p.spans) {
        // A negative link marks plain text; otherwise it is the id of the target panel. For
        // example, a link to panel 7 with the text "the second" becomes {7:the second}.
        if (s.link < 0) {
            out += s.text;
        } else {
            out += '{';
            out += std::to_string(s.link);
            out += ':';
            out += s.text;
            out += '}';
        }
    }
    return out;
}

}  // namespace

// One source exercises the rules together. Adjacent lines join with a single space, and a blank
// line or a new "- " item starts another paragraph. A leading ".." stands for one literal dot, so
// "..dotted" continues the item before it and is not taken for a directive.
TEST(HelpLibrary, ReadsPanelsParagraphsLinksAndTheIndex) {
    HelpLibrary lib;
    std::string error;
    ASSERT_TRUE(
        lib.Parse("# a comment\n"
                  ".title Test Help\n"
                  ".panel 5 First\n"
                  ".index beta\n"
                  ".index Alpha\n"
                  "One line\n"
                  "  joined to the next.\n"
                  "\n"
                  "See [[7|the second]], or [[7]].\n"
                  "- an item\n"
                  "continued\n"
                  "- another\n"
                  "..dotted\n"
                  ".panel 7 Second\r\n"
                  ".usinghelp\n"
                  ".index alpha\n"
                  "Text of seven.\n",
                  &error))
        << error;
    EXPECT_EQ(lib.Title(), "Test Help");
    ASSERT_EQ(lib.Panels().size(), 2u);
    const Panel* first = lib.FindPanel(5);
    // Asserted, because the pointer is used right after. FindPanel gives null for an id that the
    // library does not define, as the check with 6 shows.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title, "First");
    std::vector<std::string> paragraphs;
    for (const auto& p : first->paragraphs) paragraphs.push_back(Flat(p));
    EXPECT_EQ(paragraphs,
              (std::vector<std::string>{"One line joined to the next.", "See {7:the second}, or {7:Second}.",
                                        "* an item continued", "* another .dotted"}));
    EXPECT_EQ(lib.FindPanel(7)->title, "Second") << "a CR before the line feed is not part of the title";
    // Compares pointers: the using-help panel is the library's own panel 7 and not a copy of it.
    EXPECT_EQ(lib.UsingHelpPanel(), lib.FindPanel(7));
    EXPECT_EQ(lib.FindPanel(6), nullptr);

    // Sorted without regard to case; equal texts keep the library's order.
    std::vector<std::pair<std::string, USHORT>> index;
    // Copied into pairs so that text and panel are compared together, which the order of the two
    // spellings of alpha depends on.
    for (const auto& e : lib.Index()) index.emplace_back(e.text, e.panel);
    EXPECT_EQ(index, (std::vector<std::pair<std::string, USHORT>>{{"Alpha", 5}, {"alpha", 7}, {"beta", 5}}));
}

struct Faulty {
    const char* name;
    const char* source;
    // Only the beginning is given, so the rest of a message can be reworded without touching these
    // cases.
    const char* error;  // the start of the message
};

class HelpLibraryFault : public ::testing::TestWithParam<Faulty> {};

// Refusal is all or nothing: panels that were read before the faulty line must not remain in the
// library.
TEST_P(HelpLibraryFault, IsRefusedWithTheLineNamed) {
    HelpLibrary lib;
    std::string error;
    EXPECT_FALSE(lib.Parse(GetParam().source, &error));
    // rfind with position 0 can match only at the start, so the result is 0 exactly when the
    // message begins with the expected text.
    EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
    EXPECT_TRUE(lib.Panels().empty()) << "a refused library holds nothing";
    EXPECT_TRUE(lib.Index().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpLibraryFault,
    ::testing::Values(Faulty{"Empty", "", "no panels"},
                      Faulty{"TextFirst", "hello\n.panel 1 A\n", "line 1: text before"},
                      Faulty{"Duplicate", ".panel 1 A\nx\n.panel 1 B\n", "line 3: panel 1 is defined twice"},
                      Faulty{"IdZero", ".panel 0 Zero\n", "line 1: .panel needs an id"},
                      Faulty{"IdTooLarge", ".panel 65536 Big\n", "line 1: .panel needs an id"},
                      Faulty{"NoTitle", ".panel 3\n", "line 1: panel 3 has no title"},
                      Faulty{"DanglingLink", ".panel 1 A\n\nsee [[2|B]]\n", "line 3: a link to panel 2, which"},
                      Faulty{"BadLinkId", ".panel 1 A\nsee [[x|B]]\n", "line 2: a link to \"x\""},
                      Faulty{"UnclosedLink", ".panel 1 A\nsee [[1|B\n", "line 2: a link without"},
                      Faulty{"UnknownDirective", ".panel 1 A\n.pannel 2 B\n", "line 2: unknown directive .pannel"},
                      Faulty{"IndexFirst", ".index x\n.panel 1 A\n", "line 1: .index before"},
                      Faulty{"TwoUsingHelp", ".panel 1 A\n.usinghelp\n.panel 2 B\n.usinghelp\n", "line 4: a second"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpLibrary, LoadTellsAMissingFileFromAFaultyOne) {
    HelpLibrary lib;
    std::string error;
    // Starts as false, so the check below proves that Load set it. The flag lets a caller tell a
    // file that could not be read from one whose contents were refused.
    bool unreadable = false;
    EXPECT_FALSE(lib.Load("/nonexistent/help.hlp", &error, &unreadable));
    EXPECT_TRUE(unreadable);
}

// Libraries whose reading a fuzz target once got wrong, each as the
// library's paragraphs of panel 1 (links as {panel:text}).
struct Edge {
    const char* name;
    const char* source;
    // In the form that Flat gives, so a real list item starts with "* " while a dash that is mere
    // text stays "-".
    std::vector<std::string> paragraphs;
};

class HelpLibraryEdge : public ::testing::TestWithParam<Edge> {};

// The source has to be accepted first, and each one defines panel 1, the only panel whose
// paragraphs are compared.
TEST_P(HelpLibraryEdge, ReadsAsItsRulesSay) {
    HelpLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.Parse(GetParam().source, &error)) << error;
    const Panel* panel = lib.FindPanel(1);
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> paragraphs;
    for (const auto& p : panel->paragraphs) paragraphs.push_back(Flat(p));
    EXPECT_EQ(paragraphs, GetParam().paragraphs);
}

// In the first two cases the tabs around the dashes vanish and the lines join as ordinary text,
// giving "- - continued" for two lone dashes. In the last, [[2]] stands before panel 2 is defined,
// so its text can be filled in only after the later title is known, and the "]]" inside that title
// must not end the link.
INSTANTIATE_TEST_SUITE_P(Cases, HelpLibraryEdge,
                         ::testing::Values(
                             // A "-" alone on a line starts no list item; the next line continues it.
                             Edge{"LoneDashContinued", ".panel 1 P\n\t-\t\ncontinued [[1]]\n", {"- continued {1:P}"}},
                             Edge{"TwoLoneDashesContinued", ".panel 1 P\n\t-\n\t-\t\ncontinued\n", {"- - continued"}},
                             // A title may hold what would be a link's end; [[id]] shows it as it is.
                             Edge{"TitleHoldingALinksEnd",
                                  ".panel 1 First\n- item [[2]] a\n.panel 2 Stem ]] b\n",
                                  {"* item {2:Stem ]] b} a"}}),
                         [](const auto& info) { return std::string(info.param.name); });
