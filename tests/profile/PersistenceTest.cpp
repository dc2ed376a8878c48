// The viewer's settings in the profile: the three entries' exact bytes,
// entries of the wrong size, and the first save.
#include <cstring>

#include "profile/ProfileHome.h"
#include "settings/DisplaySettings.h"
#include "settings/Persistence.h"
#include "view/ViewState.h"

namespace {

// Checks that LoadSettings and SaveSettings carry the globals DisplaySettings and ViewState to and
// from the profile byte for byte. The fixture gives each test an empty profile folder and resets
// both globals, since they outlive a single test. Tests either set the globals, save and query the
// raw entries, or write raw entries, load and look at the globals.
const char kApp[] = "MOXT ViewerII";

class PersistenceTest : public ProfileHome {
protected:
    void SetUp() override {
        ProfileHome::SetUp();
        DisplaySettings = DisplaySettingsRecord{};
        ViewState = ViewStateRecord{};
    }
};

// Multi-byte fields mostly get bytes that differ from each other, so a swapped byte order or field
// shows up. Starting from zeroes also fixes the bytes behind the face name, which the later memcmp
// compares.
FATTRS SampleFont() {
    FATTRS f = {};
    f.usRecordLength = 56;
    f.fsSelection = 0x0102;
    f.lMatch = -0x01020304;
    std::strcpy(f.szFacename, "DejaVu Sans Mono Bold");
    f.idRegistry = 0x0506;
    f.usCodePage = 850;
    f.lMaxBaselineExt = 0x0708090A;
    f.lAveCharWidth = -8;
    f.fsType = 0x0B0C;
    f.fsFontUse = 0x0D0E;
    return f;
}

// The sample font as the "Font" entry holds it, built by hand.
Bytes SampleFontBytes() {
    // Little-endian fields: 56 is 38 00, 0x0102 is 02 01, and -0x01020304 is 0xFEFDFCFC, stored as
    // FC FC FD FE.
    Bytes b = {0x38, 0x00, 0x02, 0x01, 0xFC, 0xFC, 0xFD, 0xFE};
    std::string face = "DejaVu Sans Mono Bold";
    face.resize(32, '\0');
    b.insert(b.end(), face.begin(), face.end());
    // The last 16 bytes: 850 is 0x0352 and becomes 52 03, -8 becomes F8 FF FF FF. With 8 bytes
    // before the name and 32 for it, the entry is 56 bytes long.
    for (int x : {0x06, 0x05, 0x52, 0x03, 0x0A, 0x09, 0x08, 0x07, 0xF8, 0xFF, 0xFF, 0xFF, 0x0C, 0x0B, 0x0E, 0x0D})
        b.push_back(static_cast<uint8_t>(x));
    return b;
}

TEST_F(PersistenceTest, TheFirstSaveWritesAllThreeEntries) {
    LoadSettings();  // an empty profile changes nothing
    EXPECT_EQ(DisplaySettings.foregroundColor, CLR_BLACK);
    EXPECT_EQ(DisplaySettings.backgroundColor, CLR_WHITE);
    EXPECT_FALSE(ViewState.showLineNumbers);

    SaveSettings();
    EXPECT_EQ(Query(kApp, "Color"), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Query(kApp, "Lnums"), Bytes{0x00});
    EXPECT_EQ(Query(kApp, "Font"), Bytes(56, 0));
}

TEST_F(PersistenceTest, SavedSettingsLoadBackExactly) {
    DisplaySettings.foregroundColor = -23;
    DisplaySettings.backgroundColor = 0x12345678;
    DisplaySettings.textFont = SampleFont();
    ViewState.showLineNumbers = true;
    SaveSettings();
    // Foreground comes first, then background, four bytes each: -23 is 0xFFFFFFE9, so its low byte
    // E9 leads.
    EXPECT_EQ(Query(kApp, "Color"), (Bytes{0xE9, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(Query(kApp, "Lnums"), Bytes{0xFF});
    EXPECT_EQ(Query(kApp, "Font"), SampleFontBytes());

    // Back to the defaults, so that the values checked below can only have come from the profile.
    DisplaySettings = DisplaySettingsRecord{};
    ViewState = ViewStateRecord{};
    LoadSettings();
    EXPECT_EQ(DisplaySettings.foregroundColor, -23);
    EXPECT_EQ(DisplaySettings.backgroundColor, 0x12345678);
    EXPECT_TRUE(ViewState.showLineNumbers);
    FATTRS expected = SampleFont();
    EXPECT_EQ(std::memcmp(&DisplaySettings.textFont, &expected, sizeof expected), 0);
}

TEST_F(PersistenceTest, AnEntryOfTheWrongSizeIsIgnoredAndTheOthersLoad) {
    struct Case {
        const char* key;
        Bytes value;
    } cases[] = {
        {"Color", {0xE9, 0xFF, 0xFF, 0xFF}}, {"Color", Bytes(9, 0x01)}, {"Color", {}}, {"Lnums", {0xFF, 0xFF}},
        {"Font", Bytes(55, 0x41)},           {"Font", Bytes(57, 0x41)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " of " + std::to_string(c.value.size()) + " bytes");
        // Each case starts without the file the previous one left; the three good entries are then
        // written and one of them is spoiled.
        std::filesystem::remove(path());
        ASSERT_TRUE(Write(kApp, "Color", {0x02, 0, 0, 0, 0x08, 0, 0, 0}));
        ASSERT_TRUE(Write(kApp, "Lnums", {0xFF}));
        ASSERT_TRUE(Write(kApp, "Font", SampleFontBytes()));
        ASSERT_TRUE(Write(kApp, c.key, c.value));
        DisplaySettings = DisplaySettingsRecord{};
        // 77 is neither the default 0 nor the sample's lMatch, so it tells an untouched font from
        // a cleared or loaded one.
        DisplaySettings.textFont.lMatch = 77;  // "as it was" for the font
        ViewState = ViewStateRecord{};
        LoadSettings();

        bool color = std::string(c.key) == "Color", lnums = std::string(c.key) == "Lnums";
        EXPECT_EQ(DisplaySettings.foregroundColor, color ? CLR_BLACK : 2);
        EXPECT_EQ(DisplaySettings.backgroundColor, color ? CLR_WHITE : 8);
        EXPECT_EQ(ViewState.showLineNumbers, !lnums);
        EXPECT_EQ(DisplaySettings.textFont.lMatch, std::string(c.key) == "Font" ? 77 : SampleFont().lMatch);
    }
}

TEST_F(PersistenceTest, AnyNonzeroLnumsShowsLineNumbersAndSavesAsFF) {
    ASSERT_TRUE(Write(kApp, "Lnums", {0x01}));
    LoadSettings();
    EXPECT_TRUE(ViewState.showLineNumbers);
    SaveSettings();
    EXPECT_EQ(Query(kApp, "Lnums"), Bytes{0xFF});

    // showLineNumbers is true at this point, so the load has to clear it actively.
    ASSERT_TRUE(Write(kApp, "Lnums", {0x00}));
    LoadSettings();
    EXPECT_FALSE(ViewState.showLineNumbers);
}

}  // namespace
