// Turns SDL's keyboard events into the layer's key input: one OnKey down
// and one OnKey up per key press, each with a virtual key or a code page
// 850 character.
//
// SDL reports a printable key twice: a key event, then a text event with
// the character the keyboard layout made of it. The translator joins the
// two, so the down carries the character. With Ctrl or Alt held SDL sends
// no usable text, so the character is the key's own letter; text that
// still arrives then (Xvfb sends it for Alt with a letter) is dropped.
// AltGr is not Alt: its text is the character typed, without KC_ALT. SDL
// reports AltGr as right Alt (or as its Mode key); right Alt counts as
// AltGr when the text differs from the key's own character.
//
// A key that gives neither a virtual key nor a character (a dead key, a
// character code page 850 lacks) is not reported at all, down or up.
// Runs on the display thread only.
#pragma once

#include <SDL.h>

#include <array>

#include "display/Display.h"

namespace display::sdl {

class KeyTranslator {
public:
    explicit KeyTranslator(InputSink* sink) : sink_(sink) {}

    // ev is SDL_KEYDOWN, SDL_KEYUP or SDL_TEXTINPUT; next is the event
    // queued right after it, or null. Returns true when next belonged to
    // ev (the text of the key) and the caller must take it off the queue.
    bool Handle(const SDL_Event& ev, const SDL_Event* next);
    // The keyboard came to one of the program's windows: the keys SDL says
    // are down now were pressed before it came. SDL presses them anew on
    // that window; those downs carry KC_PREVDOWN, like a key held.
    void FocusArrived();
    // The key's down went to the sink and its up has not yet.
    bool IsHeld(SDL_Scancode key) const { return key < SDL_NUM_SCANCODES && held_[key].reported; }

    // KC_SHIFT, KC_CTRL and KC_ALT of an SDL modifier state.
    static ULONG KcFlags(Uint16 mod);
    // The VK_* code of a key, or 0 for a key that types a character.
    static USHORT VirtualKey(const SDL_Keysym& key);
    // The PC keyboard scan code of a key, or 0.
    static UCHAR ScanCode(SDL_Scancode code);

private:
    // What a held key reported when it went down, so its release says the same.
    struct Held {
        bool reported = false;  // the down went to the sink
        USHORT virtualKey = 0;  // VK_* of the down
        USHORT ch = 0;          // character of the down
        bool altGr = false;     // typed with AltGr: not reported as Alt
    };

    void KeyDown(const SDL_KeyboardEvent& key, const SDL_Event* text, bool& consumed);
    void KeyUp(const SDL_KeyboardEvent& key);
    void LoneText(const char* utf8);
    void Report(const SDL_Keysym& key, USHORT virtualKey, USHORT ch, bool altGr, ULONG extraKc = 0);

    InputSink* sink_;                                // where keys go; null drops them
    std::array<Held, SDL_NUM_SCANCODES> held_{};     // per key: what its down reported
    std::array<bool, SDL_NUM_SCANCODES> carried_{};  // per key: down when the keyboard came, its press not yet seen
    Uint16 mod_ = 0;                                 // modifier state of the last key event
};

}  // namespace display::sdl
