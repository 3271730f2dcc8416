// The input unit's devices on the os layer.
#include "platform/TSdlInputBackend.h"

#include "os/OsJoypad.h"
#include "os/OsKeyState.h"
#include "os/OsWindow.h"

#include <algorithm>
#include <cstring>

// The controls of a known pad are copied byte for byte from the os layer's reading, so these
// checks tie TPadControl's count and a few of its members to the os numbering.
static_assert(int{kPadControlCount} == int{os::kPadControlCount} && int{kPadA} == int{os::kPadA} &&
              int{kPadStart} == int{os::kPadStart} && int{kPadDpadRight} == int{os::kPadDpadRight} &&
              int{kPadRightTrigger} == int{os::kPadRightTrigger});

TSdlInputBackend::TSdlInputBackend(const os::AppWindow* window) : window_(window) {}

std::unique_ptr<TInputBackend> TSdlInputBackend::Create(const os::AppWindow* window)
{
    return std::make_unique<TSdlInputBackend>(window);
}

bool TSdlInputBackend::AppActive()
{
    // Without a window there is no focus to lose, so the application always counts as active.
    return window_ == nullptr || window_->IsActive();
}

bool TSdlInputBackend::SystemKeyState(uint8_t keys[256])
{
    if (!window_)
        return false;
    uint8_t positional[256];
    // The window fills a virtual-key table and a positional table in one call; only the first is
    // wanted here.
    window_->KeyboardState(keys, positional);
    return true;
}

bool TSdlInputBackend::CreateKeyboard()
{
    return os::KeyboardDeviceAvailable();
}

bool TSdlInputBackend::AcquireKeyboard()
{
    // Short-circuits so the os layer is never asked to hold the keyboard while the window lacks
    // focus.
    return AppActive() && os::AcquireKeyboard();
}

void TSdlInputBackend::ReleaseKeyboard()
{
    os::UnacquireKeyboard();
}

TDeviceResult TSdlInputBackend::PollKeyboard()
{
    // Only held or not held is told apart here; kLost and kFailed never come back.
    return os::KeyboardAcquired() ? TDeviceResult::kOk : TDeviceResult::kNotAcquired;
}

bool TSdlInputBackend::KeyboardState(uint8_t keys[256])
{
    if (!os::KeyboardAcquired())
        return false;
    // Without a window the keyboard reads as every key up, yet still as held.
    if (!window_) {
        std::memset(keys, 0, 256);
        return true;
    }
    uint8_t virtualKeys[256];
    window_->KeyboardState(virtualKeys, keys);
    return true;
}

int32_t TSdlInputBackend::KeyboardEvents(TKeyEvent* out, int32_t max)
{
    os::KeyEvent events[os::kKeyEventCapacity];
    // The count is capped at the local array's size, whatever max the caller passes.
    const int count = os::ReadKeyEvents(events, std::min<int32_t>(max, os::kKeyEventCapacity), nullptr);
    for (int i = 0; i < count; ++i)
        out[i] = TKeyEvent{events[i].key, events[i].down ? 1 : 0, int64_t{events[i].atMs}};
    return count;
}

bool TSdlInputBackend::OpenJoypad()
{
    joypadId_ = os::FirstJoypad();
    return joypadId_ != 0;
}

void TSdlInputBackend::CloseJoypad()
{
    joypadId_ = 0;
}

TDeviceResult TSdlInputBackend::PollJoypad(TJoypadState& state)
{
    os::JoypadState pad;
    // Any failed read reports kLost, which the interface defines as the joypad being gone.
    if (!os::ReadJoypad(joypadId_, pad))
        return TDeviceResult::kLost;
    state.x = pad.x;
    state.y = pad.y;
    // The hat is translated flag by flag, so the os layer's bit values need not match THatBits.
    state.hat = static_cast<uint8_t>(((pad.hat & os::kHatUp) ? kPadHatUp : 0) |
                                     ((pad.hat & os::kHatRight) ? kPadHatRight : 0) |
                                     ((pad.hat & os::kHatDown) ? kPadHatDown : 0) |
                                     ((pad.hat & os::kHatLeft) ? kPadHatLeft : 0));
    std::memcpy(state.buttons, pad.buttons, sizeof state.buttons);
    state.known = pad.controller;
    std::memcpy(state.controls, pad.controls, sizeof state.controls);
    state.stickX = pad.stickX;
    state.stickY = pad.stickY;
    return TDeviceResult::kOk;
}
