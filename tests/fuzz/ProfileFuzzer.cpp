// The profile text and the settings through a real file. Any text: what
// Parse reads, Format writes so that Parse reads it back the same and
// Format gives the same text again. The same text as the profile file:
// the settings load from it, save into it, and load again to the same
// values; the file afterwards holds every entry the old one held soundly,
// with the viewer's three entries replaced (or, when they are there
// already, is left as it was), and nothing else stays in the
// folder but the profile and its backup.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "profile/ProfileText.h"
#include "settings/DisplaySettings.h"
#include "settings/Persistence.h"
#include "view/ViewState.h"

namespace {

std::string folder;  // $XDG_CONFIG_HOME/moxtii of this process

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

profile::ProfileValue Le32(LONG a, LONG b) {
    profile::ProfileValue v;
    for (LONG x : {a, b})
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(static_cast<ULONG>(x) >> (8 * i)));
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/moxtii-fuzz-profile-XXXXXX";
    char shm[] = "/dev/shm/moxtii-fuzz-profile-XXXXXX";
    const char* home = mkdtemp(shm);
    if (!home) home = mkdtemp(pattern);
    if (!home) std::abort();
    setenv("XDG_CONFIG_HOME", home, 1);
    folder = std::string(home) + "/moxtii";
    static std::string keep = home;
    std::atexit([] { std::filesystem::remove_all(keep); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
    const std::string text(reinterpret_cast<const char*>(input), inputSize);

    // The text alone.
    const profile::ProfileText::Parsed parsed = profile::ProfileText::Parse(text);
    const std::string formatted = profile::ProfileText::Format(parsed.entries);
    const profile::ProfileText::Parsed again = profile::ProfileText::Parse(formatted);
    CHECK(again.sound, "Format wrote a text that Parse finds damaged");
    CHECK(again.entries == parsed.entries, "Parse(Format(entries)) is not entries");
    CHECK(profile::ProfileText::Format(again.entries) == formatted, "Format is not stable");
    std::string name;
    const std::string raw = text.substr(0, text.find('\0'));
    CHECK(
        raw.empty() || (profile::ProfileText::UnescapeName(profile::ProfileText::EscapeName(raw), name) && name == raw),
        "a name does not come back from its escape");

    // The same text as the profile file.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/profile.ini", std::ios::binary) << text;
    DisplaySettings = DisplaySettingsRecord{};
    ViewState = ViewStateRecord{};
    LoadSettings();
    const DisplaySettingsRecord loaded = DisplaySettings;
    const bool numbers = ViewState.showLineNumbers;
    SaveSettings();

    profile::ProfileEntries expected = parsed.entries;
    profile::ProfileKeys& mine = expected["MOXT ViewerII"];
    mine["Color"] = Le32(loaded.foregroundColor, loaded.backgroundColor);
    mine["Lnums"] = {static_cast<uint8_t>(numbers ? 0xFF : 0x00)};
    profile::ProfileValue font(sizeof(FATTRS));
    const FATTRS& f = loaded.textFont;
    auto put = [&](size_t at, ULONG v, int bytes) {
        for (int i = 0; i < bytes; ++i) font[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, f.usRecordLength, 2);
    put(2, f.fsSelection, 2);
    put(4, static_cast<ULONG>(f.lMatch), 4);
    std::memcpy(font.data() + 8, f.szFacename, 32);
    put(40, f.idRegistry, 2);
    put(42, f.usCodePage, 2);
    put(44, static_cast<ULONG>(f.lMaxBaselineExt), 4);
    put(48, static_cast<ULONG>(f.lAveCharWidth), 4);
    put(52, f.fsType, 2);
    put(54, f.fsFontUse, 2);
    mine["Font"] = font;

    const std::string written = ReadFile(folder + "/profile.ini");
    const profile::ProfileText::Parsed saved = profile::ProfileText::Parse(written);
    if (expected == parsed.entries && written == text) {
        // Nothing to change: nothing was written.
    } else {
        CHECK(saved.sound, "the saved profile is damaged:\n%s", written.c_str());
        CHECK(saved.entries == expected, "the saved profile lost or changed an entry");
    }
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string n = e.path().filename();
        CHECK(n == "profile.ini" || n == "profile.ini.bak", "a stray file %s stays in the profile folder", n.c_str());
    }
    if ((!parsed.sound || formatted != text) && written != text) {
        CHECK(ReadFile(folder + "/profile.ini.bak") == text, "the old file was not kept as the backup");
    }

    DisplaySettings = DisplaySettingsRecord{};
    ViewState = ViewStateRecord{};
    LoadSettings();
    CHECK(std::memcmp(&DisplaySettings.textFont, &loaded.textFont, sizeof(FATTRS)) == 0 &&
              DisplaySettings.foregroundColor == loaded.foregroundColor &&
              DisplaySettings.backgroundColor == loaded.backgroundColor && ViewState.showLineNumbers == numbers,
          "the settings do not load back as they were saved");
    return 0;
}
