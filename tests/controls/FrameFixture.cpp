/*
 * Runs a real frame window on a UI thread and keeps what its client hears, so that tests can
 * compare messages. Input injected by the test thread reaches ClientProc on the UI thread, which
 * appends to one record under a lock; Take() hands that record over and empties it. Two switches
 * make the client act while the Help pulldown is opening. The resources must be registered before
 * a frame is made, which the UiThread constructor sees to, and the test thread waits for idle
 * before it reads.
 */
#include "FrameFixture.h"

#include <iterator>

#include "controls/Menu.h"

namespace frame_test {

namespace {

std::mutex recordLock;
std::vector<Msg> record;      // guarded by recordLock
CreateSeen createSeen;        // guarded by recordLock
bool createReturned = false;  // UI thread only
bool disableIndex = false;    // UI thread only
bool boxOnInit = false;       // UI thread only

void Record(Msg m) {
    std::lock_guard<std::mutex> g(recordLock);
    record.push_back(m);
}

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: {
        HWND frame = WinQueryWindow(hwnd, QW_PARENT);
        // createReturned is still false if this message arrives from inside WinCreateStdWindow,
        // which is how a test tells the order of the two.
        CreateSeen seen{WinWindowFromID(frame, FID_MENU) != 0, WinWindowFromID(frame, FID_VERTSCROLL) != 0,
                        WinWindowFromID(frame, FID_HORZSCROLL) != 0, createReturned};
        {
            // The inner block releases recordLock before Record() takes it again; std::mutex is
            // not recursive, so holding it across that call would deadlock.
            std::lock_guard<std::mutex> g(recordLock);
            createSeen = seen;
        }
        Record(Msg{WM_CREATE, 0, 0});
        return 0;
    }
    case WM_SIZE:
    case WM_COMMAND:
    case WM_VSCROLL:
    case WM_HSCROLL: Record(Msg{msg, LONGFROMMP(mp1), LONGFROMMP(mp2)}); return 0;
    case WM_CLOSE: Record(Msg{msg, 0, 0}); return 0;
    case WM_HELP: Record(Msg{msg, LONGFROMMP(mp1), LONGFROMMP(mp2)}); return 0;
    case WM_INITMENU:
        // The menu window is stored by its id, not its handle, so that the message can be compared
        // with a constant from InitMenu().
        Record(Msg{msg, LONGFROMMP(mp1), WinQueryWindowUShort(HWNDFROMMP(mp2), QWS_ID)});
        if (disableIndex && SHORT1FROMMP(mp1) == kHelp) {
            HWND menu = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU);
            // The first pair names the item, with TRUE to search submenus; the second is mask and
            // value, so only the MIA_DISABLED bit changes.
            WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kIndex, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
        }
        if (boxOnInit && SHORT1FROMMP(mp1) == kHelp)
            WinMessageBox(HWND_DESKTOP, hwnd, "Error 12 Cannot find Help", "help.hlp", 0, MB_OK | MB_ERROR);
        break;
    case WM_CHAR:
        // Key releases are left out, so one keystroke gives one entry. mp1 is stored as 0, which
        // means a test can compare the key but not its modifiers.
        if (!(SHORT1FROMMP(mp1) & KC_KEYUP)) Record(Msg{msg, 0, LONGFROMMP(mp2)});
        // Alt+K is the client's own shortcut: the frame never hears of it.
        if ((SHORT1FROMMP(mp1) & KC_ALT) && (SHORT1FROMMP(mp2) == 'k' || SHORT1FROMMP(mp2) == 'K'))
            return MRFROMLONG(TRUE);
        break;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// ---- Resources ------------------------------------------------------------------
const MENUITEMDEF fileItems[] = {
    {kOpen, MIS_TEXT, 0, "~Open\tAlt+O", nullptr},
    {kClose, MIS_TEXT, 0, "~Close", nullptr},
    {0xFFFF, MIS_SEPARATOR, MIA_DISABLED, nullptr, nullptr},
    {kDisabled, MIS_TEXT, MIA_DISABLED, "~Disabled", nullptr},
};
const MENUDEF fileMenu = {kFile, 850, std::size(fileItems), fileItems};
const MENUITEMDEF viewItems[] = {
    {kNumbers, MIS_TEXT, 0, "~Numbers\tAlt+N", nullptr},
    {kWrap, MIS_TEXT, 0, "~Wrap", nullptr},
};
const MENUDEF viewMenu = {kView, 850, std::size(viewItems), viewItems};
const MENUITEMDEF helpItems[] = {
    {kIndex, MIS_TEXT, 0, "~Index", nullptr},
    {0xFFFF, MIS_SEPARATOR, MIA_DISABLED, nullptr, nullptr},
    {kAbout, MIS_TEXT, 0, "~About", nullptr},
};
const MENUDEF helpMenu = {kHelp, 850, std::size(helpItems), helpItems};
// kGo has no submenu and so acts as a command straight from the bar, between entries that open
// pulldowns.
const MENUITEMDEF barItems[] = {
    {kFile, MIS_TEXT | MIS_SUBMENU, 0, "~File", &fileMenu},
    {kGo, MIS_TEXT, 0, "~Go", nullptr},
    {kView, MIS_TEXT | MIS_SUBMENU, 0, "~View", &viewMenu},
    {kHelp, MIS_TEXT | MIS_SUBMENU, 0, "~Help", &helpMenu},
};
const MENUDEF bar = {kResources, 850, std::size(barItems), barItems};
const MENUDEF* const menus[] = {&bar};

// A red square with a white cross: easy to find in a snapshot.
const char* const iconRows[] = {
    "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr", "rrrrrrwwwwrrrrrr", "rrrrrrwwwwrrrrrr",
    "rrrrrrwwwwrrrrrr", "rrrrrrwwwwrrrrrr", "rrwwwwwwwwwwwwrr", "rrwwwwwwwwwwwwrr",
    "rrwwwwwwwwwwwwrr", "rrwwwwwwwwwwwwrr", "rrrrrrwwwwrrrrrr", "rrrrrrwwwwrrrrrr",
    "rrrrrrwwwwrrrrrr", "rrrrrrwwwwrrrrrr", "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr",
};
const ICONPALETTEENTRY iconPalette[] = {{'r', 0xFFE00000}, {'w', 0xFFFFFFFF}};
const ICONDEF icon = {kResources, 16, 16, iconRows, std::size(iconPalette), iconPalette};
const ICONDEF* const icons[] = {&icon};

const RESOURCETABLE resources = {menus, std::size(menus), nullptr, 0,       nullptr, 0,     nullptr,
                                 0,     nullptr,          0,       nullptr, 0,       icons, std::size(icons)};

}  // namespace

// Prints each parameter as its low and high 16 bits, since most are packed pairs: Command(kOpen)
// shows mp1 as (101, 0). The stream is set back to decimal after the message number.
std::ostream& operator<<(std::ostream& os, const Msg& m) {
    return os << "{msg 0x" << std::hex << m.msg << ", mp1 (" << std::dec << (m.mp1 & 0xFFFF) << ", " << (m.mp1 >> 16)
              << "), mp2 (" << (m.mp2 & 0xFFFF) << ", " << (m.mp2 >> 16) << ")}";
}

// The swap empties the record under the same lock that reads it, so a message arriving meanwhile
// lands in this batch or the next and is not lost.
std::vector<Msg> Take() {
    std::lock_guard<std::mutex> g(recordLock);
    std::vector<Msg> out;
    out.swap(record);
    return out;
}

CreateSeen LastCreate() {
    std::lock_guard<std::mutex> g(recordLock);
    return createSeen;
}

// No lock is taken here, so call it on the UI thread, where ClientProc reads the flag.
void DisableIndexOnInit(bool on) { disableIndex = on; }
void MessageBoxOnInit(bool on) { boxOnInit = on; }

// The base class is built first, so Run() can be used here.
UiThread::UiThread() {
    Run([] {
        WinRegisterResources(0, &resources);
        WinRegisterClass(0, kClientClass, ClientProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0);
    });
}

// The record and the switches are globals that outlive the thread; left set, they would leak into
// the next test.
UiThread::~UiThread() {
    Take();
    disableIndex = false;
    boxOnInit = false;
}

void FrameTest::SetUp() {
    ui = new UiThread();
    frame = MakeFrame(kStdFlags, &client);
    ASSERT_NE(frame, 0u);
    ui->Run([&] { WinShowWindow(frame, TRUE); });
    layer_testing::WaitIdle();
    // Creating and showing the frame has already sent the client messages; dropping them lets a
    // test see only what it causes.
    Take();
}

// gtest calls this even when the ASSERT in SetUp fails, so the thread is ended then as well.
void FrameTest::TearDown() {
    delete ui;
    ui = nullptr;
}

HWND FrameTest::MakeFrame(ULONG flags, HWND* clientOut) {
    HWND made = 0;
    ui->Run([&] {
        // Reset for each frame; otherwise a second one would find the true left by the first.
        createReturned = false;
        made = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, "Test Frame", 0, 0, kResources, clientOut);
        createReturned = true;
    });
    layer_testing::WaitIdle();
    return made;
}

// Maps the window's origin to the screen and adds its size. A 300 by 200 window at (300, 300)
// gives 300, 300, 600, 500, with yTop above yBottom.
RECTL ScreenRect(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    POINTL o{0, 0};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &o, 1);
    return RECTL{o.x, o.y, o.x + r.xRight, o.y + r.yTop};
}

POINTL Centre(const RECTL& r) { return POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2}; }

RECTL ItemRect(HWND menu, USHORT id) {
    RECTL r{};
    // EXPECT is used because ASSERT cannot return a value; on failure the caller goes on with
    // whatever r holds, zeros if nothing was written.
    EXPECT_TRUE(WinSendMsg(menu, controls::kMenuQueryItemRect, MPFROM2SHORT(id, TRUE), MPFROMP(&r))) << "item " << id;
    return r;
}

void ClickAt(POINTL p) {
    layer_testing::Click(p.x, p.y);
    layer_testing::WaitIdle();
}

HWND Pulldown(HWND menu, USHORT id) {
    HWND found = 0;
    // The first call only asks for the number of windows, the second fills the list. A pulldown is
    // a top-level window owned by its menu, so both the owner and the id must match.
    ULONG n = WinQueryTopLevelWindows(nullptr, 0);
    std::vector<HWND> tops(n);
    WinQueryTopLevelWindows(tops.data(), n);
    for (HWND h : tops)
        if (WinQueryWindow(h, QW_OWNER) == menu && WinQueryWindowUShort(h, QWS_ID) == id) found = h;
    return found;
}

bool InMenuMode(HWND menu) { return WinSendMsg(menu, controls::kMenuQueryMode, 0, 0) != nullptr; }

void AltAlone() {
    layer_testing::InjectKey(VK_ALT, true, KC_ALT);
    layer_testing::InjectKey(VK_ALT, false, 0);
}

// The letter comes between press and release of Alt, which sets this apart from AltAlone().
// Neither waits for idle; the caller does that before looking at the result.
void AltLetter(char letter) {
    layer_testing::InjectKey(VK_ALT, true, KC_ALT);
    layer_testing::InjectChar(letter, KC_ALT);
    layer_testing::InjectKey(VK_ALT, false, 0);
}

}  // namespace frame_test
