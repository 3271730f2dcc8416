// The game's view of the keyboard and the joypad: a direction with eight values and seventeen
// logical buttons, each with a pressed-this-poll test and auto-repeat.
#pragma once

#include "engine/base/LuStr.h"
#include "platform/TInputBackend.h"

#include <cstdint>
#include <memory>

// Directions: -1 none, 0 up, then clockwise to 7 up-left.
constexpr int32_t kDirectionNone = -1;

// The direction of a 3 x 3 grid cell: column 0 left .. 2 right, row 0 up .. 2 down (the centre
// is none).
int32_t DirectionFromGrid(int32_t column, int32_t row);

// A known pad's left stick (-32768 .. 32767 each, y down) inside this distance of the centre gives
// no direction: worn sticks rest a little off it.
constexpr int32_t kStickDeadZone = 8000;
// The direction of a stick position: none within the dead zone, else the nearest of the eight
// (each a 45-degree sector around its axis or diagonal).
int32_t StickDirection(int32_t x, int32_t y);

// Logical buttons and their keys (either the held keyboard's positional codes or the system key
// state is read):
//   0 X, Space, Enter    1 Z, Escape    2 S    3 A    4 Q, Page Up, F1    5 W, Page Down, F2
//   6..15 F3..F12        16 "/"
// Direction keys: the arrows and the keypad digits (diagonals on 7, 9, 1, 3).
//
// A pad the system knows (TJoypadState::known) means the usual things: A 0 (confirm), B 1
// (cancel), Start 1 (the story opens its system menu on cancel, as on Escape), X 3 (hide the
// windows), left shoulder 4 (backlog, Page Up), right shoulder 6 (skip, F3), either trigger 7
// (auto, F4); the d-pad and the left stick give the direction. Any other joypad goes by the button
// map of the settings ("Joypad" section) and its first axes and hat.
//
// The unit is polled once per frame step and queried by the units in their key callbacks, all on
// the thread that steps frames (under the frame lock); it takes no lock of its own.
class TDInputUnit {
public:
    static constexpr int32_t kButtonCount = 17;
    static constexpr int32_t kConfigButtons = 10;  // "Button1".."Button10" in the settings
    static constexpr int32_t kKeyEventBatch = 32;
    static constexpr int32_t kRepeatDelay = 15;    // pulses before the first repeat
    static constexpr int32_t kRepeatRate = 2;      // pulses between repeats

    TDInputUnit();
    ~TDInputUnit();
    TDInputUnit(const TDInputUnit&) = delete;
    TDInputUnit& operator=(const TDInputUnit&) = delete;

    // Takes the devices; false without them (the unit then reads every key and button as up).
    // The keyboard and the joypad are not set up here.
    bool Init(std::unique_ptr<TInputBackend> backend);
    // Reads the joypad button map from the "Joypad" section of the settings file: "ButtonN" gives
    // the joypad button for logical button N - 1 (N = 1..10). A missing file, a folder or an
    // empty value keeps the default; a value that is not a number gives N - 1.
    void LoadButtonConfig(const LuStrW& settingsPath);

    bool SetupKeyboard();
    bool SetupJoypad();
    // Sets the keyboard or joypad up unless it is already, then forgets its state. From then on the
    // joypad is wanted: while none is attached, or after it went away, the polls take the next one
    // that is there.
    void EnableKeyboard();
    void EnableJoypad();
    // Gives the held keyboard back (the system key state is read from now on) and forgets its
    // state.
    void ReleaseKeyboard();
    // Sets the joypad up (on, unless it is already) or releases it and stops wanting one (off);
    // forgets its state.
    void SetJoypad(bool on);

    // Reads the devices and advances direction and buttons by the pulses since the last poll.
    void Poll(int32_t pulses);

    // The direction on its first poll and on every repeat, else -1.
    int32_t GetDirection() const;
    // Down in this poll and up in the previous one.
    bool IsPressed(int32_t button) const;
    // The button's first poll down and every repeat.
    bool IsRepeat(int32_t button) const;
    // Down in this poll.
    bool IsDown(int32_t button) const;
    // The held keyboard's buffered transitions (up to capacity, at most 32 per call); 0 when the
    // keyboard is not held.
    int32_t GetKeyEvents(TKeyEvent* out, int32_t capacity);

    // Key state read directly by the units: a key is held when bit 7 is set in either table.
    const uint8_t* DiKeys() const { return diKeys_; }
    const uint8_t* WinKeys() const { return winKeys_; }
    bool IsKeyHeld(int32_t positionalCode, int32_t virtualKey) const;
    // The held keyboard is in use (else the system key state is).
    bool IsKeyboardActive() const { return keyboardActive_; }
    bool IsJoypadActive() const { return joypadActive_; }
    // The joypad's raw buttons by the device's numbers (known pads too: the music game's lanes
    // count them), and a known pad's named controls (by TPadControl; all up for other joypads).
    const uint8_t* PadButtons() const { return padButtons_; }
    bool IsPadKnown() const { return padKnown_; }
    const uint8_t* PadControls() const { return padControls_; }
    int32_t ButtonMap(int32_t button) const;
    int32_t KeyDirection() const { return keyDirection_; }
    int32_t PadDirection() const { return padDirection_; }

private:
    void ReadKeyboard();
    void ReadJoypad();
    void TakePadReading(const TJoypadState& pad);
    void ForgetPadReading();
    void ReleaseJoypadDevice();
    void AdvanceDirection(int32_t pulses);
    void CollectButtons();
    void AdvanceButtons(int32_t pulses);
    bool HeldKeyboardInUse() const { return keyboardActive_ && keyboardCreated_; }

    std::unique_ptr<TInputBackend> backend_;
    bool keyboardCreated_ = false;
    bool joypadOpen_ = false;
    bool keyboardActive_ = false;
    bool joypadActive_ = false;
    bool joypadWanted_ = false;
    int32_t keyDirection_ = kDirectionNone;
    uint8_t diKeys_[256] = {};
    uint8_t winKeys_[256] = {};
    int32_t padDirection_ = kDirectionNone;
    uint8_t padButtons_[kPadButtonCount] = {};
    bool padKnown_ = false;
    uint8_t padControls_[kPadControlCount] = {};
    int32_t direction_ = kDirectionNone;
    int32_t lastDirection_ = kDirectionNone;
    int32_t directionCounter_ = 0;
    int32_t directionState_ = -1;
    int32_t buttonMap_[kButtonCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1, -1, -1, -1, -1, -1};
    uint8_t buttons_[kButtonCount] = {};
    uint8_t lastButtons_[kButtonCount] = {};
    int32_t buttonCounters_[kButtonCount] = {};
    int32_t buttonStates_[kButtonCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t repeatDelay_ = kRepeatDelay;
    int32_t repeatRate_ = kRepeatRate;
};
