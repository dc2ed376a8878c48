// SDL's key and text events in, the layer's key input out. Each case is
// the event queue of one gesture as SDL on X11 delivers it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/win.h"
#include "display/KeyRecord.h"
#include "display/sdl/KeyTranslator.h"

namespace {

using display::sdl::KeyTranslator;

using Key = displaytest::KeyRecord;

class KeySink : public display::InputSink {
public:
    std::vector<Key> keys;
    std::vector<UCHAR> scans;
    void OnKey(USHORT vk, USHORT ch, bool down, ULONG kc, UCHAR scan) override {
        keys.push_back({vk, ch, down, kc});
        scans.push_back(scan);
    }
    void OnMouseMove(LONG, LONG, ULONG, ULONG) override {}
    void OnMouseButton(int, bool, LONG, LONG, ULONG) override {}
    void OnMouseWheel(LONG, LONG, LONG, bool, ULONG) override {}
    void OnCloseRequest(ULONG) override {}
    void OnWindowRect(ULONG, const RECTL&) override {}
    void OnFocus(ULONG, bool) override {}
    display::HitArea HitTest(ULONG, LONG, LONG) override { return display::HitArea::Client; }
};

SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, bool repeat = false) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat;
    ev.key.keysym.scancode = scancode;
    ev.key.keysym.sym = sym;
    ev.key.keysym.mod = mod;
    return ev;
}
SDL_Event Down(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0) { return KeyEvent(SDL_KEYDOWN, sc, sym, mod); }
SDL_Event Repeat(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0) { return KeyEvent(SDL_KEYDOWN, sc, sym, mod, true); }
SDL_Event Up(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0) { return KeyEvent(SDL_KEYUP, sc, sym, mod); }
SDL_Event Text(const char* utf8) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    std::strncpy(ev.text.text, utf8, sizeof ev.text.text - 1);
    return ev;
}

// Feeds a queue through the translator as the display thread does: each
// event sees the one behind it and may take it.
std::vector<Key> Translate(const std::vector<SDL_Event>& queue, std::vector<UCHAR>* scans = nullptr) {
    KeySink sink;
    KeyTranslator keys(&sink);
    for (size_t i = 0; i < queue.size(); ++i) {
        const SDL_Event* next = i + 1 < queue.size() ? &queue[i + 1] : nullptr;
        if (keys.Handle(queue[i], next)) ++i;
    }
    if (scans) *scans = sink.scans;
    return sink.keys;
}

constexpr SDL_Scancode A = SDL_SCANCODE_A;
constexpr Uint16 LSHIFT = KMOD_LSHIFT, LCTRL = KMOD_LCTRL, LALT = KMOD_LALT;

struct Case {
    const char* gesture;
    std::vector<SDL_Event> queue;
    std::vector<Key> expected;
};

TEST(KeyTranslator, EachPressGivesOneDownAndOneUp) {
    const Case cases[] = {
        {"a", {Down(A, 'a'), Text("a"), Up(A, 'a')}, {{0, 'a', true, 0}, {0, 'a', false, 0}}},
        {"shift+a",
         {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, LSHIFT), Down(A, 'a', LSHIFT), Text("A"), Up(A, 'a', LSHIFT),
          Up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},
         {{VK_SHIFT, 0, true, KC_SHIFT}, {0, 'A', true, KC_SHIFT}, {0, 'A', false, KC_SHIFT}, {VK_SHIFT, 0, false, 0}}},
        // The layout's character, not the key's: é on a key SDL calls 2.
        {"e acute",
         {Down(SDL_SCANCODE_2, '2'), Text("\xC3\xA9"), Up(SDL_SCANCODE_2, '2')},
         {{0, 0x82, true, 0}, {0, 0x82, false, 0}}},
        {"space",
         {Down(SDL_SCANCODE_SPACE, SDLK_SPACE), Text(" "), Up(SDL_SCANCODE_SPACE, SDLK_SPACE)},
         {{VK_SPACE, ' ', true, 0}, {VK_SPACE, ' ', false, 0}}},
        {"Return",
         {Down(SDL_SCANCODE_RETURN, SDLK_RETURN), Up(SDL_SCANCODE_RETURN, SDLK_RETURN)},
         {{VK_NEWLINE, 0, true, 0}, {VK_NEWLINE, 0, false, 0}}},
        {"keypad Enter",
         {Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), Up(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)},
         {{VK_ENTER, 0, true, 0}, {VK_ENTER, 0, false, 0}}},
        {"shift+Tab",
         {Down(SDL_SCANCODE_TAB, SDLK_TAB, LSHIFT), Up(SDL_SCANCODE_TAB, SDLK_TAB, LSHIFT)},
         {{VK_BACKTAB, 0, true, KC_SHIFT}, {VK_BACKTAB, 0, false, KC_SHIFT}}},
        {"F10",
         {Down(SDL_SCANCODE_F10, SDLK_F10), Up(SDL_SCANCODE_F10, SDLK_F10)},
         {{VK_F10, 0, true, 0}, {VK_F10, 0, false, 0}}},
        // With Ctrl or Alt the character is the key's own letter; the text
        // Xvfb adds to Alt is not typed a second time.
        {"ctrl+c",
         {Down(SDL_SCANCODE_C, 'c', LCTRL), Up(SDL_SCANCODE_C, 'c', LCTRL)},
         {{0, 'c', true, KC_CTRL}, {0, 'c', false, KC_CTRL}}},
        {"ctrl+shift+c",
         {Down(SDL_SCANCODE_C, 'c', LCTRL | LSHIFT), Up(SDL_SCANCODE_C, 'c', LCTRL | LSHIFT)},
         {{0, 'C', true, KC_CTRL | KC_SHIFT}, {0, 'C', false, KC_CTRL | KC_SHIFT}}},
        {"alt+x",
         {Down(SDL_SCANCODE_X, 'x', LALT), Text("x"), Up(SDL_SCANCODE_X, 'x', LALT)},
         {{0, 'x', true, KC_ALT}, {0, 'x', false, KC_ALT}}},
        {"ctrl+1",
         {Down(SDL_SCANCODE_1, '1', LCTRL), Text("1"), Up(SDL_SCANCODE_1, '1', LCTRL)},
         {{0, '1', true, KC_CTRL}, {0, '1', false, KC_CTRL}}},
        // AltGr is a level shift, not Alt: its character is typed. SDL 2
        // on X calls it right Alt; what it types gives it away.
        {"AltGr+q as right Alt",
         {Down(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT), Down(SDL_SCANCODE_Q, 'q', KMOD_RALT), Text("@"),
          Up(SDL_SCANCODE_Q, 'q', KMOD_RALT), Up(SDL_SCANCODE_RALT, SDLK_RALT)},
         {{VK_ALT, 0, true, KC_ALT}, {0, '@', true, 0}, {0, '@', false, 0}, {VK_ALT, 0, false, 0}}},
        {"right Alt+x where right Alt is Alt",
         {Down(SDL_SCANCODE_X, 'x', KMOD_RALT), Text("x"), Up(SDL_SCANCODE_X, 'x', KMOD_RALT)},
         {{0, 'x', true, KC_ALT}, {0, 'x', false, KC_ALT}}},
        {"AltGr+q as the Mode key",
         {Down(SDL_SCANCODE_RALT, SDLK_MODE, KMOD_MODE), Down(SDL_SCANCODE_Q, 'q', KMOD_MODE), Text("@"),
          Up(SDL_SCANCODE_Q, 'q', KMOD_MODE), Up(SDL_SCANCODE_RALT, SDLK_MODE)},
         {{VK_ALTGRAF, 0, true, 0}, {0, '@', true, 0}, {0, '@', false, 0}, {VK_ALTGRAF, 0, false, 0}}},
        // The keypad moves without Num Lock and types with it.
        {"keypad 8",
         {Down(SDL_SCANCODE_KP_8, SDLK_KP_8), Up(SDL_SCANCODE_KP_8, SDLK_KP_8)},
         {{VK_UP, 0, true, 0}, {VK_UP, 0, false, 0}}},
        {"keypad 8 with Num Lock",
         {Down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), Text("8"), Up(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM)},
         {{0, '8', true, 0}, {0, '8', false, 0}}},
        {"held a repeats its down",
         {Down(A, 'a'), Text("a"), Repeat(A, 'a'), Text("a"), Repeat(A, 'a'), Text("a"), Up(A, 'a')},
         {{0, 'a', true, 0}, {0, 'a', true, 0}, {0, 'a', true, 0}, {0, 'a', false, 0}}},
        // A dead key types nothing itself; the next key has the accent.
        {"dead acute, e",
         {Down(SDL_SCANCODE_EQUALS, '='), Up(SDL_SCANCODE_EQUALS, '='), Down(SDL_SCANCODE_E, 'e'), Text("\xC3\xA9"),
          Up(SDL_SCANCODE_E, 'e')},
         {{0, 0x82, true, 0}, {0, 0x82, false, 0}}},
        // No code page 850 form: the whole press is dropped, up included;
        // above all it is not Alt+e, which would open a menu.
        {"AltGr+e, the euro sign",
         {Down(SDL_SCANCODE_E, 'e', KMOD_RALT), Text("\xE2\x82\xAC"), Up(SDL_SCANCODE_E, 'e', KMOD_RALT)},
         {}},
        // A release whose press went to another program.
        {"orphan release", {Up(SDL_SCANCODE_LALT, SDLK_LALT), Up(A, 'a')}, {}},
        // An input method's text, with no key of its own.
        {"composed text",
         {Text("\xC3\xBC"
               "b")},
         {{0, 0x81, true, 0}, {0, 0x81, false, 0}, {0, 'b', true, 0}, {0, 'b', false, 0}}},
        // A key that types nothing must not take the text of the next one.
        {"arrow then b",
         {Down(SDL_SCANCODE_LEFT, SDLK_LEFT), Down(SDL_SCANCODE_B, 'b'), Text("b"), Up(SDL_SCANCODE_B, 'b'),
          Up(SDL_SCANCODE_LEFT, SDLK_LEFT)},
         {{VK_LEFT, 0, true, 0}, {0, 'b', true, 0}, {0, 'b', false, 0}, {VK_LEFT, 0, false, 0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Translate(c.queue), c.expected) << c.gesture;
}

TEST(KeyTranslator, CarriesPcScanCodes) {
    std::vector<UCHAR> scans;
    Translate(
        {Down(A, 'a'), Text("a"), Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Down(SDL_SCANCODE_UP, SDLK_UP),
         Down(SDL_SCANCODE_F12, SDLK_F12), Down(SDL_SCANCODE_KP_0, SDLK_KP_0), Down(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT)},
        &scans);
    EXPECT_EQ(scans, (std::vector<UCHAR>{0x1E, 0x01, 0x48, 0x58, 0x52, 0x36}));
}

}  // namespace
