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

}  // namespace

bool HelpLibrary::Parse(const std::string& source, std::string* error) {
    title_.clear();
    panels_.clear();
    index_.clear();
    usingHelp_ = -1;
    std::vector<PendingLink> links;
    Paragraph* open = nullptr;  // the paragraph that a text line continues
    bool ok = true;
    std::string message;
    int lineNo = 0;

    auto fail = [&](const std::string& what) {
        if (ok) message = "line " + std::to_string(lineNo) + ": " + what;
        ok = false;
    };

    // Adds one line of text to the open paragraph (or a new one).
    auto addText = [&](const std::string& raw, bool bullet) {
        if (panels_.empty()) {
            fail("text before the first .panel");
            return;
        }
        Panel& panel = panels_.back();
        if (!open || bullet) {
            panel.paragraphs.push_back(Paragraph{bullet, {}});
            open = &panel.paragraphs.back();
        } else {
            AppendPlain(*open, " ");
        }
        size_t pos = 0;
        while (pos < raw.size()) {
            size_t start = raw.find("[[", pos);
            if (start == std::string::npos) {
                AppendPlain(*open, raw.substr(pos));
                break;
            }
            AppendPlain(*open, raw.substr(pos, start - pos));
            size_t end = raw.find("]]", start + 2);
            if (end == std::string::npos) {
                fail("a link without its closing ]]");
                return;
            }
            std::string inner = raw.substr(start + 2, end - start - 2);
            size_t bar = inner.find('|');
            std::string idText = Trim(bar == std::string::npos ? inner : inner.substr(0, bar));
            USHORT target;
            if (!ParseId(idText, &target)) {
                fail("a link to \"" + idText + "\", which is not a panel id");
                return;
            }
            std::string text = bar == std::string::npos ? std::string() : Trim(inner.substr(bar + 1));
            open->spans.push_back(TextSpan{text, target});
            links.push_back(PendingLink{panels_.size() - 1, panel.paragraphs.size() - 1, open->spans.size() - 1, lineNo,
                                        bar == std::string::npos || text.empty()});
            pos = end + 2;
        }
    };

    std::istringstream in(source);
    std::string line;
    while (ok && std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = Trim(line);
        if (t.empty()) {
            open = nullptr;
            continue;
        }
        if (t[0] == '#') continue;
        if (t[0] == '.' && (t.size() < 2 || t[1] != '.')) {
            size_t sp = t.find_first_of(" \t");
            std::string word = t.substr(0, sp);
            std::string rest = sp == std::string::npos ? std::string() : Trim(t.substr(sp));
            open = nullptr;
            if (word == ".title") {
                title_ = rest;
            } else if (word == ".panel") {
                size_t sp2 = rest.find_first_of(" \t");
                std::string idText = rest.substr(0, sp2);
                USHORT id;
                if (!ParseId(idText, &id)) {
                    fail(".panel needs an id from 1 to 65535");
                } else if (FindPanel(id)) {
                    fail("panel " + idText + " is defined twice");
                } else {
                    std::string title = sp2 == std::string::npos ? std::string() : Trim(rest.substr(sp2));
                    if (title.empty()) fail("panel " + idText + " has no title");
                    panels_.push_back(Panel{id, title, {}});
                }
            } else if (word == ".usinghelp") {
                if (panels_.empty()) fail(".usinghelp before the first .panel");
                else if (usingHelp_ >= 0) fail("a second .usinghelp");
                else usingHelp_ = static_cast<LONG>(panels_.size() - 1);
            } else if (word == ".index") {
                if (panels_.empty()) fail(".index before the first .panel");
                else if (rest.empty()) fail(".index needs its text");
                else index_.push_back(IndexEntry{rest, panels_.back().id});
            } else {
                fail("unknown directive " + word);
            }
            continue;
        }
        if (t[0] == '.') t.erase(0, 1);  // ".." stands for a text line's leading dot
        if (t.size() >= 2 && t[0] == '-' && (t[1] == ' ' || t[1] == '\t'))
            addText(Trim(t.substr(2)), true);
        else
            addText(t, false);
    }

    // Every link must lead somewhere; [[id]] reads the target's title.
    for (const PendingLink& l : links) {
        if (!ok) break;
        TextSpan& span = panels_[l.panel].paragraphs[l.paragraph].spans[l.span];
        const Panel* target = FindPanel(static_cast<USHORT>(span.link));
        if (!target) {
            lineNo = l.line;
            fail("a link to panel " + std::to_string(span.link) + ", which the library lacks");
            break;
        }
        if (l.needsTitle) span.text = target->title;
    }
    if (ok && panels_.empty()) {
        lineNo = 0;
        message = "no panels";
        ok = false;
    }
    if (!ok) {
        title_.clear();
        panels_.clear();
        index_.clear();
        usingHelp_ = -1;
        if (error) *error = message;
        return false;
    }
    std::stable_sort(index_.begin(), index_.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return Lower(a.text) < Lower(b.text); });
    return true;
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
