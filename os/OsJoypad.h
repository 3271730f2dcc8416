// The game's joypad: one attached pad, opened and read by the main thread, its last state readable
// from any thread; plus software pads that behave like plugged-in ones.
//
// A pad the controller layer knows (its built-in list of common pads, the SDL_GAMECONTROLLERCONFIG
// environment variable, or a mapping file added with AddJoypadMappings) is read with its controls
// named (A, B, Start, the d-pad, the left stick, ...). Any other joystick is read raw: its first
// two axes, its first hat and its buttons by the device's own numbers. The raw reading is kept for
// known pads too, since the game's button map and the music game's lanes count device buttons.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace os {

constexpr int kJoypadButtons = 32;

// Directions of the joypad's first hat (the digital pad on most joypads), as bits.
enum JoypadHat : uint8_t {
    kHatUp = 0x01,
    kHatRight = 0x02,
    kHatDown = 0x04,
    kHatLeft = 0x08,
};

// The named controls of a known pad, by their place on an Xbox-style layout (A is the bottom face
// button whatever it is labelled). The triggers are analog; they read as held past
// kPadTriggerHeld.
enum PadControl : int32_t {
    kPadA, kPadB, kPadX, kPadY, kPadBack, kPadGuide, kPadStart, kPadLeftStick, kPadRightStick,
    kPadLeftShoulder, kPadRightShoulder, kPadDpadUp, kPadDpadDown, kPadDpadLeft, kPadDpadRight,
    kPadLeftTrigger, kPadRightTrigger,
    kPadControlCount
};

constexpr int32_t kPadTriggerHeld = 8192;  // of 0 .. 32767: a quarter of the way in

// The control of a name as controller mappings write it ("a", "start", "dpup", "lefttrigger"),
// in any letter case; -1 for a name no control has.
int32_t PadControlFromName(std::string_view name);
// The name of a control; empty outside the range.
std::string_view PadControlName(int32_t control);

struct JoypadState {
    // The raw reading, by the device's own numbers.
    int32_t x = 0;  // first axis, -100 (left) .. 100 (right)
    int32_t y = 0;  // second axis, -100 (up) .. 100 (down)
    uint8_t hat = 0;
    uint8_t buttons[kJoypadButtons] = {};  // 0x80 while held
    // Filled when the controller layer knows the pad.
    bool controller = false;
    uint8_t controls[kPadControlCount] = {};  // by PadControl, 0x80 while held
    int32_t stickX = 0;  // left stick, -32768 (left) .. 32767 (right)
    int32_t stickY = 0;  // -32768 (up) .. 32767 (down)
};

// A raw axis position (-32768 .. 32767) on the -100 .. 100 scale.
int32_t JoypadAxisPercent(int32_t raw);

// Main thread, after InitPlatform: StartJoypads brings up the joystick and controller layers (false
// when they cannot start: no joypad is ever seen). UpdateJoypads must run once per round of the
// event loop: it notices pads that came and went, keeps one open and takes a new snapshot of its
// state. StopJoypads closes it (and unplugs the scripted pad) before ShutdownPlatform.
//
// Which pad is read: the scripted pad while it is attached; else the open pad while the controller
// layer knows it; else the first pad it knows (so a known pad plugged in while a raw joystick is
// open is taken); else the open raw joystick; else the first joystick.
bool StartJoypads();
void UpdateJoypads();
void StopJoypads();
// Main thread: the window saw pads come, go or get a new mapping; the next UpdateJoypads looks
// again which pad to read.
void NoteJoypadDevicesChanged();
// Main thread, after StartJoypads: adds the controller mappings of a file (one a line, the format
// of SDL_GAMECONTROLLERCONFIG; lines for other systems are skipped). Answers how many were taken,
// or -1 with the reason in error.
int AddJoypadMappings(const std::string& path, std::string& error);

// Scripted play (main thread): sets a control or the left stick of the scripted pad, a software pad
// the controller layer knows, plugged in on first use. The change is in the snapshot when the call
// returns. False (and nothing changes) while the joypads are not started or no software pad can
// be made.
bool SetScriptedPadControl(int32_t control, bool down);
bool SetScriptedPadStick(int32_t x, int32_t y);

// Any thread.
// The id of the pad being read, 0 when there is none. Each pad taken gets a new id, so the holder
// of an old id learns that its pad went away (or that another one is read now).
uint32_t FirstJoypad();
// The state of joypad id as of the last UpdateJoypads; false when that joypad is gone.
bool ReadJoypad(uint32_t id, JoypadState& state);
// How many joypads the system reports as attached (main thread).
int AttachedJoypadCount();

// A joypad made in software (main thread). It is attached while the object lives and shows up like
// a real one. Needs StartJoypads first, and is unplugged when it is destroyed or when the joypads
// are stopped. A Joystick is unknown to the controller layer (2 axes, 32 buttons, 1 hat); a
// Controller is known to it, its buttons numbered like PadControl (kPadA .. kPadDpadRight) and its
// axes left stick x, y, right stick x, y, left trigger, right trigger.
class VirtualJoypad {
public:
    enum class Kind { Joystick, Controller };
    // name: what the system calls it (it decides the device's mapping id, see Guid).
    explicit VirtualJoypad(Kind kind = Kind::Joystick, const char* name = nullptr);
    ~VirtualJoypad();
    VirtualJoypad(const VirtualJoypad&) = delete;
    VirtualJoypad& operator=(const VirtualJoypad&) = delete;

    bool IsAttached() const;
    void SetAxis(int axis, int32_t raw);  // raw -32768 .. 32767
    void SetButton(int button, bool down);
    void SetHat(uint8_t hatBits);
    // Controller: a named control (the triggers all the way in or out) and the left stick.
    void SetControl(int32_t control, bool down);
    void SetStick(int32_t x, int32_t y);
    // The id controller mappings name the device by ("" once unplugged).
    std::string Guid() const;
    // The system's instance id of the device, -1 once unplugged.
    int32_t InstanceId() const;
    // Unplugs it; the object stays and does nothing more.
    void Detach();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace os
