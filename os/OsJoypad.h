// The first attached joypad: opened and read by the main thread, its last state readable from any
// thread; plus a software joypad that behaves like a plugged-in one.
#pragma once

#include <cstdint>
#include <memory>

namespace os {

constexpr int kJoypadButtons = 32;

// Directions of the joypad's first hat (the digital pad on most joypads), as bits.
enum JoypadHat : uint8_t {
    kHatUp = 0x01,
    kHatRight = 0x02,
    kHatDown = 0x04,
    kHatLeft = 0x08,
};

struct JoypadState {
    int32_t x = 0;  // first axis, -100 (left) .. 100 (right)
    int32_t y = 0;  // second axis, -100 (up) .. 100 (down)
    uint8_t hat = 0;
    uint8_t buttons[kJoypadButtons] = {};  // 0x80 while held
};

// A raw axis position (-32768 .. 32767) on the -100 .. 100 scale.
int32_t JoypadAxisPercent(int32_t raw);

// Main thread, after InitPlatform: StartJoypads brings up the joystick subsystem (false when it
// cannot start: no joypad is ever seen). UpdateJoypads must run once per round of the event
// loop: it notices joypads that came and went, keeps the first attached one open and takes a
// new snapshot of its state. StopJoypads closes it before ShutdownPlatform.
bool StartJoypads();
void UpdateJoypads();
void StopJoypads();

// Any thread.
// The id of the first attached joypad, 0 when there is none. A joypad plugged in again gets a
// new id, so the holder of an old id learns that its joypad went away.
uint32_t FirstJoypad();
// The state of joypad id as of the last UpdateJoypads; false when that joypad is gone.
bool ReadJoypad(uint32_t id, JoypadState& state);
// How many joypads the system reports as attached (main thread).
int AttachedJoypadCount();

// A joypad made in software (main thread). It is attached while the object lives, and shows up
// like a real one: as the first joypad when no other is attached. Needs StartJoypads first, and
// is unplugged when it is destroyed or when the joypads are stopped.
class VirtualJoypad {
public:
    VirtualJoypad();
    ~VirtualJoypad();
    VirtualJoypad(const VirtualJoypad&) = delete;
    VirtualJoypad& operator=(const VirtualJoypad&) = delete;

    bool IsAttached() const;
    void SetAxis(int axis, int32_t raw);  // axis 0 (x) or 1 (y), raw -32768 .. 32767
    void SetButton(int button, bool down);
    void SetHat(uint8_t hatBits);
    // Unplugs it; the object stays and does nothing more.
    void Detach();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace os
