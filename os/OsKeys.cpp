// Translation of SDL key codes into virtual keys and positional (direct-input) key codes.
#include "os/OsInput.h"

#include <SDL.h>

#include <string>

namespace os {

namespace {

// Rows are searched linearly by scancode and the first match wins; two scancodes may share one
// positional code, as BACKSLASH and NONUSHASH do.
struct ScanEntry {
    SDL_Scancode scancode;
    int32_t positional;
    int32_t virtualKey;  // 0: taken from the keycode (layout-dependent keys)
};

// Keys whose code does not depend on the layout, and the positional code of every key.
constexpr ScanEntry kScanTable[] = {
    {SDL_SCANCODE_A, 0x1E, 0}, {SDL_SCANCODE_B, 0x30, 0}, {SDL_SCANCODE_C, 0x2E, 0},
    {SDL_SCANCODE_D, 0x20, 0}, {SDL_SCANCODE_E, 0x12, 0}, {SDL_SCANCODE_F, 0x21, 0},
    {SDL_SCANCODE_G, 0x22, 0}, {SDL_SCANCODE_H, 0x23, 0}, {SDL_SCANCODE_I, 0x17, 0},
    {SDL_SCANCODE_J, 0x24, 0}, {SDL_SCANCODE_K, 0x25, 0}, {SDL_SCANCODE_L, 0x26, 0},
    {SDL_SCANCODE_M, 0x32, 0}, {SDL_SCANCODE_N, 0x31, 0}, {SDL_SCANCODE_O, 0x18, 0},
    {SDL_SCANCODE_P, 0x19, 0}, {SDL_SCANCODE_Q, 0x10, 0}, {SDL_SCANCODE_R, 0x13, 0},
    {SDL_SCANCODE_S, 0x1F, 0}, {SDL_SCANCODE_T, 0x14, 0}, {SDL_SCANCODE_U, 0x16, 0},
    {SDL_SCANCODE_V, 0x2F, 0}, {SDL_SCANCODE_W, 0x11, 0}, {SDL_SCANCODE_X, 0x2D, 0},
    {SDL_SCANCODE_Y, 0x15, 0}, {SDL_SCANCODE_Z, 0x2C, 0},
    {SDL_SCANCODE_1, 0x02, 0}, {SDL_SCANCODE_2, 0x03, 0}, {SDL_SCANCODE_3, 0x04, 0},
    {SDL_SCANCODE_4, 0x05, 0}, {SDL_SCANCODE_5, 0x06, 0}, {SDL_SCANCODE_6, 0x07, 0},
    {SDL_SCANCODE_7, 0x08, 0}, {SDL_SCANCODE_8, 0x09, 0}, {SDL_SCANCODE_9, 0x0A, 0},
    {SDL_SCANCODE_0, 0x0B, 0},
    {SDL_SCANCODE_RETURN, 0x1C, kVkReturn}, {SDL_SCANCODE_ESCAPE, 0x01, kVkEscape},
    {SDL_SCANCODE_BACKSPACE, 0x0E, kVkBack}, {SDL_SCANCODE_TAB, 0x0F, kVkTab},
    {SDL_SCANCODE_SPACE, 0x39, kVkSpace},
    {SDL_SCANCODE_MINUS, 0x0C, 0}, {SDL_SCANCODE_EQUALS, 0x0D, 0},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, 0}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B, 0},
    {SDL_SCANCODE_BACKSLASH, 0x2B, 0}, {SDL_SCANCODE_NONUSHASH, 0x2B, 0},
    {SDL_SCANCODE_SEMICOLON, 0x27, 0}, {SDL_SCANCODE_APOSTROPHE, 0x28, 0},
    {SDL_SCANCODE_GRAVE, 0x29, 0}, {SDL_SCANCODE_COMMA, 0x33, 0},
    {SDL_SCANCODE_PERIOD, 0x34, 0}, {SDL_SCANCODE_SLASH, 0x35, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, 0xE2},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, kVkCapital},
    {SDL_SCANCODE_F1, 0x3B, kVkF1}, {SDL_SCANCODE_F2, 0x3C, kVkF1 + 1},
    {SDL_SCANCODE_F3, 0x3D, kVkF1 + 2}, {SDL_SCANCODE_F4, 0x3E, kVkF1 + 3},
    {SDL_SCANCODE_F5, 0x3F, kVkF1 + 4}, {SDL_SCANCODE_F6, 0x40, kVkF1 + 5},
    {SDL_SCANCODE_F7, 0x41, kVkF1 + 6}, {SDL_SCANCODE_F8, 0x42, kVkF1 + 7},
    {SDL_SCANCODE_F9, 0x43, kVkF1 + 8}, {SDL_SCANCODE_F10, 0x44, kVkF1 + 9},
    {SDL_SCANCODE_F11, 0x57, kVkF1 + 10}, {SDL_SCANCODE_F12, 0x58, kVkF1 + 11},
    {SDL_SCANCODE_F13, 0x64, kVkF1 + 12}, {SDL_SCANCODE_F14, 0x65, kVkF1 + 13},
    {SDL_SCANCODE_F15, 0x66, kVkF1 + 14},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7, kVkSnapshot}, {SDL_SCANCODE_SCROLLLOCK, 0x46, kVkScroll},
    {SDL_SCANCODE_PAUSE, 0xC5, kVkPause}, {SDL_SCANCODE_INSERT, 0xD2, kVkInsert},
    {SDL_SCANCODE_DELETE, 0xD3, kVkDelete}, {SDL_SCANCODE_HOME, 0xC7, kVkHome},
    {SDL_SCANCODE_END, 0xCF, kVkEnd}, {SDL_SCANCODE_PAGEUP, 0xC9, kVkPrior},
    {SDL_SCANCODE_PAGEDOWN, 0xD1, kVkNext}, {SDL_SCANCODE_UP, 0xC8, kVkUp},
    {SDL_SCANCODE_DOWN, 0xD0, kVkDown}, {SDL_SCANCODE_LEFT, 0xCB, kVkLeft},
    {SDL_SCANCODE_RIGHT, 0xCD, kVkRight}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, kVkNumLock},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5, kVkDivide}, {SDL_SCANCODE_KP_MULTIPLY, 0x37, kVkMultiply},
    {SDL_SCANCODE_KP_MINUS, 0x4A, kVkSubtract}, {SDL_SCANCODE_KP_PLUS, 0x4E, kVkAdd},
    {SDL_SCANCODE_KP_ENTER, 0x9C, kVkReturn}, {SDL_SCANCODE_KP_EQUALS, 0x8D, 0},
    {SDL_SCANCODE_LCTRL, 0x1D, kVkControl}, {SDL_SCANCODE_RCTRL, 0x9D, kVkControl},
    {SDL_SCANCODE_LSHIFT, 0x2A, kVkShift}, {SDL_SCANCODE_RSHIFT, 0x36, kVkShift},
    {SDL_SCANCODE_LALT, 0x38, kVkMenu}, {SDL_SCANCODE_RALT, 0xB8, kVkMenu},
    {SDL_SCANCODE_LGUI, 0xDB, 0x5B}, {SDL_SCANCODE_RGUI, 0xDC, 0x5C},
    {SDL_SCANCODE_APPLICATION, 0xDD, 0x5D},
};

// Keypad keys whose virtual key depends on NumLock; both lookups check this table before
// kScanTable.
struct KeypadEntry {
    SDL_Scancode scancode;
    int32_t positional;
    int32_t withNumLock;
    int32_t withoutNumLock;
};

// Keypad digits give numbers with NumLock on and the navigation keys with it off.
constexpr KeypadEntry kKeypadTable[] = {
    {SDL_SCANCODE_KP_1, 0x4F, kVkNumpad0 + 1, kVkEnd},
    {SDL_SCANCODE_KP_2, 0x50, kVkNumpad0 + 2, kVkDown},
    {SDL_SCANCODE_KP_3, 0x51, kVkNumpad0 + 3, kVkNext},
    {SDL_SCANCODE_KP_4, 0x4B, kVkNumpad0 + 4, kVkLeft},
    {SDL_SCANCODE_KP_5, 0x4C, kVkNumpad0 + 5, kVkClear},
    {SDL_SCANCODE_KP_6, 0x4D, kVkNumpad0 + 6, kVkRight},
    {SDL_SCANCODE_KP_7, 0x47, kVkNumpad0 + 7, kVkHome},
    {SDL_SCANCODE_KP_8, 0x48, kVkNumpad0 + 8, kVkUp},
    {SDL_SCANCODE_KP_9, 0x49, kVkNumpad0 + 9, kVkPrior},
    {SDL_SCANCODE_KP_0, 0x52, kVkNumpad0, kVkInsert},
    {SDL_SCANCODE_KP_PERIOD, 0x53, kVkDecimal, kVkDelete},
};

// Layout-dependent keys: the character the key produces decides the code.
int32_t VirtualKeyForKeycode(int32_t keycode)
{
    // Lowercase letters become uppercase, e.g. 'q' (0x71) gives 'Q' (0x51); digits map to
    // themselves.
    if (keycode >= 'a' && keycode <= 'z')
        return keycode - 'a' + 'A';
    if (keycode >= '0' && keycode <= '9')
        return keycode;
    // Punctuation maps by the character the key produces, so the same physical key can give
    // different codes on different layouts; '=' and '+' give one code.
    switch (keycode) {
    case ';': return 0xBA;
    case '=': case '+': return 0xBB;
    case ',': return 0xBC;
    case '-': return 0xBD;
    case '.': return 0xBE;
    case '/': return 0xBF;
    case '`': return 0xC0;
    case '[': return 0xDB;
    case '\\': return 0xDC;
    case ']': return 0xDD;
    case '\'': return 0xDE;
    // 0 makes VirtualKeyFor fall back to the scancode's place.
    default: return 0;
    }
}

}  // namespace

// Lookups run in this order: the keypad table with NumLock, the fixed keys, the keycode's
// character, then the physical letter or digit position; 0 when nothing matches. E.g. KP_4 gives
// kVkLeft with NumLock off and kVkNumpad0 + 4 with it on.
int32_t VirtualKeyFor(int32_t scancode, int32_t keycode, bool numLock)
{
    for (const KeypadEntry& e : kKeypadTable)
        if (e.scancode == scancode)
            return numLock ? e.withNumLock : e.withoutNumLock;
    // Rows with virtualKey 0 are skipped here, so letters and punctuation follow the layout.
    for (const ScanEntry& e : kScanTable)
        if (e.scancode == scancode && e.virtualKey != 0)
            return e.virtualKey;
    if (int32_t vk = VirtualKeyForKeycode(keycode))
        return vk;
    // A layout whose letter keys produce other scripts still reports the letter at that place.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL numbers the digit scancodes 1 .. 9 and then 0, so 0 is handled on its own.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return '0';
    return 0;
}

// Depends only on the physical key, not on layout or NumLock; 0 for keys in neither table, which
// OnKey drops.
int32_t PositionalKeyFor(int32_t scancode)
{
    for (const KeypadEntry& e : kKeypadTable)
        if (e.scancode == scancode)
            return e.positional;
    for (const ScanEntry& e : kScanTable)
        if (e.scancode == scancode)
            return e.positional;
    return 0;
}

int32_t ScancodeFromName(std::string_view name)
{
    // Empty names and names over 64 characters return 0 without asking SDL. The std::string copy
    // supplies the terminating null that a string_view may lack. SDL answers SDL_SCANCODE_UNKNOWN,
    // 0, for names it does not know.
    if (name.empty() || name.size() > 64)
        return 0;
    const std::string z(name);
    return static_cast<int32_t>(SDL_GetScancodeFromName(z.c_str()));
}

}  // namespace os
