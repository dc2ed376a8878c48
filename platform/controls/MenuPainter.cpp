/*
 * Measures, lays out, hit-tests and paints menu items without keeping any state of its own. Layout
 * stores a rectangle in each item, and painting and hit-testing read it back, so layout has to run
 * again whenever the items, font or window size change. Sizing and layout share the same row and
 * width helpers, which keeps the window a size function asks for in step with the rectangles
 * placed in it. Coordinates run upward from the bottom, so the first row has the highest y.
 */
#include "controls/MenuPainter.h"

#include <algorithm>

#include "controls/FrameDrawing.h"
#include "gpi/Gpi.h"

namespace controls::menu_painter {

namespace {

constexpr LONG kBarMargin = 2;     // before the first item of a row
constexpr LONG kBarPad = 8;        // each side of a bar item's label
constexpr LONG kBorder = 3;        // a pulldown's outline and raised edge
constexpr LONG kCheckColumn = 20;  // left of a pulldown item's label
constexpr LONG kShortcutGap = 28;  // between the longest label and the shortcuts
constexpr LONG kRightPad = 18;     // right of the shortcuts (room for a cascade arrow)
constexpr LONG kSeparatorHeight = 8;

LONG RowHeight() { return WinQuerySysValue(HWND_DESKTOP, SV_CYMENU); }

LONG ItemHeight(const std::string& font) {
    gpi::FontInfo fi = gpi::QueryFontInfo(font);
    return std::max<LONG>(fi.lineHeight + 7, 18);
}

LONG BarItemWidth(const MenuItem& item, const std::string& font) {
    if (item.IsSeparator()) return kBarPad;
    return gpi::TextWidth(font, item.label, true) + 2 * kBarPad;
}

// Places the items in rows; returns the number of rows.
LONG FlowBar(MenuItemList* items, const MenuItemList& source, const std::string& font, LONG width, LONG height) {
    LONG rowH = RowHeight();
    // An empty list still counts as one row, because the result is the index of the last row plus
    // one.
    LONG x = kBarMargin, row = 0;
    for (size_t i = 0; i < source.Count(); ++i) {
        const MenuItem& item = source.At(i);
        LONG w = BarItemWidth(item, font);
        // A break on the item that already starts a row is ignored, otherwise it would leave an
        // empty row. For the same reason an item wider than the bar stays alone on its row instead
        // of wrapping again.
        bool breakHere = (item.style & MIS_BREAK) && x > kBarMargin;
        if (breakHere || (x > kBarMargin && x + w > width - kBarMargin)) {
            ++row;
            x = kBarMargin;
        }
        // With height 41 and rows of 20, row 0 spans y 21 to 41 and row 1 spans 1 to 21, leaving y
        // 0 for the dividing line. Measuring passes null and skips this.
        if (items) items->At(i).rect = RECTL{x, height - (row + 1) * rowH, x + w, height - row * rowH};
        x += w;
    }
    return row + 1;
}

LONG ItemTextColor(const MenuItem& item, bool highlighted) {
    // Disabled wins over highlighted, so such an item keeps its disabled colour even on the
    // highlight background.
    if (item.attribute & MIA_DISABLED) return SYSCLR_MENUDISABLEDTEXT;
    return highlighted ? SYSCLR_MENUHILITE : SYSCLR_MENUTEXT;
}

}  // namespace

LONG BarHeight(const MenuItemList& items, const std::string& font, LONG width) {
    return FlowBar(nullptr, items, font, width, 0) * RowHeight() + 1;
}

void LayoutBar(MenuItemList& items, const std::string& font, LONG width, LONG height) {
    // The same list is source and target, which works because only the rectangles are written and
    // no width depends on them.
    FlowBar(&items, items, font, width, height);
}

SIZEL PulldownSize(const MenuItemList& items, const std::string& font) {
    LONG label = 0, shortcut = 0, height = 0;
    LONG itemH = ItemHeight(font);
    for (const MenuItem& item : items.Items()) {
        if (item.IsSeparator()) {
            height += kSeparatorHeight;
            continue;
        }
        label = std::max(label, gpi::TextWidth(font, item.label, true));
        if (!item.shortcut.empty()) shortcut = std::max(shortcut, gpi::TextWidth(font, item.shortcut, true));
        height += itemH;
    }
    LONG width = kCheckColumn + label + (shortcut ? kShortcutGap + shortcut : 0) + kRightPad;
    // The minimum of 60 applies before the border. A label of 100 and a shortcut of 40 give 20 +
    // 100 + 28 + 40 + 18 = 206, and 212 with both borders.
    return SIZEL{std::max<LONG>(width, 60) + 2 * kBorder, height + 2 * kBorder};
}

void LayoutPulldown(MenuItemList& items, const std::string& font, LONG width, LONG height) {
    LONG itemH = ItemHeight(font);
    // Given the height from PulldownSize, the last item ends exactly at kBorder. Items of 20, 8 (a
    // separator) and 20 make a height of 54, and top goes 51, 31, 23, 3.
    LONG top = height - kBorder;
    for (MenuItem& item : items.Items()) {
        LONG h = item.IsSeparator() ? kSeparatorHeight : itemH;
        item.rect = RECTL{kBorder, top - h, width - kBorder, top};
        top -= h;
    }
}

int ItemAt(const MenuItemList& items, LONG x, LONG y) {
    for (size_t i = 0; i < items.Count(); ++i) {
        const RECTL& r = items.At(i).rect;
        // Right and top edges are exclusive, so a point shared by two adjoining items belongs to
        // just one. Separators and disabled items are returned too.
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return static_cast<int>(i);
    }
    return -1;
}

void PaintBar(HPS hps, const MenuItemList& items, const std::string& font, LONG width, LONG height, int selected) {
    draw::Fill(hps, 0, 0, width, height, SYSCLR_MENU);
    // A line under the bar parts it from the client.
    draw::Fill(hps, 0, 0, width, 1, SYSCLR_BUTTONDARK);
    gpi::FontInfo fi = gpi::QueryFontInfo(font);
    for (size_t i = 0; i < items.Count(); ++i) {
        const MenuItem& item = items.At(i);
        if (item.IsSeparator()) continue;
        bool hi = static_cast<int>(i) == selected;
        // A copy, since the adjustment below must not reach the stored layout that ItemAt reads.
        RECTL r = item.rect;
        r.yBottom += 1;  // above the line
        if (hi) draw::Fill(hps, r.xLeft, r.yBottom + 1, r.xRight, r.yTop - 1, SYSCLR_MENUHILITEBGND);
        draw::MnemonicText(hps, font, r.xLeft + kBarPad, draw::CentredBaseline(fi, r), item.label, item.mnemonic,
                           ItemTextColor(item, hi));
    }
}

void PaintPulldown(HPS hps, const MenuItemList& items, const std::string& font, LONG width, LONG height, int selected) {
    RECTL all{0, 0, width, height};
    draw::Fill(hps, all, SYSCLR_MENU);
    draw::Outline(hps, all, SYSCLR_WINDOWFRAME);
    // The one-pixel outline and this two-pixel edge together fill kBorder, where the items begin.
    draw::Edge(hps, RECTL{1, 1, width - 1, height - 1}, 2, true);
    gpi::FontInfo fi = gpi::QueryFontInfo(font);
    for (size_t i = 0; i < items.Count(); ++i) {
        const MenuItem& item = items.At(i);
        const RECTL& r = item.rect;
        if (item.IsSeparator()) {
            LONG y = (r.yBottom + r.yTop) / 2;
            draw::Fill(hps, r.xLeft + 4, y, r.xRight - 4, y + 1, SYSCLR_BUTTONDARK);
            // The light line lies directly below the dark one, which makes the separator look
            // engraved.
            draw::Fill(hps, r.xLeft + 4, y - 1, r.xRight - 4, y, SYSCLR_BUTTONLIGHT);
            continue;
        }
        bool hi = static_cast<int>(i) == selected;
        if (hi) draw::Fill(hps, r, SYSCLR_MENUHILITEBGND);
        LONG color = ItemTextColor(item, hi);
        LONG baseline = draw::CentredBaseline(fi, r);
        if (item.attribute & MIA_CHECKED) {
            // At the minimum row height of 18 both limits give 12, so the tick keeps 4 pixels free
            // on either side of its column.
            LONG size = std::min<LONG>(kCheckColumn - 8, r.yTop - r.yBottom - 6);
            std::vector<uint32_t> tick = draw::CheckMark(size, gpi::ColorToRgb(color));
            gpi::DrawImage(hps, r.xLeft + (kCheckColumn - size) / 2, r.yBottom + (r.yTop - r.yBottom - size) / 2, size,
                           size, tick.data());
        }
        draw::MnemonicText(hps, font, r.xLeft + kCheckColumn, baseline, item.label, item.mnemonic, color);
        if (!item.shortcut.empty()) {
            LONG w = gpi::TextWidth(font, item.shortcut, true);
            gpi::DrawTextUtf8(hps, r.xRight - kRightPad - w, baseline, item.shortcut, color);
        }
        // The arrow is centred in the kRightPad strip, which shortcut texts never enter.
        if (item.style & MIS_SUBMENU)
            draw::Arrow(hps, r.xRight - kRightPad / 2, (r.yBottom + r.yTop) / 2, 4, draw::Direction::Right, color);
    }
}

void PaintSystemButton(HPS hps, const MenuItem& item, LONG width, LONG height, bool down) {
    RECTL all{0, 0, width, height};
    draw::Fill(hps, all, SYSCLR_BUTTONMIDDLE);
    draw::Edge(hps, all, down ? 1 : 2, !down);
    // While down, the picture or bar moves one pixel right and one down, hence added to x and
    // subtracted from y.
    LONG shift = down ? 1 : 0;
    LONG size = std::max<LONG>(0, std::min(width, height) - 6);
    if (!item.image.argb.empty() && size > 0) {
        std::vector<uint32_t> scaled =
            draw::ScaleImage(item.image.argb, item.image.width, item.image.height, size, size);
        gpi::DrawImage(hps, (width - size) / 2 + shift, (height - size) / 2 - shift, size, size, scaled.data());
        return;
    }
    // Without a picture: the classic bar of a system menu.
    LONG w = std::max<LONG>(4, width / 2), x = (width - w) / 2 + shift, y = height / 2 - 1 - shift;
    // Drawn first and offset right and down, so the dark bar covers all but a light rim on those
    // two sides.
    draw::Fill(hps, x + 1, y - 1, x + w + 1, y + 2, SYSCLR_BUTTONLIGHT);
    draw::Fill(hps, x, y, x + w, y + 3, SYSCLR_WINDOWTEXT);
}

}  // namespace controls::menu_painter
