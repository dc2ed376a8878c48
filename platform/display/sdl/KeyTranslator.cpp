#include "display/sdl/KeyTranslator.h"

#include "api/win.h"
#include "display/sdl/KeyCharset.h"

namespace display::sdl {

namespace {

// The character a key stands for when Ctrl or Alt is held: its own letter
// (capital with Shift or Caps Lock) or its unshifted symbol. SDL's key code
// of a printable key is the Unicode value of that symbol.
USHORT CharOfKey(const SDL_Keysym& key) {
    SDL_Keycode sym = key.sym;
    if (sym & SDLK_SCANCODE_MASK) return 0;
    if (sym >= 'a' && sym <= 'z') {
        bool upper = ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0);
        return static_cast<USHORT>(upper ? sym - 'a' + 'A' : sym);
    }
    return Cp850FromUnicode(static_cast<char32_t>(sym));
}

bool CtrlOrAlt(Uint16 mod) { return (mod & (KMOD_CTRL | KMOD_ALT)) != 0; }

// On many layouts the right Alt key is AltGr, yet SDL calls it Alt all the
// same. Only what a key types with it tells the two apart.
bool MaybeAltGr(Uint16 mod) { return (mod & KMOD_RALT) && !(mod & (KMOD_LALT | KMOD_CTRL)); }

}  // namespace

ULONG KeyTranslator::KcFlags(Uint16 mod) {
    ULONG kc = 0;
    if (mod & KMOD_SHIFT) kc |= KC_SHIFT;
    if (mod & KMOD_CTRL) kc |= KC_CTRL;
    if (mod & KMOD_ALT) kc |= KC_ALT;
    return kc;
}

USHORT KeyTranslator::VirtualKey(const SDL_Keysym& key) {
    // Keypad keys without Num Lock move the cursor; with it they type digits.
    bool numLock = (key.mod & KMOD_NUM) != 0;
    switch (key.sym) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PAGEUP: return VK_PAGEUP;
    case SDLK_PAGEDOWN: return VK_PAGEDOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_BACKSPACE: return VK_BACKSPACE;
    case SDLK_TAB: return (key.mod & KMOD_SHIFT) ? VK_BACKTAB : VK_TAB;
    case SDLK_ESCAPE: return VK_ESC;
    case SDLK_RETURN: return VK_NEWLINE;
    case SDLK_KP_ENTER: return VK_ENTER;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CTRL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_ALT;
    case SDLK_MODE: return VK_ALTGRAF;
    case SDLK_CAPSLOCK: return VK_CAPSLOCK;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCRLLOCK;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: return VK_PRINTSCRN;
    case SDLK_SYSREQ: return VK_SYSRQ;
    case SDLK_KP_1: return numLock ? 0 : VK_END;
    case SDLK_KP_2: return numLock ? 0 : VK_DOWN;
    case SDLK_KP_3: return numLock ? 0 : VK_PAGEDOWN;
    case SDLK_KP_4: return numLock ? 0 : VK_LEFT;
    case SDLK_KP_6: return numLock ? 0 : VK_RIGHT;
    case SDLK_KP_7: return numLock ? 0 : VK_HOME;
    case SDLK_KP_8: return numLock ? 0 : VK_UP;
    case SDLK_KP_9: return numLock ? 0 : VK_PAGEUP;
    case SDLK_KP_0: return numLock ? 0 : VK_INSERT;
    case SDLK_KP_PERIOD: return numLock ? 0 : VK_DELETE;
    default: break;
    }
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F12) return static_cast<USHORT>(VK_F1 + (key.sym - SDLK_F1));
    return 0;
}

UCHAR KeyTranslator::ScanCode(SDL_Scancode code) {
    // PC scan codes of the main block, indexed by SDL's (USB) scan code from
    // SDL_SCANCODE_A (4) to SDL_SCANCODE_APPLICATION (101). Keys the PC
    // reaches with a prefix byte share the code of their keypad twin.
    static constexpr UCHAR kMain[98] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a-m
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n-z
        0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,                    // 1-0
        0x1C, 0x01, 0x0E, 0x0F, 0x39,                                                  // Enter Esc Bksp Tab Space
        0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28, 0x29, 0x33, 0x34, 0x35,        // - = [ ] \ # ; ' ` , . /
        0x3A,                                                                          // Caps Lock
        0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,        // F1-F12
        0x37, 0x46, 0x45,                                                              // PrtSc ScrLk Pause
        0x52, 0x47, 0x49, 0x53, 0x4F, 0x51,                                            // Ins Home PgUp Del End PgDn
        0x4D, 0x4B, 0x50, 0x48,                                                        // Right Left Down Up
        0x45, 0x35, 0x37, 0x4A, 0x4E, 0x1C,                                            // NumLk / * - + Enter
        0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52, 0x53,              // keypad 1-9 0 .
        0x56, 0x5D,                                                                    // 102nd key, Menu
    };
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_APPLICATION) return kMain[code - SDL_SCANCODE_A];
    switch (code) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 0x1D;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_MODE: return 0x38;
    case SDL_SCANCODE_LGUI: return 0x5B;
    case SDL_SCANCODE_RGUI: return 0x5C;
    default: return 0;
    }
}

bool KeyTranslator::Handle(const SDL_Event& ev, const SDL_Event* next) {
    bool consumed = false;
    switch (ev.type) {
    case SDL_KEYDOWN: KeyDown(ev.key, (next && next->type == SDL_TEXTINPUT) ? next : nullptr, consumed); break;
    case SDL_KEYUP: KeyUp(ev.key); break;
    case SDL_TEXTINPUT: LoneText(ev.text.text); break;
    default: break;
    }
    return consumed;
}

void KeyTranslator::FocusArrived() {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
        carried_[code] = code < count && state[code] && !held_[code].reported;
}

void KeyTranslator::Report(const SDL_Keysym& key, USHORT virtualKey, USHORT ch, bool altGr, ULONG extraKc) {
    held_[key.scancode] = {true, virtualKey, ch, altGr};
    ULONG kc = (KcFlags(key.mod) & ~(altGr ? KC_ALT : 0)) | extraKc;
    if (sink_) sink_->OnKey(virtualKey, ch, true, kc, ScanCode(key.scancode));
}

void KeyTranslator::KeyDown(const SDL_KeyboardEvent& key, const SDL_Event* text, bool& consumed) {
    mod_ = key.keysym.mod;
    held_[key.keysym.scancode] = {};
    // A key down before the keyboard came here, pressed again by SDL: the
    // window hears it as a key held, not as a new press (a lone Alt after
    // Alt+F4 closed a dialog would open the menu bar of its owner).
    ULONG carried = carried_[key.keysym.scancode] ? KC_PREVDOWN : 0;
    carried_[key.keysym.scancode] = false;
    // Whatever text follows a key is that key's: the character of a
    // printable key, the blank of Space, the letter Xvfb adds to Alt.
    consumed = text != nullptr;
    if (USHORT vk = VirtualKey(key.keysym)) {
        Report(key.keysym, vk, vk == VK_SPACE ? ' ' : 0, false, carried);
        return;
    }
    USHORT own = CharOfKey(key.keysym);
    std::vector<char32_t> chars = text ? DecodeUtf8(text->text.text) : std::vector<char32_t>();
    // AltGr types a character other than the key's own (q gives @); right
    // Alt as Alt types the key's own letter (Xvfb) or nothing.
    bool altGr = MaybeAltGr(mod_) && !chars.empty() && Cp850FromUnicode(chars[0]) != own;
    if (CtrlOrAlt(mod_) && !altGr) {
        if (own) Report(key.keysym, 0, own, false, carried);
        return;
    }
    if (chars.empty()) return;  // a dead key, or a key that types nothing
    if (unsigned char ch = Cp850FromUnicode(chars[0])) Report(key.keysym, 0, ch, altGr, carried);
    // A composed text of several characters: the rest as keys of their own.
    for (size_t i = 1; i < chars.size(); ++i) {
        if (unsigned char ch = Cp850FromUnicode(chars[i]); ch && sink_) {
            sink_->OnKey(0, ch, true, KcFlags(mod_), 0);
            sink_->OnKey(0, ch, false, KcFlags(mod_), 0);
        }
    }
}

void KeyTranslator::KeyUp(const SDL_KeyboardEvent& key) {
    mod_ = key.keysym.mod;
    Held held = held_[key.keysym.scancode];
    held_[key.keysym.scancode] = {};
    carried_[key.keysym.scancode] = false;
    // A release whose press went elsewhere (another program had the focus)
    // is not reported: a lone Alt up would open the menu bar.
    ULONG kc = KcFlags(mod_) & ~(held.altGr ? KC_ALT : 0);
    if (held.reported && sink_) sink_->OnKey(held.virtualKey, held.ch, false, kc, ScanCode(key.keysym.scancode));
}

void KeyTranslator::LoneText(const char* utf8) {
    // Text with no key event before it: an input method's result, or a
    // character the keyboard map has no key for.
    if (CtrlOrAlt(mod_) || !sink_) return;
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (unsigned char ch = Cp850FromUnicode(cp)) {
            sink_->OnKey(0, ch, true, KcFlags(mod_), 0);
            sink_->OnKey(0, ch, false, KcFlags(mod_), 0);
        }
    }
}

}  // namespace display::sdl
