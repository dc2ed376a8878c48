// The help library reader. The format is described in HelpLibrary.h and at
// the top of the program's own library.
#include "helpmgr/HelpLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace helpmgr {

namespace {

struct PendingLink {
    size_t panel;      // position in the panel list
    size_t paragraph;  // position in the panel's paragraphs
    size_t span;       // position in the paragraph's spans
    int line;          // source line, for the error
    bool needsTitle;   // [[id]]: the text is the target's title
};

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// A panel id: 1 to 65535, digits only.
bool ParseId(const std::string& s, USHORT* id) {
    if (s.empty() || s.size() > 5) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < 1 || v > 65535) return false;
    *id = static_cast<USHORT>(v);
    return true;
}

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Appends text to the paragraph, merging it with a plain span before it.
void AppendPlain(Paragraph& p, const std::string& text) {
    if (text.empty()) return;
    if (!p.spans.empty() && p.spans.back().link < 0)
        p.spans.back().text += text;
    else
        p.spans.push_back(TextSpan{text, -1});
}

// Reads a source line by line into a library's parts, one handler for each
// kind of line: comments and blanks, directives, list items and text. The
// first fault stops it; its message names the line.
class LibraryParser {
public:
    // What a parse yields; handed to the library only when whole.
    struct Result {
        std::string title;
        std::vector<Panel> panels;
        std::vector<IndexEntry> index;
        LONG usingHelp = -1;
    };

    bool Run(const std::string& source) {
        std::istringstream in(source);
        std::string line;
        while (ok_ && std::getline(in, line)) {
            ++lineNo_;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Line(Trim(line));
        }
        if (ok_) ResolveLinks();
        if (ok_ && result_.panels.empty()) {
            message_ = "no panels";
            ok_ = false;
        }
        if (ok_) {
            std::stable_sort(result_.index.begin(), result_.index.end(),
                             [](const IndexEntry& a, const IndexEntry& b) { return Lower(a.text) < Lower(b.text); });
        }
        return ok_;
    }

    Result& Parsed() { return result_; }
    const std::string& Message() const { return message_; }

private:
    void Fail(const std::string& what) {
        if (ok_) message_ = "line " + std::to_string(lineNo_) + ": " + what;
        ok_ = false;
    }

    const Panel* FindPanel(LONG id) const {
        for (const Panel& p : result_.panels)
            if (p.id == id) return &p;
        return nullptr;
    }

    // One trimmed line.
    void Line(std::string t) {
        if (t.empty()) {
            open_ = nullptr;  // a blank line ends the paragraph
            return;
        }
        if (t[0] == '#') return;
        if (t[0] == '.' && (t.size() < 2 || t[1] != '.')) {
            open_ = nullptr;
            Directive(t);
            return;
        }
        if (t[0] == '.') t.erase(0, 1);  // ".." stands for a text line's leading dot
        if (t.size() >= 2 && t[0] == '-' && (t[1] == ' ' || t[1] == '\t'))
            Text(Trim(t.substr(2)), true);
        else
            Text(t, false);
    }

    void Directive(const std::string& t) {
        size_t sp = t.find_first_of(" \t");
        std::string word = t.substr(0, sp);
        std::string rest = sp == std::string::npos ? std::string() : Trim(t.substr(sp));
        if (word == ".title") {
            result_.title = rest;
        } else if (word == ".panel") {
            StartPanel(rest);
        } else if (word == ".usinghelp") {
            if (result_.panels.empty())
                Fail(".usinghelp before the first .panel");
            else if (result_.usingHelp >= 0)
                Fail("a second .usinghelp");
            else
                result_.usingHelp = static_cast<LONG>(result_.panels.size() - 1);
        } else if (word == ".index") {
            if (result_.panels.empty())
                Fail(".index before the first .panel");
            else if (rest.empty())
                Fail(".index needs its text");
            else
                result_.index.push_back(IndexEntry{rest, result_.panels.back().id});
        } else {
            Fail("unknown directive " + word);
        }
    }

    // ".panel <id> <title>".
    void StartPanel(const std::string& rest) {
        size_t sp = rest.find_first_of(" \t");
        std::string idText = rest.substr(0, sp);
        USHORT id;
        if (!ParseId(idText, &id)) {
            Fail(".panel needs an id from 1 to 65535");
        } else if (FindPanel(id)) {
            Fail("panel " + idText + " is defined twice");
        } else {
            std::string title = sp == std::string::npos ? std::string() : Trim(rest.substr(sp));
            if (title.empty()) Fail("panel " + idText + " has no title");
            result_.panels.push_back(Panel{id, title, {}});
        }
    }

    // Adds one line of text to the open paragraph, or starts one (always
    // for a list item).
    void Text(const std::string& raw, bool bullet) {
        if (result_.panels.empty()) {
            Fail("text before the first .panel");
            return;
        }
        Panel& panel = result_.panels.back();
        if (!open_ || bullet) {
            panel.paragraphs.push_back(Paragraph{bullet, {}});
            open_ = &panel.paragraphs.back();
        } else {
            AppendPlain(*open_, " ");
        }
        size_t pos = 0;
        while (ok_ && pos < raw.size()) {
            size_t start = raw.find("[[", pos);
            if (start == std::string::npos) {
                AppendPlain(*open_, raw.substr(pos));
                break;
            }
            AppendPlain(*open_, raw.substr(pos, start - pos));
            size_t end = raw.find("]]", start + 2);
            if (end == std::string::npos) {
                Fail("a link without its closing ]]");
                return;
            }
            Link(raw.substr(start + 2, end - start - 2));
            pos = end + 2;
        }
    }

    // The inside of "[[<id>|<text>]]" or "[[<id>]]"; its target is checked
    // once every panel is known.
    void Link(const std::string& inner) {
        size_t bar = inner.find('|');
        std::string idText = Trim(bar == std::string::npos ? inner : inner.substr(0, bar));
        USHORT target;
        if (!ParseId(idText, &target)) {
            Fail("a link to \"" + idText + "\", which is not a panel id");
            return;
        }
        std::string text = bar == std::string::npos ? std::string() : Trim(inner.substr(bar + 1));
        open_->spans.push_back(TextSpan{text, target});
        Panel& panel = result_.panels.back();
        links_.push_back(PendingLink{result_.panels.size() - 1, panel.paragraphs.size() - 1, open_->spans.size() - 1,
                                     lineNo_, bar == std::string::npos || text.empty()});
    }

    // Every link must lead somewhere; [[id]] reads the target's title.
    void ResolveLinks() {
        for (const PendingLink& l : links_) {
            TextSpan& span = result_.panels[l.panel].paragraphs[l.paragraph].spans[l.span];
            const Panel* target = FindPanel(span.link);
            if (!target) {
                lineNo_ = l.line;
                Fail("a link to panel " + std::to_string(span.link) + ", which the library lacks");
                return;
            }
            if (l.needsTitle) span.text = target->title;
        }
    }

    Result result_;
    std::vector<PendingLink> links_;
    Paragraph* open_ = nullptr;  // the paragraph that a text line continues
    bool ok_ = true;
    std::string message_;  // the first fault
    int lineNo_ = 0;       // the line being read
};

}  // namespace

bool HelpLibrary::Parse(const std::string& source, std::string* error) {
    LibraryParser parser;
    bool ok = parser.Run(source);
    LibraryParser::Result& parsed = parser.Parsed();
    if (!ok) parsed = LibraryParser::Result{};
    title_ = std::move(parsed.title);
    panels_ = std::move(parsed.panels);
    index_ = std::move(parsed.index);
    usingHelp_ = parsed.usingHelp;
    if (!ok && error) *error = parser.Message();
    return ok;
}

bool HelpLibrary::Load(const std::string& path, std::string* error, bool* unreadable) {
    if (unreadable) *unreadable = false;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    if (file) content << file.rdbuf();
    if (!file || file.bad()) {
        if (unreadable) *unreadable = true;
        if (error) *error = "cannot read " + path;
        Parse("", nullptr);
        return false;
    }
    return Parse(content.str(), error);
}

const Panel* HelpLibrary::FindPanel(USHORT id) const {
    for (const Panel& p : panels_)
        if (p.id == id) return &p;
    return nullptr;
}

const Panel* HelpLibrary::UsingHelpPanel() const {
    return usingHelp_ >= 0 ? &panels_[static_cast<size_t>(usingHelp_)] : nullptr;
}

}  // namespace helpmgr
