// The items of one menu window (an action bar or a pulldown): built from a
// MENUDEF, with texts split into the label, its mnemonic and the shortcut
// text, and the rectangles of the last layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api.h"

namespace controls {

// An item's picture (MIS_BITMAP): ARGB pixels, top row first.
struct MenuImage {
    LONG width = 0;              // pixels
    LONG height = 0;             // pixels
    std::vector<uint32_t> argb;  // width * height, top row first
};

struct MenuItem {
    USHORT id = 0;         // 0xFFFF for items no code addresses
    USHORT style = 0;      // MIS_*
    USHORT attribute = 0;  // MIA_*
    std::string text;      // as given: "~" before the mnemonic, a tab before the shortcut
    std::string label;     // what is drawn, without the "~"
    int mnemonic = -1;     // byte index of the mnemonic in label, or -1
    std::string shortcut;  // drawn right-aligned in a pulldown
    HWND submenu = 0;      // the pulldown of a MIS_SUBMENU item
    MenuImage image;       // MIS_BITMAP items
    RECTL rect{};          // window coordinates, from the last layout

    bool IsSeparator() const { return (style & MIS_SEPARATOR) != 0; }
    // Can be highlighted: everything but separators and static items.
    bool Selectable() const { return !IsSeparator() && !(style & MIS_STATIC); }
    // Can be chosen: selectable and not disabled.
    bool Choosable() const { return Selectable() && !(attribute & MIA_DISABLED); }
    // The mnemonic letter folded to lower case, or 0.
    char MnemonicKey() const;
    void SetText(const std::string& newText);
};

// Items in order, with lookups by id, position and mnemonic.
class MenuItemList {
public:
    void Build(const MENUDEF* def);
    size_t Count() const { return items_.size(); }
    MenuItem& At(size_t i) { return items_[i]; }
    const MenuItem& At(size_t i) const { return items_[i]; }
    std::vector<MenuItem>& Items() { return items_; }
    const std::vector<MenuItem>& Items() const { return items_; }
    // -1 when absent.
    int IndexOfId(USHORT id) const;
    // The first item whose mnemonic is key (any case), -1 when none.
    int IndexOfMnemonic(char key) const;
    // The selectable item after (step 1) or before (step -1) from,
    // wrapping; from -1 starts at the first or last; -1 when none.
    int NextSelectable(int from, int step) const;

private:
    std::vector<MenuItem> items_;  // in resource order
};

}  // namespace controls
