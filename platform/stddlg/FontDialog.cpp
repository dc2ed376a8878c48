/*
 * Lets the user pick a font and keeps the choice as a FATTRS in current_, which OK and Apply copy
 * into the caller's FONTDLG record. Open loads the dialog, and DialogProc ties a FontDialog state
 * to the window at its first message. Messages then go to the record's own procedure if it has
 * one, and from there, or directly, through WinDefFontDlgProc to DefaultProc. Notifications from
 * the lists and buttons update current_, from which the subclassed sample window is painted. The
 * registry owns the states, and each is dropped at WM_DESTROY.
 */
#include "stddlg/FontDialog.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

#include "win/Win.h"

namespace stddlg {

namespace {

// Asks a modeless dialog to destroy itself once the message that closed it
// has returned (the button that was pressed may still be inside its own
// procedure).
constexpr ULONG kDestroyLater = 0x0F40;

constexpr USHORT kNoId = 0xFFFF;
constexpr ULONG kItem = WS_VISIBLE;
// The local id of the sample's font; it exists just for the length of one paint.
constexpr LONG kSampleFont = 1;
// Used when the record's pszPreview is null or empty.
constexpr const char* kDefaultPreview = "abcdABCD 0123";
constexpr USHORT kCodePageUtf8 = 1208;

// Dialog units, from the lower-left corner of the dialog's client area.
const DLGITEMDEF kItems[] = {
    {WC_STATIC, "Name:", kItem | SS_TEXT | DT_LEFT | DT_TOP, 6, 164, 120, 8, kNoId, 0, nullptr},
    {WC_LISTBOX, "", kItem | WS_GROUP | WS_TABSTOP, 6, 86, 128, 77, DID_NAME, 0, nullptr},
    {WC_STATIC, "Style:", kItem | SS_TEXT | DT_LEFT | DT_TOP, 140, 164, 70, 8, kNoId, 0, nullptr},
    {WC_LISTBOX, "", kItem | WS_GROUP | WS_TABSTOP, 140, 122, 70, 41, DID_STYLE, 0, nullptr},
    {WC_STATIC, "Size:", kItem | SS_TEXT | DT_LEFT | DT_TOP, 216, 164, 46, 8, kNoId, 0, nullptr},
    {WC_LISTBOX, "", kItem | WS_GROUP | WS_TABSTOP, 216, 86, 46, 77, DID_SIZE, 0, nullptr},
    {WC_STATIC, "Emphasis", kItem | SS_GROUPBOX, 140, 86, 70, 33, kNoId, 0, nullptr},
    {WC_BUTTON, "Underscore", kItem | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 145, 100, 62, 10, DID_UNDERSCORE, 0,
     nullptr},
    {WC_BUTTON, "Strikeout", kItem | WS_TABSTOP | BS_AUTOCHECKBOX, 145, 89, 62, 10, DID_STRIKEOUT, 0, nullptr},
    {WC_STATIC, "Sample", kItem | SS_GROUPBOX, 6, 22, 186, 60, kNoId, 0, nullptr},
    {WC_STATIC, "", kItem | SS_TEXT, 12, 27, 174, 44, DID_SAMPLE, 0, nullptr},
    {WC_STATIC, "Code page", kItem | SS_GROUPBOX, 198, 22, 64, 60, kNoId, 0, nullptr},
    {WC_BUTTON, "~850", kItem | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 203, 56, 56, 10, DID_CODEPAGE_850, 0,
     nullptr},
    {WC_BUTTON, "~UTF-8", kItem | BS_AUTORADIOBUTTON, 203, 44, 56, 10, DID_CODEPAGE_UTF8, 0, nullptr},
    {WC_BUTTON, "OK", kItem | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 6, 4, 44, 14, DID_OK, 0, nullptr},
    {WC_BUTTON, "Apply", kItem | WS_TABSTOP | BS_PUSHBUTTON, 54, 4, 44, 14, DID_APPLY_BUTTON, 0, nullptr},
    {WC_BUTTON, "Reset", kItem | WS_TABSTOP | BS_PUSHBUTTON, 102, 4, 44, 14, DID_RESET_BUTTON, 0, nullptr},
    {WC_BUTTON, "Cancel", kItem | WS_TABSTOP | BS_PUSHBUTTON, 150, 4, 44, 14, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "Help", kItem | WS_TABSTOP | BS_PUSHBUTTON, 198, 4, 44, 14, DID_HELP_BUTTON, 0, nullptr},
};
// Shown only once it is placed (centred or not).
const DLGTEMPLATEDEF kTemplate = {
    DID_FONT_DIALOG,   "Font", FCF_TITLEBAR, WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER, 40, 40, 268, 176, 850,
    std::size(kItems), kItems};
// WinLoadDlg finds a template by module and id, so this static one is wrapped in a resource table
// that Open registers under kFontDialogModule.
const DLGTEMPLATEDEF* const kDialogs[] = {&kTemplate};
const RESOURCETABLE kResources = {nullptr, 0, nullptr, 0, nullptr, 0, kDialogs, std::size(kDialogs),
                                  nullptr, 0, nullptr, 0, nullptr, 0};

// Guards the map, not the states in it. It is held for single lookups and changes, since handling
// a message can lead back into Of.
std::mutex registryLock;
// Owns the states: erasing an entry deletes the FontDialog, and pointers got from Of end with it.
std::map<HWND, std::unique_ptr<FontDialog>> registry;  // the open font dialogs' states
// DialogProc runs inside WinLoadDlg, before Open knows the frame, and picks the state up from
// here. Being per thread, it keeps dialogs opened on two threads at once from taking each other's
// state.
thread_local FontDialog* pendingState = nullptr;       // the state of the dialog WinLoadDlg is building here

// A FATTRS of nothing but zero bytes stands for "no font given", and Initialise then looks for the
// default one.
bool AllZero(const FATTRS& attrs) {
    static const FATTRS zero{};
    return std::memcmp(&attrs, &zero, sizeof zero) == 0;
}

// Climbs until the parent is the desktop or there is none; 0 gives 0. The callers rule out
// HWND_DESKTOP beforehand.
HWND TopLevelOf(HWND hwnd) {
    for (HWND parent; hwnd && (parent = WinQueryWindow(hwnd, QW_PARENT)) != HWND_DESKTOP && parent;) hwnd = parent;
    return hwnd;
}

// Centred on the owner's frame (the screen without one), kept on the screen.
POINTL CentredPosition(HWND owner, LONG cx, LONG cy) {
    const LONG screenX = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
               screenY = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    RECTL area{0, 0, screenX, screenY};
    SWP swp;
    HWND frame = (owner && owner != HWND_DESKTOP) ? TopLevelOf(owner) : 0;
    if (frame && WinQueryWindowPos(frame, &swp)) area = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    // A frame at x 100 with width 600 puts a dialog 400 wide at 100 + 200 / 2 = 200. The result is
    // in desktop coordinates.
    POINTL p{area.xLeft + (area.xRight - area.xLeft - cx) / 2, area.yBottom + (area.yTop - area.yBottom - cy) / 2};
    // The min comes before the max, so a dialog wider than the screen, where screenX - cx is
    // negative, ends at 0 with its left edge in view.
    p.x = std::max<LONG>(0, std::min(p.x, screenX - cx));
    p.y = std::max<LONG>(0, std::min(p.y, screenY - cy));
    return p;
}

// The first of two equally near values wins: with 10 and 12, a wish for 11 gives index 0. An empty
// vector also gives 0, so the caller has to check for that.
template <typename T>
size_t NearestIndex(const std::vector<T>& values, double want) {
    size_t best = 0;
    for (size_t i = 1; i < values.size(); ++i)
        if (std::abs(static_cast<double>(values[i]) - want) < std::abs(static_cast<double>(values[best]) - want))
            best = i;
    return best;
}

// Appends in the given order, so that a list position equals the index in the vector behind it;
// the selection handlers count on this.
void FillList(HWND dialog, USHORT id, const std::vector<std::string>& texts) {
    WinSendDlgItemMsg(dialog, id, LM_DELETEALL, 0, 0);
    for (const std::string& t : texts)
        WinSendDlgItemMsg(dialog, id, LM_INSERTITEM, MPFROMLONG(static_cast<ULONG>(LIT_END)), MPFROMP(t.c_str()));
}

// Selecting from code can raise the same notification as a click, so the callers set syncing_
// around this. Index 7 puts item 5 at the top; indices up to 2 leave the list at its start.
void SelectInList(HWND dialog, USHORT id, size_t index) {
    WinSendDlgItemMsg(dialog, id, LM_SELECTITEM, MPFROMLONG(static_cast<ULONG>(index)), MPFROMLONG(TRUE));
    // Keep the selection in sight, a few items below the top.
    WinSendDlgItemMsg(dialog, id, LM_SETTOPINDEX, MPFROMLONG(static_cast<ULONG>(index > 2 ? index - 2 : 0)), 0);
}

}  // namespace

FontDialog::FontDialog(FONTDLG* record) : record_(record) {}

// Null for a window that is no font dialog or whose state is gone. The lock does not outlast the
// call, so the pointer is good just until WM_DESTROY is handled.
FontDialog* FontDialog::Of(HWND dialog) {
    std::lock_guard<std::mutex> g(registryLock);
    auto it = registry.find(dialog);
    return it == registry.end() ? nullptr : it->second.get();
}

// Takes over the state, and puts the record into QWL_USER, where a hook procedure can get at it
// from the window handle.
void FontDialog::Bind(HWND dialog, std::unique_ptr<FontDialog> state) {
    state->dialog_ = dialog;
    WinSetWindowPtr(dialog, QWL_USER, state->record_);
    std::lock_guard<std::mutex> g(registryLock);
    registry[dialog] = std::move(state);
}

void FontDialog::Forget(HWND dialog) {
    // Declared before the lock guard and so destroyed after it: the state is deleted once the
    // mutex is free again.
    std::unique_ptr<FontDialog> gone;
    std::lock_guard<std::mutex> g(registryLock);
    auto it = registry.find(dialog);
    if (it == registry.end()) return;
    gone = std::move(it->second);
    registry.erase(it);
}

// Gives 0 on failure, the frame for a modeless dialog, and the record's lReturn for a modal one.
// The state keeps the record's pointer, so for a modeless dialog the record has to live as long as
// the window.
HWND FontDialog::Open(HWND parent, HWND owner, FONTDLG* record) {
    // A record of another size is turned away before anything is written to it.
    if (!record || record->cbSize != sizeof(FONTDLG)) return 0;
    // Has to come before WinLoadDlg, which looks for the template in this module.
    WinRegisterResources(kFontDialogModule, &kResources);
    const bool modal = !(record->fl & FNTS_MODELESS);
    record->lReturn = 0;
    record->lSRC = 0;

    // A plain pointer because the owner changes: Open owns the state until DialogProc takes it and
    // Bind hands it to the registry.
    auto* state = new FontDialog(record);
    state->modal_ = modal;
    FontDialog* outer = pendingState;  // a hook may open another font dialog from its WM_INITDLG
    pendingState = state;
    HWND frame = WinLoadDlg(parent, owner, DialogProc, kFontDialogModule, DID_FONT_DIALOG, record);
    // DialogProc clears pendingState when it takes the state. If it is still set, nobody else owns
    // the object and it is deleted here; otherwise the registry has it, even when loading failed
    // later.
    if (pendingState == state) delete state;  // no message ever reached the dialog
    pendingState = outer;
    if (!frame) {
        record->lSRC = 1;
        return 0;
    }

    SWP swp;
    WinQueryWindowPos(frame, &swp);
    // Without FNTS_CENTER there is no SWP_MOVE, so the position is ignored and the dialog stays
    // where the template put it.
    ULONG flags = SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER;
    POINTL at{swp.x, swp.y};
    if (record->fl & FNTS_CENTER) {
        at = CentredPosition(owner, swp.cx, swp.cy);
        // CentredPosition reckons on the desktop, while WinSetWindowPos expects coordinates of the
        // parent.
        if (parent && parent != HWND_DESKTOP) WinMapWindowPoints(HWND_DESKTOP, parent, &at, 1);
        flags |= SWP_MOVE;
    }
    WinSetWindowPos(frame, HWND_TOP, at.x, at.y, 0, 0, flags);
    // From here on a modeless dialog looks after itself: Close hides it and posts the message that
    // destroys it.
    if (!modal) return frame;

    WinProcessDlg(frame);
    if (FontDialog* d = Of(frame); d && !d->closed_) record->lReturn = DID_CANCEL;  // the loop ended without a close
    // Destroying the window deletes the state through WM_DESTROY, so from here on just the record
    // is read.
    if (WinIsWindow(0, frame)) WinDestroyWindow(frame);
    return static_cast<HWND>(record->lReturn);
}

// The first message on a new window, whichever it is, binds the waiting state. Messages after
// WM_DESTROY find none and get the default handling.
MRESULT FontDialog::DialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    FontDialog* d = Of(dialog);
    if (!d && pendingState) {
        d = pendingState;
        // Cleared at once: Open can tell by it that the state was taken, and a dialog opened from
        // the hook does not find this one waiting.
        pendingState = nullptr;
        Bind(dialog, std::unique_ptr<FontDialog>(d));
    }
    if (!d) return WinDefDlgProc(dialog, msg, mp1, mp2);
    // Done ahead of the hook, which thus finds the buttons already removed and moved when it sees
    // WM_INITDLG.
    if (msg == WM_INITDLG) d->PrepareControls();
    // Read from the record for each message, so the record must stay valid while the window
    // exists.
    PFNWP hook = d->record_->pfnDlgProc ? d->record_->pfnDlgProc : WinDefFontDlgProc;
    MRESULT result = hook(dialog, msg, mp1, mp2);
    // Comes after the hook, which may still need the state during WM_DESTROY. d dangles
    // afterwards; just the saved result is used.
    if (msg == WM_DESTROY) Forget(dialog);
    return result;
}

// A hook procedure gets here by calling WinDefFontDlgProc. If it keeps WM_INITDLG to itself,
// Initialise does not run and the lists stay empty.
MRESULT FontDialog::DefaultProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: Initialise(); return 0;
    case WM_CONTROL: {
        const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
        if (id == DID_NAME && code == LN_SELECT) FamilySelected();
        if ((id == DID_STYLE || id == DID_SIZE) && code == LN_SELECT) StyleOrSizeSelected();
        // A quick second click is reported as BN_DBLCLICKED, so both codes count. EmphasisClicked
        // asks the box for its state instead of toggling, so being told twice changes nothing.
        if ((id == DID_UNDERSCORE || id == DID_STRIKEOUT) && (code == BN_CLICKED || code == BN_DBLCLICKED))
            EmphasisClicked(id);
        if ((id == DID_CODEPAGE_850 || id == DID_CODEPAGE_UTF8) && (code == BN_CLICKED || code == BN_DBLCLICKED))
            CodePageClicked(id);
        // Enter (or a double click) in a list takes the choice, as OK does.
        if ((id == DID_NAME || id == DID_STYLE || id == DID_SIZE) && code == LN_ENTER)
            WinPostMsg(dialog_, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, 0));
        return 0;
    }
    // Enter in a list arrives here as a posted message, after its notification is finished and by
    // way of the hook.
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            WriteChoice(DID_OK);
            // Tells Close that lReturn is settled; without it Close would write DID_CANCEL over
            // the result.
            resultSet_ = true;
            // Sent as a message and not called directly, so that the hook sees the closing too.
            WinSendMsg(dialog_, WM_CLOSE, 0, 0);
            break;
        // Leaves resultSet_ alone: closing the dialog later without OK gives DID_CANCEL, though
        // the applied font stays in the record.
        case DID_APPLY_BUTTON: WriteChoice(DID_APPLY_BUTTON); break;
        // Goes back to the saved copy and not to the record, whose attributes Apply may have
        // overwritten.
        case DID_RESET_BUTTON: StartFrom(initial_); break;
        case DID_CANCEL:
            record_->lReturn = DID_CANCEL;
            resultSet_ = true;
            WinSendMsg(dialog_, WM_CLOSE, 0, 0);
            break;
        case DID_HELP_BUTTON:
            WinSendMsg(dialog_, WM_HELP, MPFROMSHORT(DID_HELP_BUTTON), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            break;
        default: break;  // the hook's own controls; nothing closes the dialog but OK and Cancel
        }
        return 0;
    case WM_CLOSE: Close(); return 0;
    // WM_DESTROY runs inside the WinDestroyWindow call and deletes this object, so no member may
    // be used after it.
    case kDestroyLater: {
        const HWND dialog = dialog_;  // this state goes with the window
        WinDestroyWindow(dialog);
        return 0;
    }
    default: return WinDefDlgProc(dialog_, msg, mp1, mp2);
    }
}

void FontDialog::PrepareControls() {
    // The buttons the flags leave out go; the others close up from the left.
    struct Button {
        USHORT id;
        bool wanted;
    };
    const Button buttons[] = {{DID_OK, true},
                              {DID_APPLY_BUTTON, (record_->fl & FNTS_APPLYBUTTON) != 0},
                              {DID_RESET_BUTTON, (record_->fl & FNTS_RESETBUTTON) != 0},
                              {DID_CANCEL, true},
                              {DID_HELP_BUTTON, (record_->fl & FNTS_HELPBUTTON) != 0}};
    // The places are collected before any button goes. In template units they are 6, 54, 102, 150
    // and 198; with just OK and Cancel wanted, Cancel moves from 150 to 54.
    std::vector<LONG> slots;
    for (const Button& b : buttons) {
        SWP swp;
        if (WinQueryWindowPos(WinWindowFromID(dialog_, b.id), &swp)) slots.push_back(swp.x);
    }
    size_t slot = 0;
    for (const Button& b : buttons) {
        HWND button = WinWindowFromID(dialog_, b.id);
        if (!button) continue;
        if (!b.wanted) {
            WinDestroyWindow(button);
            continue;
        }
        SWP swp;
        if (slot < slots.size() && WinQueryWindowPos(button, &swp))
            WinSetWindowPos(button, 0, slots[slot], swp.y, 0, 0, SWP_MOVE);
        // Counts just the buttons that stay, since the others have left the loop before this.
        ++slot;
    }
    if (record_->pszTitle && *record_->pszTitle) WinSetWindowText(dialog_, record_->pszTitle);
    // From now on SampleProc paints the sample; the former procedure is kept for the other
    // messages.
    if (HWND sample = WinWindowFromID(dialog_, DID_SAMPLE)) sampleProc_ = WinSubclassWindow(sample, SampleProc);
}

// Fills the family list first, because finding the family of the start font searches it. The font
// comes from the record's attributes if the flag says so, else from its family name, style and
// size, else from the default.
void FontDialog::Initialise() {
    const ULONG fl = record_->fl;
    // Holds pointers into the catalogue, whose entries therefore must stay in place while the
    // dialog is open.
    families_.clear();
    for (const FontFamilyEntry& e : FontCatalog::Instance().Families()) {
        // Each flag takes families out, so two opposite flags, such as bitmap only with vector
        // only, leave none and lead to the fallback below.
        if ((fl & FNTS_BITMAPONLY) && e.scalable) continue;
        if ((fl & FNTS_VECTORONLY) && !e.scalable) continue;
        if ((fl & FNTS_FIXEDWIDTHONLY) && !e.fixedPitch) continue;
        if ((fl & FNTS_PROPORTIONALONLY) && e.fixedPitch) continue;
        families_.push_back(&e);
    }
    if (families_.empty())  // filters that leave nothing leave the dialog usable
        for (const FontFamilyEntry& e : FontCatalog::Instance().Families()) families_.push_back(&e);
    ShowFamilies();

    FATTRS start{};
    if (fl & FNTS_INITFROMFATTRS) {
        start = record_->fAttrs;
    } else if (record_->pszFamilyname && record_->usFamilyBufLen > 0 && *record_->pszFamilyname) {
        // The name ends at its NUL or at the end of its buffer, whichever comes first.
        const std::string name(record_->pszFamilyname, strnlen(record_->pszFamilyname, record_->usFamilyBufLen));
        // For a name the catalogue does not have, start stays all zero and the default font is
        // used.
        if (const FontFamilyEntry* e = FontCatalog::Instance().Find(name)) {
            // fxPointSize has 16 fraction bits: 786432 / 65536 is 12 points. Zero or less means
            // 10.
            const double points = record_->fxPointSize > 0 ? record_->fxPointSize / 65536.0 : 10.0;
            start = FontCatalog::AttributesFor(*e, StyleOf(static_cast<USHORT>(record_->flStyle)), points);
        }
    }
    // Also reached when the record asked for its attributes to be used but they are all zero.
    if (AllZero(start)) {
        // The default font of a presentation space, named as the lists name it.
        const FONTMETRICS fm = FontCatalog::Measure(start);
        const std::string family(fm.szFamilyname, strnlen(fm.szFamilyname, sizeof fm.szFamilyname));
        if (const FontFamilyEntry* e = FontCatalog::Instance().Find(family))
            start = FontCatalog::AttributesFor(*e, kStyleNormal,
                                               fm.sNominalPointSize > 0 ? fm.sNominalPointSize / 10.0 : 10.0);
    }
    // What Reset returns to; nothing changes it after this.
    initial_ = start;
    StartFrom(start);
}

// Adds the names in the order of families_, so that the selected position can serve as an index
// into it.
void FontDialog::ShowFamilies() {
    std::vector<std::string> names;
    for (const FontFamilyEntry* e : families_) names.push_back(e->name);
    syncing_ = true;
    FillList(dialog_, DID_NAME, names);
    syncing_ = false;
}

// The attributes are kept exactly as given, so that OK straight away gives
// the caller back what it passed in; the lists show the nearest choice.
void FontDialog::StartFrom(const FATTRS& attrs) {
    current_ = attrs;
    family_ = FamilyOfAttributes(attrs);
    style_ = StyleOf(attrs.fsSelection);
    const FONTMETRICS fm = FontCatalog::Measure(attrs);
    // The metrics give tenths of a point, so 120 becomes 12.0.
    points_ = fm.sNominalPointSize > 0 ? fm.sNominalPointSize / 10.0 : 10.0;
    // While this is set the notification handlers return at once. Otherwise selecting the family
    // from code would rebuild current_ and lose the attributes as given.
    syncing_ = true;
    if (family_) {
        auto it = std::find(families_.begin(), families_.end(), family_);
        if (it != families_.end()) SelectInList(dialog_, DID_NAME, static_cast<size_t>(it - families_.begin()));
    }
    WinSendDlgItemMsg(dialog_, DID_UNDERSCORE, BM_SETCHECK,
                      MPFROMSHORT((attrs.fsSelection & FATTR_SEL_UNDERSCORE) ? 1 : 0), 0);
    WinSendDlgItemMsg(dialog_, DID_STRIKEOUT, BM_SETCHECK,
                      MPFROMSHORT((attrs.fsSelection & FATTR_SEL_STRIKEOUT) ? 1 : 0), 0);
    // Every code page but UTF-8 (0, the current one, included) is 850.
    const bool utf8 = attrs.usCodePage == kCodePageUtf8;
    WinSendDlgItemMsg(dialog_, DID_CODEPAGE_850, BM_SETCHECK, MPFROMSHORT(utf8 ? 0 : 1), 0);
    WinSendDlgItemMsg(dialog_, DID_CODEPAGE_UTF8, BM_SETCHECK, MPFROMSHORT(utf8 ? 1 : 0), 0);
    // A plain flag and not a counter: ShowChoice sets and clears it itself, so it comes after this
    // block and not inside it.
    syncing_ = false;
    ShowChoice();
}

// Fills the style and size lists for family_ and selects the entries
// nearest to style_ and points_.
void FontDialog::ShowChoice() {
    syncing_ = true;
    styles_.clear();
    sizes_.clear();
    if (family_) {
        // styles is a set of bits, one for each style; the loop fixes the order in which they are
        // listed.
        for (FontStyle s : {kStyleNormal, kStyleBold, kStyleItalic, kStyleBoldItalic})
            if (family_->styles & s) styles_.push_back(s);
        sizes_ = FontCatalog::SizesOf(*family_, record_->pszPtSizeList);
    }
    // Keeps the list from being empty, so that index 0 is valid further down.
    if (styles_.empty()) styles_.push_back(kStyleNormal);
    std::vector<std::string> texts;
    for (FontStyle s : styles_) texts.push_back(StyleName(s));
    FillList(dialog_, DID_STYLE, texts);
    // The same style, else one as bold, else one as slanted, else the first.
    const bool bold = style_ == kStyleBold || style_ == kStyleBoldItalic;
    const bool italic = style_ == kStyleItalic || style_ == kStyleBoldItalic;
    size_t pick = styles_.size();
    // pick equal to the size means "not found yet" and keeps both loops going. Bold italic, wanted
    // from a family with normal and bold, fails pass 0 and finds bold in pass 1.
    for (size_t pass = 0; pass < 3 && pick == styles_.size(); ++pass) {
        for (size_t i = 0; i < styles_.size() && pick == styles_.size(); ++i) {
            const FontStyle s = styles_[i];
            const bool b = s == kStyleBold || s == kStyleBoldItalic, it = s == kStyleItalic || s == kStyleBoldItalic;
            if ((pass == 0 && s == style_) || (pass == 1 && b == bold) || (pass == 2 && it == italic)) pick = i;
        }
    }
    // Happens, for example, when normal is wanted and the family has nothing but bold italic.
    if (pick == styles_.size()) pick = 0;
    // style_ and points_ follow what the lists show, while current_ is left alone here; that lets
    // StartFrom keep the caller's exact attributes.
    style_ = styles_[pick];
    SelectInList(dialog_, DID_STYLE, pick);

    texts.clear();
    for (double p : sizes_) texts.push_back(FontCatalog::SizeText(p));
    FillList(dialog_, DID_SIZE, texts);
    // Without sizes points_ keeps its value. Otherwise it snaps to the list: 11 becomes 10 when 10
    // and 12 are offered in that order.
    if (!sizes_.empty()) {
        const size_t at = NearestIndex(sizes_, points_);
        points_ = sizes_[at];
        SelectInList(dialog_, DID_SIZE, at);
    }
    syncing_ = false;
    if (HWND sample = WinWindowFromID(dialog_, DID_SAMPLE)) WinInvalidateRect(sample, nullptr, FALSE);
}

// The callers check the result against the bounds of their vector before they use it as an index.
LONG FontDialog::SelectedIndex(USHORT listId) const {
    return static_cast<LONG>(LONGFROMMR(
        WinSendDlgItemMsg(dialog_, listId, LM_QUERYSELECTION, MPFROMLONG(static_cast<ULONG>(LIT_FIRST)), 0)));
}

void FontDialog::FamilySelected() {
    if (syncing_) return;
    const LONG index = SelectedIndex(DID_NAME);
    // Choosing the same family again changes nothing, so the attributes the caller gave survive
    // such a click.
    if (index < 0 || static_cast<size_t>(index) >= families_.size() || families_[index] == family_) return;
    family_ = families_[index];
    // Has to run before the attributes are built: it moves style_ and points_ to values this
    // family offers.
    ShowChoice();
    const USHORT emphasis = current_.fsSelection & (FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT);
    const USHORT codePage = current_.usCodePage;
    // Builds the attributes anew, which would lose the emphasis and the code page; hence they are
    // saved before and put back after.
    current_ = FontCatalog::AttributesFor(*family_, style_, points_);
    current_.fsSelection |= emphasis;
    current_.usCodePage = codePage;
}

// Asks both lists whichever one has changed, then rebuilds current_ while keeping emphasis and
// code page as FamilySelected does.
void FontDialog::StyleOrSizeSelected() {
    if (syncing_ || !family_) return;
    const LONG style = SelectedIndex(DID_STYLE), size = SelectedIndex(DID_SIZE);
    if (style >= 0 && static_cast<size_t>(style) < styles_.size()) style_ = styles_[style];
    if (size >= 0 && static_cast<size_t>(size) < sizes_.size()) points_ = sizes_[size];
    const USHORT emphasis = current_.fsSelection & (FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT);
    const USHORT codePage = current_.usCodePage;
    current_ = FontCatalog::AttributesFor(*family_, style_, points_);
    current_.fsSelection |= emphasis;
    current_.usCodePage = codePage;
    if (HWND sample = WinWindowFromID(dialog_, DID_SAMPLE)) WinInvalidateRect(sample, nullptr, FALSE);
}

void FontDialog::EmphasisClicked(USHORT id) {
    if (syncing_) return;
    const USHORT bit = id == DID_UNDERSCORE ? FATTR_SEL_UNDERSCORE : FATTR_SEL_STRIKEOUT;
    const bool on = LONGFROMMR(WinSendDlgItemMsg(dialog_, id, BM_QUERYCHECK, 0, 0)) != 0;
    // Changes just the bit of this box, so underscore and strikeout can be combined and the style
    // bits stay.
    current_.fsSelection = on ? (current_.fsSelection | bit) : (current_.fsSelection & ~bit);
    if (HWND sample = WinWindowFromID(dialog_, DID_SAMPLE)) WinInvalidateRect(sample, nullptr, FALSE);
}

// Until a button is clicked current_ keeps the code page it was given: 437 shows as 850 in the
// dialog but goes back to the caller as 437.
void FontDialog::CodePageClicked(USHORT id) {
    if (syncing_) return;
    current_.usCodePage = id == DID_CODEPAGE_UTF8 ? kCodePageUtf8 : 850;
    if (HWND sample = WinWindowFromID(dialog_, DID_SAMPLE)) WinInvalidateRect(sample, nullptr, FALSE);
}

// Shared by OK and Apply; result is the id of the button and becomes lReturn.
void FontDialog::WriteChoice(LONG result) {
    FATTRS attrs = current_;
    attrs.usRecordLength = sizeof(FATTRS);
    record_->fAttrs = attrs;
    // The catalogue's name goes first, since the face name in the attributes may be one that
    // merely maps to this family. The face name is bounded because it may fill its array without a
    // NUL.
    const std::string family =
        family_ ? family_->name : std::string(attrs.szFacename, strnlen(attrs.szFacename, FACESIZE));
    win::CopyToBuffer(family, record_->usFamilyBufLen, record_->pszFamilyname);
    const FONTMETRICS fm = FontCatalog::Measure(attrs);
    // Here 12.5 points become 819200; in sNominalPointSize below, in tenths, they become 125.
    record_->fxPointSize = static_cast<FIXED>(std::lround(points_ * 65536.0));
    record_->flStyle = attrs.fsSelection;
    record_->lEmHeight = fm.lEmHeight;
    record_->lXHeight = fm.lXHeight;
    record_->lExternalLeading = fm.lExternalLeading;
    record_->sNominalPointSize = static_cast<SHORT>(std::lround(points_ * 10));
    record_->usWeight = fm.usWeightClass;
    record_->usWidth = fm.usWidthClass;
    record_->lReturn = result;
    record_->lSRC = 0;
}

void FontDialog::Close() {
    // A second WM_CLOSE can arrive before a modeless window is destroyed, and must not post the
    // destruction twice.
    if (closed_) return;
    closed_ = true;
    // Closed by other means than OK or Cancel, which counts as Cancel.
    if (!resultSet_) record_->lReturn = DID_CANCEL;
    if (modal_) {
        // Ends the WinProcessDlg call in Open, which then destroys the window.
        WinDismissDlg(dialog_, static_cast<ULONG>(record_->lReturn));
        return;
    }
    // Asked before hiding, as a hidden window may no longer be the active one. Just a dialog that
    // was active passes the activation to its owner.
    const bool wasActive = WinQueryActiveWindow(HWND_DESKTOP) == dialog_;
    WinShowWindow(dialog_, FALSE);
    HWND owner = WinQueryWindow(dialog_, QW_OWNER);
    if (wasActive && owner && owner != HWND_DESKTOP && WinIsWindow(0, owner))
        WinSetActiveWindow(HWND_DESKTOP, TopLevelOf(owner));
    WinPostMsg(dialog_, kDestroyLater, 0, 0);
}

// Tries the face name, ignoring case, then the family the font really measures as, then the first
// one listed. Null comes out just when there are no families at all.
const FontFamilyEntry* FontDialog::FamilyOfAttributes(const FATTRS& attrs) const {
    const std::string face(attrs.szFacename, strnlen(attrs.szFacename, FACESIZE));
    auto listed = [this](const std::string& name) -> const FontFamilyEntry* {
        for (const FontFamilyEntry* e : families_)
            if (strcasecmp(e->name.c_str(), name.c_str()) == 0) return e;
        return nullptr;
    };
    if (const FontFamilyEntry* e = listed(face)) return e;
    // A name the layer maps (or substitutes): the family it selects.
    const FONTMETRICS fm = FontCatalog::Measure(attrs);
    if (const FontFamilyEntry* e = listed(std::string(fm.szFamilyname, strnlen(fm.szFamilyname, FACESIZE)))) return e;
    return families_.empty() ? nullptr : families_.front();
}

MRESULT FontDialog::SampleProc(HWND sample, ULONG msg, MPARAM mp1, MPARAM mp2) {
    FontDialog* d = nullptr;
    // The sample has no link of its own to the state, so the nearest ancestor found in the
    // registry supplies it.
    for (HWND w = WinQueryWindow(sample, QW_PARENT); w && w != HWND_DESKTOP && !d; w = WinQueryWindow(w, QW_PARENT))
        d = Of(w);
    if (!d) return WinDefWindowProc(sample, msg, mp1, mp2);
    if (msg == WM_PAINT) {
        d->PaintSample(sample);
        return 0;
    }
    // The other messages go to the procedure that PrepareControls replaced, so the control goes on
    // behaving as a static text.
    return d->sampleProc_ ? d->sampleProc_(sample, msg, mp1, mp2) : WinDefWindowProc(sample, msg, mp1, mp2);
}

// The sample text in the chosen font, in the record's colours, read at
// every paint: whoever changes clrFore or clrBack invalidates the sample.
void FontDialog::PaintSample(HWND sample) {
    HPS hps = WinBeginPaint(sample, 0, nullptr);
    if (!hps) return;
    RECTL r;
    WinQueryWindowRect(sample, &r);
    WinFillRect(hps, &r, record_->clrBack);
    // A sunken edge around the sample.
    const RECTL edges[] = {{r.xLeft, r.yTop - 1, r.xRight, r.yTop},
                           {r.xLeft, r.yBottom, r.xLeft + 1, r.yTop},
                           {r.xLeft, r.yBottom, r.xRight, r.yBottom + 1},
                           {r.xRight - 1, r.yBottom, r.xRight, r.yTop}};
    // The first two edges, top and left, are dark and the other two light, which makes the field
    // look sunken.
    for (int i = 0; i < 4; ++i) WinFillRect(hps, &edges[i], i < 2 ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT);

    // If the font cannot be made, the sample is still drawn, in the default font.
    if (GpiCreateLogFont(hps, nullptr, kSampleFont, &current_) != GPI_ERROR) GpiSetCharSet(hps, kSampleFont);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    const char* text = (record_->pszPreview && *record_->pszPreview) ? record_->pszPreview : kDefaultPreview;
    const LONG length = static_cast<LONG>(std::min<size_t>(std::strlen(text), 511));
    const LONG width = GpiQueryTextWidth(hps, length, text);
    // y is the baseline and counts upwards: in a field 88 high, a font 20 high with a descender of
    // 4 gets (88 - 20) / 2 + 4 = 38. Text wider than the field starts at 4 so that its beginning
    // shows.
    POINTL at{std::max<LONG>(4, (r.xRight - width) / 2), (r.yTop - fm.lMaxBaselineExt) / 2 + fm.lMaxDescender};
    const CHARBUNDLE bundle{record_->clrFore, record_->clrBack, FM_OVERPAINT, BM_LEAVEALONE};
    GpiSetAttrs(hps, PRIM_CHAR, CBB_COLOR | CBB_BACK_COLOR | CBB_MIX_MODE | CBB_BACK_MIX_MODE, 0, &bundle);
    GpiCharStringAt(hps, &at, length, text);
    // A set that is still selected cannot be deleted, so the default goes back in first.
    GpiSetCharSet(hps, LCID_DEFAULT);
    GpiDeleteSetId(hps, kSampleFont);
    WinEndPaint(hps);
}

}  // namespace stddlg

using stddlg::FontDialog;

HWND WinFontDlg(HWND parent, HWND owner, FONTDLG* dialog) { return FontDialog::Open(parent, owner, dialog); }

// What a hook procedure calls for messages it does not handle itself. For a window without a font
// dialog state it acts like WinDefDlgProc.
MRESULT WinDefFontDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    FontDialog* d = FontDialog::Of(dialog);
    return d ? d->DefaultProc(msg, mp1, mp2) : WinDefDlgProc(dialog, msg, mp1, mp2);
}
