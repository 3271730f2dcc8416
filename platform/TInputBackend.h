// The devices under the input unit: a keyboard that can be held with buffered events, the
// system key state, and the first joypad. The SDL-backed one is TSdlInputBackend; tests give
// their own.
#pragma once

#include <cstdint>

constexpr int32_t kPadButtonCount = 32;

// A key transition handed to the music game: positional key code, 1 pressed / 0 released, and
// the moment it happened on the input clock (ms; -1 when the device does not say).
struct TKeyEvent {
    int32_t key = 0;
    int32_t down = 0;
    int64_t atMs = -1;
};

// The named controls of a pad the system knows (a common pad: Xbox-style, PlayStation, Switch
// Pro, Steam Deck), by their place on an Xbox-style layout; the triggers read as held past a
// quarter of their travel.
enum TPadControl : int32_t {
    kPadA, kPadB, kPadX, kPadY, kPadBack, kPadGuide, kPadStart, kPadLeftStick, kPadRightStick,
    kPadLeftShoulder, kPadRightShoulder, kPadDpadUp, kPadDpadDown, kPadDpadLeft, kPadDpadRight,
    kPadLeftTrigger, kPadRightTrigger,
    kPadControlCount
};

struct TJoypadState {
    // The raw reading, by the device's own numbers (every joypad has it).
    int32_t x = 0;  // -100 (left) .. 100 (right)
    int32_t y = 0;  // -100 (up) .. 100 (down)
    uint8_t hat = 0;  // THatBits
    uint8_t buttons[kPadButtonCount] = {};  // bit 7: held
    // A pad the system knows also reads by its named controls.
    bool known = false;
    uint8_t controls[kPadControlCount] = {};  // by TPadControl, bit 7: held
    int32_t stickX = 0;  // left stick, -32768 (left) .. 32767 (right)
    int32_t stickY = 0;  // -32768 (up) .. 32767 (down)
};

enum THatBits : uint8_t { kPadHatUp = 1, kPadHatRight = 2, kPadHatDown = 4, kPadHatLeft = 8 };

enum class TDeviceResult {
    kOk,
    kNotAcquired,  // the device was taken away (focus loss) or never held
    kLost,         // the device is gone (unplugged)
    kFailed,       // any other failure: this reading is skipped
};

class TInputBackend {
public:
    virtual ~TInputBackend() = default;

    // The application is the active one (it has the keyboard focus).
    virtual bool AppActive() = 0;
    // The system's key state by virtual-key code (bit 7: held); false when it cannot be read.
    virtual bool SystemKeyState(uint8_t keys[256]) = 0;

    // The held keyboard: creating the device, holding it (fails while inactive), giving it back.
    virtual bool CreateKeyboard() = 0;
    virtual bool AcquireKeyboard() = 0;
    virtual void ReleaseKeyboard() = 0;
    virtual TDeviceResult PollKeyboard() = 0;
    // Key state by positional code (bit 7: held); false while the keyboard is not held.
    virtual bool KeyboardState(uint8_t keys[256]) = 0;
    // Up to max buffered transitions, oldest first; -1 while the keyboard is not held.
    virtual int32_t KeyboardEvents(TKeyEvent* out, int32_t max) = 0;

    // The joypad to read: false when none is attached. A joypad that went away (or gave way to
    // another) polls as kLost; opening again takes whichever is attached now.
    virtual bool OpenJoypad() = 0;
    virtual void CloseJoypad() = 0;
    virtual TDeviceResult PollJoypad(TJoypadState& state) = 0;
};
