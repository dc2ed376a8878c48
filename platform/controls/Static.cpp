/*
 * Draws the static control afresh from the window's own data at each paint. Every message gets a
 * short-lived StaticControl that holds only the window handle, so nothing is remembered between
 * messages: style, text, font and colours are read again each time. Paint fills the background or
 * a solid colour according to the kind in the style, then leaves group boxes and icons to their
 * own helpers, which draw over that fill.
 */
#include "controls/Static.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "controls/DialogCodes.h"
#include "controls/DialogLook.h"
#include "controls/FrameDrawing.h"
#include "gpi/Gpi.h"
#include "win/Win.h"

namespace controls {

namespace {

// The kind is a number in the low byte, not a set of flags. SS_AUTOSIZE shares that byte, so its
// bit is taken out; otherwise an autosized text would match no case in Paint.
constexpr ULONG kKindMask = 0x00FF & ~SS_AUTOSIZE;
// The DT_* flags live in the high byte of the low word of the style.
constexpr ULONG kTextFlagsMask = 0xFF00;

}  // namespace

MRESULT StaticControl::Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return StaticControl(hwnd).Handle(msg, mp1, mp2);
}

MRESULT StaticControl::Handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: draw::SetDefaultFont(hwnd_); return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_LAYER_QUERYDLGCODE: return MRFROMLONG(DLGC_STATIC);
    case WM_PRESPARAMCHANGED:
    // The ink of text and group box labels depends on the enabled state, so enabling or disabling
    // needs a repaint just as a new colour or font does.
    case WM_ENABLE: WinInvalidateRect(hwnd_, nullptr, FALSE); return 0;
    case SM_SETHANDLE:
    case SM_QUERYHANDLE: return 0;
    default: return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
}

// Each case must leave by break, not return, so that WinEndPaint closes what WinBeginPaint opened.
void StaticControl::Paint() {
    HPS hps = WinBeginPaint(hwnd_, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd_, &r);
    ULONG style = WinQueryWindowULong(hwnd_, QWL_STYLE);
    LONG foreground = win::PresParamColor(hwnd_, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWSTATICTEXT);
    LONG background = win::PresParamColor(hwnd_, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND);
    ULONG kind = style & kKindMask;
    switch (kind) {
    case SS_FGNDRECT: draw::Fill(hps, r, foreground); break;
    case SS_BKGNDRECT: draw::Fill(hps, r, background); break;
    case SS_HALFTONERECT: draw::Fill(hps, r, SYSCLR_BUTTONDARK); break;
    case SS_FGNDFRAME:
    case SS_BKGNDFRAME:
    case SS_HALFTONEFRAME: {
        draw::Fill(hps, r, background);
        // SS_BKGNDFRAME gets the window frame colour: a line in the background colour would vanish
        // against the fill just made.
        LONG line = kind == SS_FGNDFRAME       ? foreground
                    : kind == SS_HALFTONEFRAME ? SYSCLR_BUTTONDARK
                                               : SYSCLR_WINDOWFRAME;
        draw::Outline(hps, r, line);
        break;
    }
    case SS_GROUPBOX:
        draw::Fill(hps, r, background);
        PaintGroupBox(hps, r, foreground);
        break;
    case SS_ICON:
    case SS_SYSICON:
        draw::Fill(hps, r, background);
        PaintIcon(hps, r);
        break;
    case SS_TEXT: {
        draw::Fill(hps, r, background);
        bool enabled = win::IsEffectivelyEnabled(hwnd_);
        ULONG flags = style & kTextFlagsMask;
        // DT_HALFTONE greys the text even while the control is enabled.
        LONG ink = (enabled && !(flags & DT_HALFTONE)) ? foreground : SYSCLR_MENUDISABLEDTEXT;
        look::DrawTextBlock(hps, draw::FontOf(hwnd_), r, win::WindowText(hwnd_), ink, flags);
        break;
    }
    default: draw::Fill(hps, r, background); break;
    }
    WinEndPaint(hps);
}

void StaticControl::PaintGroupBox(HPS hps, const RECTL& r, LONG foreground) {
    std::string font = draw::FontOf(hwnd_);
    gpi::FontInfo fi = gpi::QueryFontInfo(font);
    std::string text = win::WindowText(hwnd_);
    // The frame's top line runs through the middle of the text.
    LONG lineY = text.empty() ? r.yTop - 1 : r.yTop - fi.lineHeight / 2;
    // Two outlines one pixel apart give the etched look, and both stay inside r. For r = (0, 0,
    // 100, 50) without text, lineY is 49: dark is (0, 1, 99, 50) and light is (1, 0, 100, 49). The
    // dark one is drawn last and wins where they cross.
    RECTL dark{r.xLeft, r.yBottom + 1, r.xRight - 1, lineY + 1};
    RECTL light{r.xLeft + 1, r.yBottom, r.xRight, lineY};
    draw::Outline(hps, light, SYSCLR_BUTTONLIGHT);
    draw::Outline(hps, dark, SYSCLR_BUTTONDARK);
    if (text.empty()) return;
    int mnemonic = -1;
    std::string label = StripMnemonic(text, &mnemonic);
    LONG x = r.xLeft + 6;
    LONG width = gpi::TextWidth(font, label, true);
    LONG baseline = r.yTop - fi.ascender;
    // Clears the frame line behind the label, with two pixels to spare on each side, so it must
    // come after the outlines and before the text. The right end is held two pixels inside the
    // control, so a long label does not wipe out the frame's right edge.
    draw::Fill(hps, x - 2, baseline - fi.descender, std::min(r.xRight - 2, x + width + 2), r.yTop,
               win::PresParamColor(hwnd_, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
    LONG ink = win::IsEffectivelyEnabled(hwnd_) ? foreground : SYSCLR_MENUDISABLEDTEXT;
    draw::MnemonicText(hps, font, x, baseline, label, mnemonic, ink);
}

void StaticControl::PaintIcon(HPS hps, const RECTL& r) {
    std::string text = win::WindowText(hwnd_);
    // Text that is not "#" plus at least one more character names no icon. Every early return here
    // leaves just the background that Paint has filled.
    if (text.size() < 2 || text[0] != '#') return;
    const ICONDEF* icon = WinQueryIconResource(0, static_cast<ULONG>(std::strtoul(text.c_str() + 1, nullptr, 10)));
    if (!icon || icon->cx == 0 || icon->cy == 0) return;
    LONG roomX = r.xRight - r.xLeft, roomY = r.yTop - r.yBottom;
    if (roomX <= 0 || roomY <= 0) return;
    // Shrunk to fit when the control is smaller than the icon, never enlarged.
    double scale = std::min({1.0, static_cast<double>(roomX) / icon->cx, static_cast<double>(roomY) / icon->cy});
    // Adding 0.5 rounds to the nearest pixel, and the minimum of 1 keeps a very thin icon from
    // vanishing. A 32 by 32 icon in a 20 by 40 control has scale 0.625, so it becomes 20 by 20 and
    // is drawn 10 pixels above the bottom.
    LONG w = std::max<LONG>(1, static_cast<LONG>(icon->cx * scale + 0.5));
    LONG h = std::max<LONG>(1, static_cast<LONG>(icon->cy * scale + 0.5));
    std::vector<uint32_t> pixels = look::IconPixels(*icon);
    // DrawImage is told w by h, so the pixels must have exactly that size.
    if (w != icon->cx || h != icon->cy) pixels = draw::ScaleImage(pixels, icon->cx, icon->cy, w, h);
    gpi::DrawImage(hps, r.xLeft + (roomX - w) / 2, r.yBottom + (roomY - h) / 2, w, h, pixels.data());
}

void RegisterStaticClass() { win::RegisterSystemClass(WC_STATIC, StaticControl::Proc, 0, 0); }

}  // namespace controls
