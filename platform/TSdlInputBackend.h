// The input devices of the game window: the window's key state, the buffered keyboard device and
// the first joypad of the os layer.
#pragma once

#include "platform/TInputBackend.h"

#include <memory>

namespace os {
class AppWindow;
}

class TSdlInputBackend final : public TInputBackend {
public:
    // window gives the focus and the key state; without one the application counts as active
    // and no key is ever held.
    explicit TSdlInputBackend(const os::AppWindow* window);
    static std::unique_ptr<TInputBackend> Create(const os::AppWindow* window);

    bool AppActive() override;
    bool SystemKeyState(uint8_t keys[256]) override;

    bool CreateKeyboard() override;
    bool AcquireKeyboard() override;
    void ReleaseKeyboard() override;
    TDeviceResult PollKeyboard() override;
    bool KeyboardState(uint8_t keys[256]) override;
    int32_t KeyboardEvents(TKeyEvent* out, int32_t max) override;

    bool OpenJoypad() override;
    void CloseJoypad() override;
    TDeviceResult PollJoypad(TJoypadState& state) override;

private:
    const os::AppWindow* window_;
    uint32_t joypadId_ = 0;
};
