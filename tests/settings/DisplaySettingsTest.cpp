// The hex font attributes and the font each mode paints with.
#include <gtest/gtest.h>

#include <cstring>

#include "gpi/Gpi.h"
#include "settings/DisplaySettings.h"

namespace {

struct Space {
    Space() : surface(64, 64) { hps = gpi::CreatePresentationSpace(&surface, {0, 0}, {{0, 0, 64, 64}}, ""); }
    ~Space() { gpi::DestroyPresentationSpace(hps); }
    gpi::Surface surface;
    HPS hps;
};

TEST(DisplaySettings, HexFontAttrsAreSystemMonospaced16By8) {
    std::memset(&HexFontAttrs, 0x77, sizeof HexFontAttrs);
    FillHexFontAttrs();
    FATTRS expected{};
    expected.usRecordLength = 56;
    std::memcpy(expected.szFacename, "System Monospaced", 17);
    expected.lMaxBaselineExt = 16;
    expected.lAveCharWidth = 8;
    // Byte for byte, zeros after the name included: the record is stored as is.
    EXPECT_EQ(std::memcmp(&HexFontAttrs, &expected, sizeof expected), 0);
}

TEST(DisplaySettings, EachModeSelectsItsFontAsLogicalFont10) {
    DisplaySettings = DisplaySettingsRecord{};
    FillHexFontAttrs();
    Space s;
    const FONTMETRICS text = SelectViewFont(s.hps, ViewMode::Text);
    EXPECT_EQ(GpiQueryCharSet(s.hps), VIEW_FONT_ID);
    EXPECT_STREQ(text.szFamilyname, "DejaVu Sans");  // no font chosen: the default
    EXPECT_TRUE(GpiDeleteSetId(s.hps, VIEW_FONT_ID));

    const FONTMETRICS hex = SelectViewFont(s.hps, ViewMode::Hex);
    EXPECT_EQ(GpiQueryCharSet(s.hps), VIEW_FONT_ID);
    EXPECT_STREQ(hex.szFamilyname, "Terminus");
    EXPECT_EQ(hex.lAveCharWidth, 8);
    EXPECT_EQ(hex.lMaxBaselineExt, 16);
    EXPECT_TRUE(GpiDeleteSetId(s.hps, VIEW_FONT_ID));
}

TEST(DisplaySettings, AChosenFontChangesTextModeOnly) {
    DisplaySettings = DisplaySettingsRecord{};
    FillHexFontAttrs();
    DisplaySettings.textFont.usRecordLength = 56;
    std::strcpy(DisplaySettings.textFont.szFacename, "DejaVu Sans Mono Bold");
    DisplaySettings.textFont.lMaxBaselineExt = 22;
    // A family name longer than the eight characters of a logical font name.
    std::strcpy(DisplaySettings.fontFamilyName, "DejaVu Sans Mono");
    Space s;
    const FONTMETRICS text = SelectViewFont(s.hps, ViewMode::Text);
    EXPECT_STREQ(text.szFamilyname, "DejaVu Sans Mono");
    EXPECT_EQ(text.lMaxBaselineExt, 22);
    EXPECT_TRUE(text.fsSelection & FATTR_SEL_BOLD);
    GpiDeleteSetId(s.hps, VIEW_FONT_ID);
    const FONTMETRICS hex = SelectViewFont(s.hps, ViewMode::Hex);
    EXPECT_STREQ(hex.szFamilyname, "Terminus");
    GpiDeleteSetId(s.hps, VIEW_FONT_ID);
}

}  // namespace
