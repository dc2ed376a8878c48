// The message box: a caption, the information or critical icon, the text
// and an OK button. Modal on the calling thread: it runs its own loop there
// while the owner's frame is disabled. Enter, Space, Esc and a click on OK
// dismiss it.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "controls/Controls.h"
#include "controls/FrameDrawing.h"
#include "gpi/Gpi.h"
#include "win/Win.h"

namespace controls {

namespace {

constexpr PCSZ kClass = "#MessageBox";
constexpr LONG kTitleHeight = 22;
constexpr LONG kButtonWidth = 80;
constexpr LONG kButtonHeight = 26;
constexpr LONG kMargin = 14;
constexpr LONG kIconSize = 32;
const char* const kFont = "10.DejaVu Sans";

struct BoxState {
    MessageBoxDetails details;       // caption, text, style
    bool done = false;               // dismissed
    ULONG result = MBID_OK;          // the button chosen
    bool pressed = false;            // the OK button is held down
    std::vector<std::string> lines;  // the text broken into lines
    RECTL button{};                  // the OK button, window coordinates
};

std::mutex boxesLock;
std::map<HWND, BoxState*> boxes;

BoxState* Find(HWND hwnd) {
    std::lock_guard<std::mutex> g(boxesLock);
    auto it = boxes.find(hwnd);
    return it == boxes.end() ? nullptr : it->second;
}

// Breaks the text at blanks so that no line is wider than width.
std::vector<std::string> BreakLines(const std::string& text, LONG width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        std::string line;
        size_t i = 0;
        while (i < para.size()) {
            size_t sp = para.find(' ', i);
            std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i + 1);
            std::string candidate = line + word;
            if (!line.empty() && gpi::TextWidth(kFont, candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            i = (sp == std::string::npos) ? para.size() : sp + 1;
        }
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// A round icon: blue with an "i" for information, red with a cross for
// errors, yellow with "!" for warnings.
std::vector<uint32_t> IconPixels(ULONG style) {
    std::vector<uint32_t> px(kIconSize * kIconSize, 0);
    ULONG icon = style & 0x00F0;
    uint32_t fill = icon == MB_ICONHAND ? 0xFFD03030 : icon == MB_ICONEXCLAMATION ? 0xFFE8C020 : 0xFF2060C0;
    float c = (kIconSize - 1) / 2.0f, r = kIconSize / 2.0f - 1;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            float d = std::hypot(x - c, y - c);
            float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            if (cover <= 0) continue;
            uint32_t a = static_cast<uint32_t>(cover * 255);
            uint32_t color = fill;
            bool mark = false;
            if (icon == MB_ICONHAND) {
                float u = x - c, v = y - c;
                mark = (std::fabs(u - v) < 2.2f || std::fabs(u + v) < 2.2f) && std::fabs(u) < 8 && std::fabs(v) < 8;
            } else {
                mark = std::fabs(x - c) < 2.2f && ((y >= 7 && y <= 10) || (y >= 13 && y <= 24));
            }
            if (mark) color = icon == MB_ICONEXCLAMATION ? 0xFF202020 : 0xFFFFFFFF;
            px[y * kIconSize + x] = (a << 24) | (color & 0xFFFFFF);
        }
    }
    return px;
}

void Dismiss(HWND hwnd, ULONG result) {
    if (BoxState* s = Find(hwnd)) {
        s->done = true;
        s->result = result;
    }
}

void Paint(HWND hwnd, BoxState* s) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(hps, &r, SYSCLR_DIALOGBACKGROUND);
    WinDrawBorder(hps, &r, 1, 1, CLR_DARKGRAY, 0, DB_STANDARD);
    RECTL title{1, r.yTop - 1 - kTitleHeight, r.xRight - 1, r.yTop - 1};
    WinFillRect(hps, &title, SYSCLR_ACTIVETITLE);
    gpi::FontInfo fi = gpi::QueryFontInfo(kFont);
    // A caption wider than the box (which is never wider than the screen)
    // is cut with "...", as title bars cut theirs.
    gpi::DrawTextUtf8(hps, title.xLeft + 8, title.yBottom + (kTitleHeight - fi.lineHeight) / 2 + fi.descender,
                      draw::FittedTitle(kFont, s->details.caption, title.xRight - title.xLeft - 16),
                      SYSCLR_ACTIVETITLETEXT);
    std::vector<uint32_t> icon = IconPixels(s->details.style);
    LONG top = title.yBottom - kMargin;
    if ((s->details.style & 0x00F0) != 0)
        gpi::DrawImage(hps, kMargin, top - kIconSize, kIconSize, kIconSize, icon.data());
    LONG textX = kMargin + ((s->details.style & 0x00F0) ? kIconSize + kMargin : 0);
    LONG y = top - fi.ascender;
    for (const std::string& line : s->lines) {
        gpi::DrawTextUtf8(hps, textX, y, line, SYSCLR_WINDOWTEXT);
        y -= fi.lineHeight;
    }
    RECTL b = s->button;
    WinFillRect(hps, &b, SYSCLR_BUTTONMIDDLE);
    WinDrawBorder(hps, &b, 2, 2, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT, s->pressed ? DB_DEPRESSED : DB_RAISED);
    LONG w = gpi::TextWidth(kFont, "OK");
    LONG off = s->pressed ? 1 : 0;
    gpi::DrawTextUtf8(hps, b.xLeft + (b.xRight - b.xLeft - w) / 2 + off,
                      b.yBottom + (kButtonHeight - fi.lineHeight) / 2 + fi.descender - off, "OK", SYSCLR_WINDOWTEXT);
    // The default button's frame.
    RECTL outer{b.xLeft - 1, b.yBottom - 1, b.xRight + 1, b.yTop + 1};
    WinDrawBorder(hps, &outer, 1, 1, CLR_BLACK, 0, DB_STANDARD);
    WinEndPaint(hps);
}

bool InButton(BoxState* s, MPARAM mp1) {
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    return x >= s->button.xLeft && x < s->button.xRight && y >= s->button.yBottom && y < s->button.yTop;
}

MRESULT BoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    BoxState* s = Find(hwnd);
    if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_PAINT: Paint(hwnd, s); return 0;
    case WM_CHAR: {
        const auto [fs, vk, ch] = win::KeyStrokeOf(mp1, mp2);
        if (fs & KC_KEYUP) return MRFROMLONG(1);
        if (vk == VK_NEWLINE || vk == VK_ENTER || vk == VK_SPACE || vk == VK_ESC || ch == ' ' || ch == '\r')
            Dismiss(hwnd, MBID_OK);
        return MRFROMLONG(1);
    }
    case WM_BUTTON1DOWN:
        if (InButton(s, mp1)) {
            s->pressed = true;
            WinSetCapture(HWND_DESKTOP, hwnd);
            WinInvalidateRect(hwnd, &s->button, FALSE);
        }
        return MRFROMLONG(1);
    case WM_BUTTON1UP:
        if (s->pressed) {
            s->pressed = false;
            WinSetCapture(HWND_DESKTOP, 0);
            WinInvalidateRect(hwnd, &s->button, FALSE);
            if (InButton(s, mp1)) Dismiss(hwnd, MBID_OK);
        }
        return MRFROMLONG(1);
    case WM_CLOSE: Dismiss(hwnd, MBID_OK); return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void RegisterMessageBoxClass() { win::RegisterSystemClass(kClass, BoxProc, CS_SAVEBITS, 0); }

bool QueryMessageBox(HWND hwnd, MessageBoxDetails* details) {
    if (!win::IsShowing(hwnd)) return false;
    // Under the lock: the state lives on the box's thread, which may end
    // the box meanwhile.
    std::lock_guard<std::mutex> g(boxesLock);
    auto it = boxes.find(hwnd);
    if (it == boxes.end()) return false;
    if (details) *details = it->second->details;
    return true;
}

}  // namespace controls

using namespace controls;

ULONG WinMessageBox(HWND, HWND owner, PCSZ text, PCSZ caption, ULONG, ULONG style) {
    BoxState state;
    state.details.caption = caption ? caption : "";
    state.details.text = text ? text : "";
    state.details.style = style;

    gpi::FontInfo fi = gpi::QueryFontInfo(kFont);
    LONG iconSpace = (style & 0x00F0) ? kIconSize + kMargin : 0;
    state.lines = BreakLines(state.details.text, 420);
    LONG textWidth = 0;
    for (const std::string& l : state.lines) textWidth = std::max(textWidth, gpi::TextWidth(kFont, l));
    SIZEL screen{WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
    // A long caption widens the box up to three quarters of the screen;
    // beyond that it is cut with "...".
    LONG captionWidth = std::min<LONG>(gpi::TextWidth(kFont, state.details.caption, true) + 24, screen.cx * 3 / 4);
    LONG cx = std::max<LONG>({kMargin * 2 + iconSpace + textWidth, captionWidth, kButtonWidth + 2 * kMargin, 240});
    LONG textHeight =
        std::max<LONG>(static_cast<LONG>(state.lines.size()) * fi.lineHeight, (style & 0x00F0) ? kIconSize : 0);
    LONG cy = 2 + kTitleHeight + kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    cx = std::min(cx, screen.cx);
    state.button =
        RECTL{(cx - kButtonWidth) / 2, kMargin, (cx - kButtonWidth) / 2 + kButtonWidth, kMargin + kButtonHeight};

    HWND box =
        WinCreateWindow(HWND_DESKTOP, kClass, state.details.caption.c_str(), 0, std::max<LONG>(0, (screen.cx - cx) / 2),
                        std::max<LONG>(0, (screen.cy - cy) / 2), cx, cy, owner, HWND_TOP, 0, nullptr, nullptr);
    if (!box) return MBID_ERROR;
    {
        std::lock_guard<std::mutex> g(boxesLock);
        boxes[box] = &state;
    }
    HWND ownerFrame = owner ? win::TopLevelOf(owner) : 0;
    bool disabled = ownerFrame && WinIsWindowEnabled(ownerFrame);
    if (disabled) WinEnableWindow(ownerFrame, FALSE);
    HWND previousFocus = WinQueryFocus(HWND_DESKTOP);
    WinShowWindow(box, TRUE);
    WinSetActiveWindow(HWND_DESKTOP, box);

    QMSG qmsg;
    bool quit = false;
    while (!state.done) {
        if (!WinGetMsg(0, &qmsg, 0, 0, 0)) {
            quit = true;
            break;
        }
        WinDispatchMsg(0, &qmsg);
    }
    {
        std::lock_guard<std::mutex> g(boxesLock);
        boxes.erase(box);
    }
    if (disabled) WinEnableWindow(ownerFrame, TRUE);
    // The activation goes back to the window that was active before the
    // box (a dialog that asked for it), else to the owner.
    // The layer passes it on as the box goes, unless another window was
    // activated meanwhile (on another thread), which keeps it.
    HWND back = win::ActiveBefore(box);
    if (!back) back = ownerFrame;
    WinDestroyWindow(box);
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    if (!active && back && WinIsWindow(0, back)) {
        WinSetActiveWindow(HWND_DESKTOP, back);
        active = WinQueryActiveWindow(HWND_DESKTOP);
    }
    if (active && active == back && previousFocus && WinIsWindow(0, previousFocus) &&
        win::TopLevelOf(previousFocus) == back)
        WinSetFocus(HWND_DESKTOP, previousFocus);
    if (quit) {
        // The thread is ending: leave WM_QUIT for the loop outside this one.
        win::RepostQuit();
        return MBID_ERROR;
    }
    return state.result;
}
