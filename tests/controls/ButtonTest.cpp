// Push buttons, radio buttons and check boxes under the mouse and the
// keyboard, and how they look when they matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/DialogFixture.h"
#include "gpi/Gpi.h"

using namespace dialog_test;
using layer_testing::PressKey;
using layer_testing::WaitIdle;

namespace {

// Drives the dialog's buttons with injected mouse and key input, then checks what the controls
// answer, what they draw and what the dialog procedure logged. The fixture gives each test a newly
// loaded dialog and an emptied log. Input comes from the test thread, so a test has to let the UI
// thread go idle before it looks at the outcome; Focus and ClickWindow do that themselves.
// Heard().Take() empties the log as it reads it, so an expectation covers only what arrived since
// the previous Take.
class ButtonTest : public DialogFixture {
protected:
    // One digit per button in the order Alpha, Beta, Gamma, Check: "1001" means Alpha and the
    // check box are checked.
    std::string Checks() {
        std::string s;
        for (USHORT id : {ID_ALPHA, ID_BETA, ID_GAMMA, ID_CHECK}) s += std::to_string(Send(id, BM_QUERYCHECK));
        return s;
    }
    // The darkest pixel inside a window, away from its edges.
    ULONG DarkestInside(HWND hwnd, LONG inset) {
        layer_testing::WindowPixels px(hwnd);
        // Only the low byte of a pixel is compared, which is enough to tell black from grey. The
        // search starts at the lightest value, so an inset that leaves no pixels gives 0xFF.
        ULONG darkest = 0xFF;
        for (LONG y = inset; y < px.Height() - inset; ++y)
            for (LONG x = inset; x < px.Width() - inset; ++x) darkest = std::min(darkest, px.At(x, y) & 0xFF);
        return darkest;
    }
};

TEST_F(ButtonTest, ClicksCheckWithinTheirGroupOnly) {
    struct Step {
        USHORT click;
        std::string checks;  // Alpha, Beta, Gamma, Check afterwards
    };
    // The rows share one dialog, so each starts from the state the row before it left. The fourth
    // clicks Gamma while it is already checked: the digits stay "0011", yet the notification is
    // still expected.
    const Step steps[] = {
        {ID_BETA, "0100"},  {ID_GAMMA, "0010"}, {ID_CHECK, "0011"},
        {ID_GAMMA, "0011"}, {ID_ALPHA, "1001"}, {ID_CHECK, "1000"},
    };
    for (const Step& s : steps) {
        ClickWindow(Item(s.click));
        EXPECT_EQ(Checks(), s.checks) << "after clicking " << s.click;
        EXPECT_EQ(Heard().Take(), std::vector<std::string>{"CONTROL " + std::to_string(s.click) + " 1"});
    }
    EXPECT_EQ(Send(ID_BETA, BM_QUERYCHECKINDEX), 0u) << "Alpha is checked, first in the group";
    // BM_SETCHECK answers the previous state and leaves the others alone.
    EXPECT_EQ(Send(ID_GAMMA, BM_SETCHECK, MPFROMSHORT(1)), 0u);
    EXPECT_EQ(Checks(), "1010");
    // Alpha and Gamma are both checked now, and the answer is the index of the first of them.
    EXPECT_EQ(Send(ID_ALPHA, BM_QUERYCHECKINDEX), 0u);
}

TEST_F(ButtonTest, SpaceClicksTheFocusedButton) {
    Focus(ID_CHECK);
    PressKey(VK_SPACE);
    WaitIdle();
    EXPECT_EQ(Checks(), "0001");
    Focus(ID_ALPHA);
    PressKey(VK_SPACE);
    WaitIdle();
    EXPECT_EQ(Checks(), "1001");
    // The log is read only here, so it also shows that giving a button the focus adds no line of
    // its own.
    EXPECT_EQ(Heard().Take(), (std::vector<std::string>{"CONTROL 31 1", "CONTROL 21 1"}));
}

TEST_F(ButtonTest, APushButtonCommandsOnlyWhenReleasedOverIt) {
    HWND two = Item(ID_TWO);
    POINTL c = CentreOf(two);
    layer_testing::InjectMouseMove(c.x, c.y);
    layer_testing::InjectMouseButton(1, true, c.x, c.y);
    WaitIdle();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(two, BM_QUERYHILITE, 0, 0)), 1u) << "drawn pressed while held";
    // 200 pixels from the centre is well off the button, so the release there must drop the
    // pressed look without sending a command.
    layer_testing::InjectMouseMove(c.x, c.y + 200);
    layer_testing::InjectMouseButton(1, false, c.x, c.y + 200);
    WaitIdle();
    EXPECT_TRUE(Heard().Take().empty());
    EXPECT_EQ(LONGFROMMR(WinSendMsg(two, BM_QUERYHILITE, 0, 0)), 0u);
    ClickWindow(two);
    Ui([&] { WinSendMsg(Item(DID_OK), BM_CLICK, 0, 0); });
    WaitIdle();
    // Neither the press nor the release away from the button left a line, so the first entry comes
    // from the complete click and the second from BM_CLICK on OK.
    EXPECT_EQ(Heard().Take(), (std::vector<std::string>{"COMMAND 12 1", "COMMAND 1 1"}));
}

TEST_F(ButtonTest, ADisabledButtonIsGreyAndDeaf) {
    HWND two = Item(ID_TWO);
    // The inset of 4 keeps the button's dark frame out of the search, so the darkest pixel found
    // belongs to the text.
    EXPECT_LT(DarkestInside(two, 4), 0x40u) << "black text while enabled";
    Ui([&] { WinEnableWindow(two, FALSE); });
    WaitIdle();
    EXPECT_GE(DarkestInside(two, 4), 0x70u) << "grey text while disabled";
    ClickWindow(two);
    EXPECT_TRUE(Heard().Take().empty());
    Ui([&] { WinEnableWindow(Item(ID_CHECK), FALSE); });
    ClickWindow(Item(ID_CHECK));
    EXPECT_EQ(Checks(), "0000");
}

TEST_F(ButtonTest, TheDefaultFrameFollowsTheFocusAmongPushButtons) {
    // The second line of the frame, one pixel in from the edge, is black
    // only on the button that Enter would press.
    auto defaultFrame = [&](USHORT id) {
        SWP swp;
        WinQueryWindowPos(Item(id), &swp);
        // The mask drops the top byte, so only the colour is compared with black. The pixel is
        // read from the drawn window, so the caller must have waited for repainting, as Focus
        // does.
        return (layer_testing::WindowPixel(Item(id), 1, swp.cy / 2) & 0xFFFFFF) == 0;
    };
    Focus(ID_ENTRY);
    EXPECT_TRUE(defaultFrame(DID_OK));
    EXPECT_FALSE(defaultFrame(ID_TWO));
    Focus(ID_TWO);
    EXPECT_FALSE(defaultFrame(DID_OK));
    EXPECT_TRUE(defaultFrame(ID_TWO));
    // A check box is no push button, so it does not take the frame and OK gets it back.
    Focus(ID_CHECK);
    EXPECT_TRUE(defaultFrame(DID_OK));
    EXPECT_FALSE(defaultFrame(ID_TWO));
    // With no button marked default the OK button is the default, and
    // wears the frame as well.
    Ui([&] { WinSendMsg(Item(DID_OK), BM_SETDEFAULT, MPFROMSHORT(FALSE), 0); });
    Focus(ID_ALPHA);
    EXPECT_TRUE(defaultFrame(DID_OK));
    Focus(ID_TWO);
    EXPECT_FALSE(defaultFrame(DID_OK));
    EXPECT_TRUE(defaultFrame(ID_TWO));
    Focus(ID_ENTRY);
    EXPECT_TRUE(defaultFrame(DID_OK));
    EXPECT_FALSE(defaultFrame(ID_TWO));
}

class PlainButtonTest : public DialogFixture {
protected:
    // SetUp asks for the id after construction, so this override decides which template is loaded.
    ULONG TemplateId() const override { return IDD_PLAIN_CHECKS; }
};

TEST_F(PlainButtonTest, ButtonsThatAreNotAutomaticOnlyTellTheirOwner) {
    for (USHORT id : {ID_MANUAL_CHECK, ID_MANUAL_RADIO}) {
        SCOPED_TRACE(id);
        ClickWindow(Item(id));
        EXPECT_EQ(Send(id, BM_QUERYCHECK), 0u);
        EXPECT_EQ(Heard().Take(), std::vector<std::string>{"CONTROL " + std::to_string(id) + " 1"});
        // The click only notified, so the previous state answered here is still 0; it is this
        // message that sets the check.
        EXPECT_EQ(Send(id, BM_SETCHECK, MPFROMSHORT(1)), 0u);
        EXPECT_EQ(Send(id, BM_QUERYCHECK), 1u);
    }
}

}  // namespace
