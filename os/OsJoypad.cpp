// The first attached joypad on SDL's joystick interface, whose button numbers are the device's
// own (the order the game's button map refers to).
#include "os/OsJoypad.h"

#include "os/OsDebug.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace os {

namespace {

struct JoypadDevices {
    // Main thread only.
    bool started = false;
    SDL_Joystick* open = nullptr;
    int failedOpenCount = -1;  // the joypad count when opening last failed: no retry until it changes
    uint32_t lastId = 0;

    // Shared with the readers.
    std::mutex mutex;
    uint32_t id = 0;
    JoypadState state;
};

JoypadDevices& Devices()
{
    static JoypadDevices devices;
    return devices;
}

uint8_t HatBits(Uint8 sdlHat)
{
    uint8_t bits = 0;
    if (sdlHat & SDL_HAT_UP)
        bits |= kHatUp;
    if (sdlHat & SDL_HAT_RIGHT)
        bits |= kHatRight;
    if (sdlHat & SDL_HAT_DOWN)
        bits |= kHatDown;
    if (sdlHat & SDL_HAT_LEFT)
        bits |= kHatLeft;
    return bits;
}

JoypadState ReadState(SDL_Joystick* joystick)
{
    JoypadState s;
    const int axes = SDL_JoystickNumAxes(joystick);
    if (axes > 0)
        s.x = JoypadAxisPercent(SDL_JoystickGetAxis(joystick, 0));
    if (axes > 1)
        s.y = JoypadAxisPercent(SDL_JoystickGetAxis(joystick, 1));
    if (SDL_JoystickNumHats(joystick) > 0)
        s.hat = HatBits(SDL_JoystickGetHat(joystick, 0));
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), kJoypadButtons);
    for (int i = 0; i < buttons; ++i)
        s.buttons[i] = SDL_JoystickGetButton(joystick, i) ? 0x80 : 0;
    return s;
}

void Publish(JoypadDevices& d, uint32_t id, const JoypadState& state)
{
    std::lock_guard lock(d.mutex);
    d.id = id;
    d.state = state;
}

void CloseOpenJoypad(JoypadDevices& d)
{
    if (d.open)
        SDL_JoystickClose(d.open);
    d.open = nullptr;
    Publish(d, 0, JoypadState{});
}

void OpenFirstJoypad(JoypadDevices& d)
{
    const int count = SDL_NumJoysticks();
    if (count <= 0) {
        d.failedOpenCount = -1;  // a joypad plugged in later is tried afresh
        return;
    }
    if (count == d.failedOpenCount)
        return;
    d.open = SDL_JoystickOpen(0);
    if (!d.open) {
        d.failedOpenCount = count;
        DebugOut(std::string("joypad could not be opened: ") + SDL_GetError());
        return;
    }
    d.failedOpenCount = -1;
    Publish(d, ++d.lastId, JoypadState{});
}

}  // namespace

int32_t JoypadAxisPercent(int32_t raw)
{
    return std::clamp(raw * 100 / 32767, -100, 100);
}

bool StartJoypads()
{
    JoypadDevices& d = Devices();
    if (d.started)
        return true;
    // Like the joypad of the original platform, it keeps reporting while the window is inactive.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        DebugOut(std::string("joypads unavailable: ") + SDL_GetError());
        return false;
    }
    d.started = true;
    d.failedOpenCount = -1;
    return true;
}

void UpdateJoypads()
{
    JoypadDevices& d = Devices();
    if (!d.started)
        return;
    SDL_JoystickUpdate();
    if (d.open && !SDL_JoystickGetAttached(d.open))
        CloseOpenJoypad(d);
    if (!d.open)
        OpenFirstJoypad(d);
    if (d.open)
        Publish(d, d.lastId, ReadState(d.open));
}

void StopJoypads()
{
    JoypadDevices& d = Devices();
    if (!d.started)
        return;
    CloseOpenJoypad(d);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    d.started = false;
}

uint32_t FirstJoypad()
{
    JoypadDevices& d = Devices();
    std::lock_guard lock(d.mutex);
    return d.id;
}

bool ReadJoypad(uint32_t id, JoypadState& state)
{
    JoypadDevices& d = Devices();
    std::lock_guard lock(d.mutex);
    if (id == 0 || id != d.id)
        return false;
    state = d.state;
    return true;
}

int AttachedJoypadCount()
{
    if (!Devices().started)
        return 0;
    return std::max(SDL_NumJoysticks(), 0);
}

struct VirtualJoypad::Impl {
    SDL_JoystickID instance = -1;
    SDL_Joystick* handle = nullptr;
};

VirtualJoypad::VirtualJoypad() : impl_(std::make_unique<Impl>())
{
    if (!Devices().started)
        return;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, kJoypadButtons, 1);
    if (index < 0) {
        DebugOut(std::string("software joypad unavailable: ") + SDL_GetError());
        return;
    }
    impl_->handle = SDL_JoystickOpen(index);
    if (!impl_->handle) {
        SDL_JoystickDetachVirtual(index);
        return;
    }
    impl_->instance = SDL_JoystickInstanceID(impl_->handle);
}

VirtualJoypad::~VirtualJoypad()
{
    Detach();
}

bool VirtualJoypad::IsAttached() const
{
    return impl_->handle != nullptr;
}

void VirtualJoypad::SetAxis(int axis, int32_t raw)
{
    if (impl_->handle)
        SDL_JoystickSetVirtualAxis(impl_->handle, axis, static_cast<Sint16>(std::clamp(raw, -32768, 32767)));
}

void VirtualJoypad::SetButton(int button, bool down)
{
    if (impl_->handle)
        SDL_JoystickSetVirtualButton(impl_->handle, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualJoypad::SetHat(uint8_t hatBits)
{
    if (!impl_->handle)
        return;
    Uint8 value = SDL_HAT_CENTERED;
    if (hatBits & kHatUp)
        value |= SDL_HAT_UP;
    if (hatBits & kHatRight)
        value |= SDL_HAT_RIGHT;
    if (hatBits & kHatDown)
        value |= SDL_HAT_DOWN;
    if (hatBits & kHatLeft)
        value |= SDL_HAT_LEFT;
    SDL_JoystickSetVirtualHat(impl_->handle, 0, value);
}

void VirtualJoypad::Detach()
{
    if (!impl_->handle)
        return;
    if (!Devices().started) {
        impl_->handle = nullptr;  // stopping the joypads closed it already
        return;
    }
    // The device index moves when other joypads come and go; look it up by instance.
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == impl_->instance) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    SDL_JoystickClose(impl_->handle);
    impl_->handle = nullptr;
}

}  // namespace os
