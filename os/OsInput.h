// Window input as the game sees it: input records in picture coordinates, and key codes.
#pragma once

#include <cstdint>
#include <string_view>

namespace os {

// Kinds of input record, in the order the game's event dispatch expects them.
enum InputKind : int32_t {
    kInputMouseMove = 0,
    kInputButtonDown = 1,
    kInputButtonUp = 2,
    kInputWheel = 3,
    kInputMouseEnter = 4,
    kInputMouseLeave = 5,
    kInputKeyDown = 6,
    kInputKeyUp = 7,
    kInputChar = 8,
};

// One window input message. x and y are picture coordinates (the 1280 x 720 picture, whatever
// the window size or the letterbox); key is a virtual-key code (key kinds) or a UTF-16 code
// unit (character kind).
struct InputRecord {
    int32_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t modifiers = 0;
    int32_t button = 0;      // 0 left, 1 right, 2 middle
    int16_t wheelDelta = 0;  // 120 per notch, positive away from the player
    int32_t key = 0;
};

// Modifier bits of mouse records: Alt held, and "a button, Shift or Ctrl held".
constexpr int32_t kMouseModAlt = 0x02;
constexpr int32_t kMouseModHeld = 0x3D;
// Modifier bits of key records.
constexpr int32_t kKeyModShift = 0x01;
constexpr int32_t kKeyModScan = 0x02;  // always set: the message carried a scan code
constexpr int32_t kKeyModCtrl = 0x04;

// Virtual-key codes the engine names.
enum VirtualKey : int32_t {
    kVkBack = 0x08, kVkTab = 0x09, kVkClear = 0x0C, kVkReturn = 0x0D, kVkShift = 0x10,
    kVkControl = 0x11, kVkMenu = 0x12, kVkPause = 0x13, kVkCapital = 0x14, kVkEscape = 0x1B,
    kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24,
    kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkSnapshot = 0x2C,
    kVkInsert = 0x2D, kVkDelete = 0x2E, kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B,
    kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F, kVkF1 = 0x70, kVkNumLock = 0x90,
    kVkScroll = 0x91, kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2,
    kVkRControl = 0xA3, kVkLMenu = 0xA4, kVkRMenu = 0xA5,
};

// Key translation from the window system's codes (SDL scancodes and keycodes, passed as
// plain integers): the virtual key follows the keyboard layout for letters, digits and
// punctuation; the positional key code (the direct-input code) follows the physical key.
// Both answer 0 for keys the game has no code for.
int32_t VirtualKeyFor(int32_t scancode, int32_t keycode, bool numLock);
int32_t PositionalKeyFor(int32_t scancode);

// The window system's key (scancode) of a key name such as "Return", "Escape", "Space", "Up",
// "PageUp", "Z" or "F1" (any letter case); 0 for a name no key has.
int32_t ScancodeFromName(std::string_view name);

// Input made by a program instead of a player (scripted play). It enters the window's event
// queue like the player's own: the same translation, key state and keyboard device see it. Pad
// inputs move the scripted pad (os/OsJoypad.h), which the game reads like a plugged-in pad.
struct SyntheticInput {
    enum Kind : int32_t { KeyDown, KeyUp, MouseMove, ButtonDown, ButtonUp, Wheel, PadDown, PadUp, PadStick };
    Kind kind = KeyDown;
    int32_t scancode = 0;  // key kinds
    int32_t x = 0;         // picture coordinates (mouse kinds); the left stick, -32768 .. 32767
    int32_t y = 0;         // (PadStick)
    int32_t button = 0;    // 0 left, 1 right, 2 middle
    int32_t wheel = 0;     // notches, positive away from the player
    int32_t control = 0;   // a PadControl of os/OsJoypad.h (PadDown, PadUp)
};

}  // namespace os
