// The input unit: keyboard and joypad readings, the combined direction, the logical buttons and
// their auto-repeat.
#include "platform/TDInputUnit.h"

#include "engine/base/LuIniFile.h"
#include "engine/base/LuNativePath.h"
#include "os/OsInput.h"
#include "platform/InputKeyCodes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

struct KeyButton {
    int32_t key;
    int32_t button;
};

// The keys of the logical buttons, as positional codes and as virtual keys, in the same order.
constexpr KeyButton kPositionalButtons[] = {
    {kDikX, 0}, {kDikSpace, 0}, {kDikReturn, 0}, {kDikZ, 1}, {kDikEscape, 1}, {kDikS, 2},
    {kDikA, 3}, {kDikQ, 4}, {kDikPrior, 4}, {kDikF1, 4}, {kDikW, 5}, {kDikNext, 5}, {kDikF2, 5},
    {kDikF3, 6}, {kDikF4, 7}, {kDikF5, 8}, {kDikF6, 9}, {kDikF7, 10}, {kDikF8, 11},
    {kDikF9, 12}, {kDikF10, 13}, {kDikF11, 14}, {kDikF12, 15}, {kDikSlash, 16},
};
// F3 to F11 are taken as F1 plus an offset, which relies on consecutive function-key codes; entry
// n here matches entry n of kPositionalButtons.
constexpr KeyButton kVirtualButtons[] = {
    {'X', 0}, {os::kVkSpace, 0}, {os::kVkReturn, 0}, {'Z', 1}, {os::kVkEscape, 1}, {'S', 2},
    {'A', 3}, {'Q', 4}, {os::kVkPrior, 4}, {os::kVkF1, 4}, {'W', 5}, {os::kVkNext, 5}, {kVkF2, 5},
    {os::kVkF1 + 2, 6}, {os::kVkF1 + 3, 7}, {os::kVkF1 + 4, 8}, {os::kVkF1 + 5, 9},
    {os::kVkF1 + 6, 10}, {os::kVkF1 + 7, 11}, {os::kVkF1 + 8, 12}, {os::kVkF1 + 9, 13},
    {os::kVkF1 + 10, 14}, {kVkF12, 15}, {kVkOem2, 16},
};

// What a known pad's controls mean, as the keys of the same logical buttons would.
struct ControlButton {
    int32_t control;
    int32_t button;
};

// Used instead of buttonMap_ for known pads; several controls may drive one button, as both
// triggers drive button 7.
constexpr ControlButton kPadControlButtons[] = {
    {kPadA, 0},              // Enter: confirm
    {kPadB, 1},              // Escape: cancel
    {kPadStart, 1},          // Escape again: in the story it opens and closes the system menu
    {kPadX, 3},              // A: hide the windows
    {kPadLeftShoulder, 4},   // Page Up: the backlog's page up
    {kPadRightShoulder, 6},  // F3: skip
    {kPadLeftTrigger, 7},    // F4: auto
    {kPadRightTrigger, 7},
};

// Each side pairs the main key with its keypad key; the last four are the keypad's diagonal keys.
struct DirectionKeys {
    int32_t left, padLeft, right, padRight, down, padDown, up, padUp;
    int32_t padUpLeft, padUpRight, padDownLeft, padDownRight;
};

constexpr DirectionKeys kPositionalDirections = {
    kDikLeft, kDikNumpad4, kDikRight, kDikNumpad6, kDikDown, kDikNumpad2, kDikUp, kDikNumpad8,
    kDikNumpad7, kDikNumpad9, kDikNumpad1, kDikNumpad3,
};
constexpr DirectionKeys kVirtualDirections = {
    os::kVkLeft, kVkNumpad4, os::kVkRight, kVkNumpad6, os::kVkDown, kVkNumpad2, os::kVkUp, kVkNumpad8,
    kVkNumpad7, kVkNumpad9, kVkNumpad1, kVkNumpad3,
};

// Codes outside 0..255 count as not held, so a missing key code is harmless.
bool Held(const uint8_t* keys, int32_t code)
{
    return code >= 0 && code < 256 && (keys[code] & 0x80) != 0;
}

// Left beats right and down beats up. For example, holding left and up gives column 0, row 0,
// which the grid turns into 7.
int32_t DirectionFromKeys(const uint8_t* keys, const DirectionKeys& k)
{
    const int32_t column = Held(keys, k.left) || Held(keys, k.padLeft)     ? 0
                           : Held(keys, k.right) || Held(keys, k.padRight) ? 2
                                                                           : 1;
    const int32_t row = Held(keys, k.down) || Held(keys, k.padDown) ? 2
                        : !Held(keys, k.up) && !Held(keys, k.padUp) ? 1
                                                                    : 0;
    // The diagonal keypad keys are read only when no side key is held, in the order 7, 1, 5, 3.
    if (column != 1 || row != 1)
        return DirectionFromGrid(column, row);
    // Alone, the keypad's diagonal keys give the diagonals.
    if (Held(keys, k.padUpLeft))
        return 7;
    if (Held(keys, k.padUpRight))
        return 1;
    if (Held(keys, k.padDownLeft))
        return 5;
    if (Held(keys, k.padDownRight))
        return 3;
    return kDirectionNone;
}

bool ControlHeld(const TJoypadState& pad, int32_t control)
{
    return (pad.controls[control] & 0x80) != 0;
}

// A known pad: the d-pad (down over up and left over right, like the arrow keys), else the stick.
int32_t DirectionFromKnownPad(const TJoypadState& pad)
{
    // The d-pad uses the same precedence as the arrow keys; only with the d-pad centred does the
    // stick decide, through StickDirection.
    const int32_t column = ControlHeld(pad, kPadDpadLeft) ? 0 : ControlHeld(pad, kPadDpadRight) ? 2 : 1;
    const int32_t row = ControlHeld(pad, kPadDpadDown) ? 2 : ControlHeld(pad, kPadDpadUp) ? 0 : 1;
    if (column != 1 || row != 1)
        return DirectionFromGrid(column, row);
    return StickDirection(pad.stickX, pad.stickY);
}

int32_t DirectionFromPad(const TJoypadState& pad)
{
    if (pad.known)
        return DirectionFromKnownPad(pad);
    // A raw joystick's axes need to pass 10 either way. For example, x = -50 and y = 5 give column
    // 0, row 1, which is direction 6.
    const int32_t column = pad.x < -10 ? 0 : pad.x > 10 ? 2 : 1;
    const int32_t row = pad.y < -10 ? 0 : pad.y > 10 ? 2 : 1;
    if (column != 1 || row != 1)
        return DirectionFromGrid(column, row);
    // With the stick centred, the digital pad decides.
    const int32_t hatColumn = (pad.hat & kPadHatLeft) ? 0 : (pad.hat & kPadHatRight) ? 2 : 1;
    const int32_t hatRow = (pad.hat & kPadHatUp) ? 0 : (pad.hat & kPadHatDown) ? 2 : 1;
    return DirectionFromGrid(hatColumn, hatRow);
}

// Auto-repeat: state 0 is the first poll down, 1 waits for the delay, 2 is a repeat, 3 waits for
// the rate. States 0 and 2 fire.
void RepeatStep(int32_t& state, int32_t& counter, int32_t delay, int32_t rate)
{
    // Trace with delay 20 and rate 5. A new press sets state 0, which fires. The next poll with 8
    // pulses moves it to 1 and waits. Once the counter reaches 24 it goes to state 2, firing, with
    // the counter at 4. After 8 more pulses (12) it passes through 3 back to 2 and fires again,
    // with the counter at 2.
    if (state == 0)
        state = 1;
    if (state == 1) {
        if (counter >= delay) {
            state = 2;
            // The remainder carries over, so at most one repeat fires per poll however many pulses
            // passed.
            counter %= delay;
        }
        return;
    }
    if (state == 2)
        state = 3;
    if (state == 3 && counter >= rate) {
        state = 2;
        counter %= rate;
    }
}

bool Fires(int32_t state)
{
    return state == 0 || state == 2;
}

bool ValidButton(int32_t button)
{
    return button >= 0 && button < TDInputUnit::kButtonCount;
}

}  // namespace

int32_t DirectionFromGrid(int32_t column, int32_t row)
{
    // Directions run clockwise from 0 at up (row 0, column 1) to 7 at up-left, with the centre
    // cell meaning none.
    static constexpr int32_t kGrid[9] = {7, 0, 1, 6, kDirectionNone, 2, 5, 4, 3};
    if (column < 0 || column > 2 || row < 0 || row > 2)
        return kDirectionNone;
    return kGrid[row * 3 + column];
}

int32_t StickDirection(int32_t x, int32_t y)
{
    // Squares are taken in 64 bits so that full-range int32 readings cannot overflow.
    const int64_t ax = std::abs(int64_t{x});
    const int64_t ay = std::abs(int64_t{y});
    if (ax * ax + ay * ay <= int64_t{kStickDeadZone} * kStickDeadZone)
        return kDirectionNone;
    // An axis counts unless the stick lies within 22.5 degrees of the other one (tan 22.5 and
    // tan 67.5 degrees are 0.414 and 2.414).
    const bool sideways = ay * 1000 < ax * 2414;
    const bool upOrDown = ay * 1000 > ax * 414;
    const int32_t column = !sideways ? 1 : x < 0 ? 0 : 2;
    const int32_t row = !upOrDown ? 1 : y < 0 ? 0 : 2;
    return DirectionFromGrid(column, row);
}

TDInputUnit::TDInputUnit() = default;

TDInputUnit::~TDInputUnit()
{
    if (backend_) {
        ReleaseJoypadDevice();
        if (keyboardCreated_)
            backend_->ReleaseKeyboard();
    }
}

// A null backend gives false; the unit then still works, with the enable calls only setting its
// active flags.
bool TDInputUnit::Init(std::unique_ptr<TInputBackend> backend)
{
    backend_ = std::move(backend);
    return backend_ != nullptr;
}

void TDInputUnit::LoadButtonConfig(const LuStrW& settingsPath)
{
    // Without a settings file the current map is kept.
    if (LuNativePathKind(LuNativePath(settingsPath)) != LuPathKind::kFile)
        return;
    const LuIniFile ini(settingsPath);
    // Joypad/ButtonN maps logical button N-1 to a raw pad button; a value that does not parse maps
    // it to N-1.
    for (int32_t n = 1; n <= kConfigButtons; ++n) {
        const LuStrA value = ini.GetString("Joypad", LuStrA::Formatted("Button%d", n).View(), LuStrA());
        if (!value.IsEmpty())
            buttonMap_[n - 1] = value.ToIntDef(n - 1);
    }
}

bool TDInputUnit::SetupKeyboard()
{
    // A keyboard that is already created is not created again, and false is returned.
    if (!backend_ || keyboardCreated_)
        return false;
    if (!backend_->CreateKeyboard())
        return false;
    keyboardCreated_ = true;
    // Holding it may fail while the window is inactive; the polls take it when it is active.
    backend_->AcquireKeyboard();
    // Marked active even when acquiring failed, since the polls retry it.
    keyboardActive_ = true;
    return true;
}

bool TDInputUnit::SetupJoypad()
{
    if (!backend_ || joypadOpen_)
        return false;
    if (!backend_->OpenJoypad())
        return false;
    joypadOpen_ = true;
    joypadActive_ = true;
    return true;
}

void TDInputUnit::EnableKeyboard()
{
    // Without a backend only the flag is set, so readings come from elsewhere or stay empty.
    if (backend_) {
        if (!keyboardActive_)
            SetupKeyboard();
    } else {
        keyboardActive_ = true;
    }
    // Held keys and the direction from before are dropped so that nothing carries over into the
    // new session.
    keyDirection_ = kDirectionNone;
    std::memset(diKeys_, 0, sizeof diKeys_);
    std::memset(winKeys_, 0, sizeof winKeys_);
}

void TDInputUnit::EnableJoypad()
{
    // The wish is recorded even if opening fails, so ReadJoypad keeps trying on later polls.
    joypadWanted_ = true;
    if (backend_) {
        if (!joypadActive_)
            SetupJoypad();
    } else {
        joypadActive_ = true;
    }
    ForgetPadReading();
}

void TDInputUnit::ReleaseKeyboard()
{
    if (backend_ && keyboardCreated_)
        backend_->ReleaseKeyboard();
    keyboardCreated_ = false;
    keyboardActive_ = false;
    keyDirection_ = kDirectionNone;
    std::memset(diKeys_, 0, sizeof diKeys_);
    std::memset(winKeys_, 0, sizeof winKeys_);
}

void TDInputUnit::ReleaseJoypadDevice()
{
    // joypadOpen_ is only set through SetupJoypad, which needs a backend, so backend_ is there
    // whenever it is used here.
    if (joypadOpen_)
        backend_->CloseJoypad();
    joypadOpen_ = false;
    joypadActive_ = false;
}

void TDInputUnit::SetJoypad(bool on)
{
    // Turning the pad on or off clears its last reading, so no held pad button survives the
    // switch.
    joypadWanted_ = on;
    if (backend_) {
        if (on && !joypadActive_)
            SetupJoypad();
        else if (!on)
            ReleaseJoypadDevice();
    } else {
        joypadActive_ = on;
    }
    ForgetPadReading();
}

void TDInputUnit::ForgetPadReading()
{
    padDirection_ = kDirectionNone;
    std::memset(padButtons_, 0, sizeof padButtons_);
    padKnown_ = false;
    std::memset(padControls_, 0, sizeof padControls_);
}

void TDInputUnit::TakePadReading(const TJoypadState& pad)
{
    padDirection_ = DirectionFromPad(pad);
    std::memcpy(padButtons_, pad.buttons, sizeof padButtons_);
    padKnown_ = pad.known;
    // Controls are zeroed for raw joysticks, so the known-pad table in CollectButtons never sees
    // stale values.
    if (pad.known)
        std::memcpy(padControls_, pad.controls, sizeof padControls_);
    else
        std::memset(padControls_, 0, sizeof padControls_);
}

void TDInputUnit::ReadKeyboard()
{
    if (HeldKeyboardInUse()) {
        const TDeviceResult r = backend_->PollKeyboard();
        // The keyboard is only taken back while the application is active; a failed state read
        // counts as no keys held.
        if (r == TDeviceResult::kNotAcquired && backend_->AppActive())
            backend_->AcquireKeyboard();
        if (!backend_->KeyboardState(diKeys_))
            std::memset(diKeys_, 0, sizeof diKeys_);
        keyDirection_ = DirectionFromKeys(diKeys_, kPositionalDirections);
        return;
    }
    // System key states are read only while the application is active; otherwise every key counts
    // as up.
    if (!backend_ || !backend_->AppActive() || !backend_->SystemKeyState(winKeys_))
        std::memset(winKeys_, 0, sizeof winKeys_);
    keyDirection_ = DirectionFromKeys(winKeys_, kVirtualDirections);
}

void TDInputUnit::ReadJoypad()
{
    if (!backend_ || !joypadWanted_)
        return;
    // A pad plugged in while the game runs is taken by the next poll. One that went away is
    // released and forgotten, and the pad attached now (another, or a known pad that replaced a
    // raw joystick) is read in the same poll.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The second attempt exists only for a pad lost in the first; reopening it may fail, and
        // then the poll ends with the reading forgotten.
        if (!joypadOpen_ && !SetupJoypad())
            return;
        TJoypadState pad;
        switch (backend_->PollJoypad(pad)) {
        case TDeviceResult::kOk:
            TakePadReading(pad);
            return;
        case TDeviceResult::kLost:
            ReleaseJoypadDevice();
            ForgetPadReading();
            break;
        default:
            return;  // this reading is skipped; the last one stands
        }
    }
}

void TDInputUnit::AdvanceDirection(int32_t pulses)
{
    // Any change of direction restarts the repeat at the firing state 0; no direction gives -1,
    // which never fires.
    if (direction_ == kDirectionNone) {
        directionState_ = -1;
    } else if (direction_ != lastDirection_) {
        directionState_ = 0;
        directionCounter_ = 0;
    } else {
        directionCounter_ += pulses;
        RepeatStep(directionState_, directionCounter_, repeatDelay_, repeatRate_);
    }
}

void TDInputUnit::CollectButtons()
{
    // Pad presses and keyboard presses are merged with OR into buttons_; a known pad uses its
    // fixed table, a raw joystick uses buttonMap_.
    if (joypadActive_ && padKnown_) {
        for (const ControlButton& cb : kPadControlButtons)
            if (padControls_[cb.control] & 0x80)
                buttons_[cb.button] = 0x80;
    } else if (joypadActive_) {
        for (int32_t i = 0; i < kButtonCount; ++i) {
            const int32_t padButton = buttonMap_[i];
            if (padButton >= 0 && padButton < kPadButtonCount && (padButtons_[padButton] & 0x80))
                buttons_[i] = 0x80;
        }
    }
    // The key table must match the key array read by ReadKeyboard, positional or virtual.
    const bool positional = HeldKeyboardInUse();
    const uint8_t* keys = positional ? diKeys_ : winKeys_;
    const std::span<const KeyButton> pairs = positional ? std::span<const KeyButton>(kPositionalButtons)
                                                        : std::span<const KeyButton>(kVirtualButtons);
    for (const KeyButton& kb : pairs)
        if (Held(keys, kb.key))
            buttons_[kb.button] = 0x80;
}

void TDInputUnit::AdvanceButtons(int32_t pulses)
{
    for (int32_t i = 0; i < kButtonCount; ++i) {
        const bool down = (buttons_[i] & 0x80) != 0;
        const bool wasDown = (lastButtons_[i] & 0x80) != 0;
        // Only a button held through two polls counts pulses; a fresh press fires at once through
        // state 0.
        if (down && wasDown) {
            buttonCounters_[i] += pulses;
            RepeatStep(buttonStates_[i], buttonCounters_[i], repeatDelay_, repeatRate_);
        } else if (down) {
            buttonStates_[i] = 0;
            buttonCounters_[i] = 0;
        } else {
            buttonStates_[i] = -1;
        }
    }
}

void TDInputUnit::Poll(int32_t pulses)
{
    ReadKeyboard();
    ReadJoypad();
    // Last values are saved before buttons_ is cleared and refilled, which IsPressed and the
    // repeat steps need.
    lastDirection_ = direction_;
    std::memcpy(lastButtons_, buttons_, sizeof buttons_);
    std::memset(buttons_, 0, sizeof buttons_);
    // The pad's direction wins whenever it is 0 or more; otherwise the keys decide.
    direction_ = padDirection_ >= 0 ? padDirection_ : keyDirection_;
    AdvanceDirection(pulses);
    CollectButtons();
    AdvanceButtons(pulses);
}

int32_t TDInputUnit::GetDirection() const
{
    // Between repeats, and with no direction, this answers none even while a direction is held.
    return Fires(directionState_) ? direction_ : kDirectionNone;
}

bool TDInputUnit::IsPressed(int32_t button) const
{
    // True only on the poll where the button went down, whatever the repeat settings.
    return ValidButton(button) && (buttons_[button] & 0x80) && !(lastButtons_[button] & 0x80);
}

bool TDInputUnit::IsRepeat(int32_t button) const
{
    return ValidButton(button) && Fires(buttonStates_[button]);
}

bool TDInputUnit::IsDown(int32_t button) const
{
    return ValidButton(button) && (buttons_[button] & 0x80);
}

bool TDInputUnit::IsKeyHeld(int32_t positionalCode, int32_t virtualKey) const
{
    // Either key array may answer, so a key counts as held if it is set in either one.
    return Held(diKeys_, positionalCode) || Held(winKeys_, virtualKey);
}

int32_t TDInputUnit::ButtonMap(int32_t button) const
{
    return ValidButton(button) ? buttonMap_[button] : -1;
}

int32_t TDInputUnit::GetKeyEvents(TKeyEvent* out, int32_t capacity)
{
    if (!out || capacity <= 0 || !HeldKeyboardInUse())
        return 0;
    const TDeviceResult r = backend_->PollKeyboard();
    if (r == TDeviceResult::kNotAcquired && backend_->AppActive())
        backend_->AcquireKeyboard();
    // Both the request and the backend's answer are capped at kKeyEventBatch and the capacity, and
    // a negative count becomes 0.
    const int32_t count = backend_->KeyboardEvents(out, std::min(capacity, kKeyEventBatch));
    return std::clamp(count, 0, std::min(capacity, kKeyEventBatch));
}
