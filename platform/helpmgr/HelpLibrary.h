// A help library: panels by resource id, each a title and paragraphs of
// text with links to other panels, and an index.
//
// The source is UTF-8 text, read line by line:
//   # ...                  a comment
//   .title <text>          the library's title
//   .panel <id> <title>    starts panel <id> (1 to 65535)
//   .usinghelp             the current panel is the help on using help
//   .index <text>          an index entry that opens the current panel
//   - <text>               starts a list item (drawn with a bullet)
//   <text>                 continues the paragraph or list item; a blank
//                          line ends it
// Inside text, [[<id>|<text>]] is a link to panel <id> reading <text>, and
// [[<id>]] one that reads the panel's title. A line that starts with ".."
// is text starting with one dot. Parsing is strict: a duplicate panel, a
// link to a panel the library lacks, text outside a panel or an unknown
// directive makes the library invalid, with the line named.
#pragma once

#include <string>
#include <vector>

#include "api/base.h"

namespace helpmgr {

// A piece of a paragraph: plain text, or the text of one link.
struct TextSpan {
    std::string text;  // UTF-8; single blanks, no line breaks
    LONG link = -1;    // the panel it leads to, or -1 for plain text
};

struct Paragraph {
    bool bullet = false;          // a list item
    std::vector<TextSpan> spans;  // in reading order
};

struct Panel {
    USHORT id = 0;                      // its resource id
    std::string title;                  // shown above the text
    std::vector<Paragraph> paragraphs;  // the text
};

struct IndexEntry {
    std::string text;  // as listed
    USHORT panel = 0;  // what it opens
};

class HelpLibrary {
public:
    // Replaces the content with the parsed source. On failure the library
    // is empty and error names the line and the fault.
    bool Parse(const std::string& source, std::string* error);
    // Reads and parses a file; an unreadable file sets *unreadable.
    bool Load(const std::string& path, std::string* error, bool* unreadable);

    const Panel* FindPanel(USHORT id) const;
    // The panel marked .usinghelp, or null.
    const Panel* UsingHelpPanel() const;
    // Sorted without regard to case; entries with the same text keep the
    // library's order.
    const std::vector<IndexEntry>& Index() const { return index_; }
    // In the library's order.
    const std::vector<Panel>& Panels() const { return panels_; }
    const std::string& Title() const { return title_; }

private:
    std::string title_;              // .title
    std::vector<Panel> panels_;      // in the library's order
    std::vector<IndexEntry> index_;  // sorted
    LONG usingHelp_ = -1;            // position in panels_ of the .usinghelp panel
};

}  // namespace helpmgr
