/*
 * Turns a menu definition into items and answers the lookups that keyboard handling needs. Build
 * splits each text through SetText; the searches then return positions in the list, or -1, which a
 * rebuild makes stale.
 */
#include "controls/MenuItems.h"

#include <cctype>

#include "controls/DialogCodes.h"

namespace controls {

char MenuItem::MnemonicKey() const {
    if (mnemonic < 0 || mnemonic >= static_cast<int>(label.size())) return 0;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(label[mnemonic])));
}

void MenuItem::SetText(const std::string& newText) {
    text = newText;
    label.clear();
    shortcut.clear();
    mnemonic = -1;
    // The first tab splits: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without one, substr takes
    // the whole text.
    size_t tab = text.find('\t');
    std::string name = text.substr(0, tab);
    if (tab != std::string::npos) shortcut = text.substr(tab + 1);
    label = StripMnemonic(name, &mnemonic);
}

void MenuItemList::Build(const MENUDEF* def) {
    items_.clear();
    if (!def || !def->items) return;
    for (ULONG i = 0; i < def->count; ++i) {
        const MENUITEMDEF& d = def->items[i];
        MenuItem item;
        item.id = d.id;
        item.style = d.afStyle;
        item.attribute = d.afAttribute;
        if (!item.IsSeparator() && d.text) item.SetText(d.text);
        items_.push_back(std::move(item));
    }
}

int MenuItemList::IndexOfId(USHORT id) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].id == id) return static_cast<int>(i);
    return -1;
}

int MenuItemList::IndexOfMnemonic(char key) const {
    char k = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    // Items without a mnemonic report 0, so a zero key would match them.
    if (!k) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Selectable() && items_[i].MnemonicKey() == k) return static_cast<int>(i);
    return -1;
}

int MenuItemList::NextSelectable(int from, int step) const {
    int n = static_cast<int>(items_.size());
    if (n == 0) return -1;
    int i = from;
    // Starting from an item, the last try is that item itself, so a lone selectable one is found
    // again. Stepping -1 from 0 among 4 items gives (-1 % 4 + 4) % 4 = 3.
    for (int tries = 0; tries < n; ++tries) {
        if (i < 0)
            i = step > 0 ? 0 : n - 1;
        else
            i = ((i + step) % n + n) % n;
        if (items_[i].Selectable()) return i;
    }
    return -1;
}

}  // namespace controls
