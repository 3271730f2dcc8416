// Input devices under the test's control: key tables, a keyboard that can be taken away and a
// joypad that can be unplugged.
#pragma once

#include "platform/TInputBackend.h"

#include <algorithm>
#include <cstring>
#include <deque>

// Devices are switched by plain fields that the test sets between polls; a key or joypad button is
// down when its byte is 0x80.
struct FakeDevices {
    bool active = true;
    // systemKeys is indexed by virtual key code, while heldKeys is indexed by positional code.
    uint8_t systemKeys[256] = {};
    bool systemKeysReadable = true;

    bool keyboardCreatable = true;
    bool keyboardAcquired = false;
    // Counts every attempt to acquire, so a test can tell whether the unit tried while the
    // application was inactive.
    int acquireCalls = 0;
    uint8_t heldKeys[256] = {};
    std::deque<TKeyEvent> events;

    bool joypadAttached = false;
    bool joypadOpen = false;
    TDeviceResult joypadResult = TDeviceResult::kOk;
    TJoypadState pad;

    void PressSystem(int32_t vk, bool down = true) { systemKeys[vk] = down ? 0x80 : 0; }
    void PressHeld(int32_t dik, bool down = true) { heldKeys[dik] = down ? 0x80 : 0; }
    void ReleaseAllKeys()
    {
        std::memset(systemKeys, 0, sizeof systemKeys);
        std::memset(heldKeys, 0, sizeof heldKeys);
    }
    void PressPad(int button, bool down = true) { pad.buttons[button] = down ? 0x80 : 0; }
    void PressControl(int control, bool down = true) { pad.controls[control] = down ? 0x80 : 0; }
    // Plugs in another joypad: the one open until now polls as lost.
    void Replug(const TJoypadState& next)
    {
        pad = next;
        ++generation;
    }
    int generation = 0;  // which joypad is attached
    // Set by OpenJoypad. PollJoypad reports kLost while it differs from generation, so after
    // Replug the old handle is lost until the joypad is opened again.
    int openGeneration = -1;
};

// The backend the unit owns; the devices stay with the test.
class FakeInputBackend final : public TInputBackend {
public:
    // d_ refers to the test's devices, which must stay alive while the backend is in use.
    explicit FakeInputBackend(FakeDevices& d) : d_(d) {}

    bool AppActive() override { return d_.active; }
    bool SystemKeyState(uint8_t keys[256]) override
    {
        if (!d_.systemKeysReadable)
            return false;
        std::memcpy(keys, d_.systemKeys, 256);
        return true;
    }

    bool CreateKeyboard() override { return d_.keyboardCreatable; }
    bool AcquireKeyboard() override
    {
        ++d_.acquireCalls;
        // Acquiring succeeds only while the application is active, and a failed attempt leaves the
        // keyboard unacquired.
        d_.keyboardAcquired = d_.active;
        return d_.keyboardAcquired;
    }
    void ReleaseKeyboard() override { d_.keyboardAcquired = false; }
    TDeviceResult PollKeyboard() override
    {
        return d_.keyboardAcquired ? TDeviceResult::kOk : TDeviceResult::kNotAcquired;
    }
    bool KeyboardState(uint8_t keys[256]) override
    {
        if (!d_.keyboardAcquired)
            return false;
        std::memcpy(keys, d_.heldKeys, 256);
        return true;
    }
    // Returns -1 without an acquired keyboard. Otherwise it hands over up to max queued events,
    // oldest first, and removes them from the queue.
    int32_t KeyboardEvents(TKeyEvent* out, int32_t max) override
    {
        if (!d_.keyboardAcquired)
            return -1;
        int32_t n = 0;
        for (; n < max && !d_.events.empty(); ++n) {
            out[n] = d_.events.front();
            d_.events.pop_front();
        }
        return n;
    }

    // Opening succeeds only with a joypad attached, and it records the generation it opened.
    bool OpenJoypad() override
    {
        d_.joypadOpen = d_.joypadAttached;
        d_.openGeneration = d_.generation;
        return d_.joypadOpen;
    }
    void CloseJoypad() override { d_.joypadOpen = false; }
    // Only a kOk result copies the pad state; any other result leaves the caller's last reading as
    // it was.
    TDeviceResult PollJoypad(TJoypadState& state) override
    {
        if (!d_.joypadAttached || d_.openGeneration != d_.generation)
            return TDeviceResult::kLost;
        if (d_.joypadResult == TDeviceResult::kOk)
            state = d_.pad;
        return d_.joypadResult;
    }

private:
    FakeDevices& d_;
};
