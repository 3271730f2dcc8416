// The game's joypad on SDL's game controller layer, with SDL's joystick interface underneath for
// the raw reading and for pads the controller layer does not know.
#include "os/OsJoypad.h"

#include "os/OsDebug.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>

namespace os {

namespace {

// The first named controls are the controller layer's buttons, in its order.
static_assert(int{kPadA} == int{SDL_CONTROLLER_BUTTON_A} && int{kPadStart} == int{SDL_CONTROLLER_BUTTON_START} &&
              int{kPadDpadRight} == int{SDL_CONTROLLER_BUTTON_DPAD_RIGHT} &&
              int{kPadLeftTrigger} == int{SDL_CONTROLLER_BUTTON_DPAD_RIGHT} + 1);

// Indexed by PadControl, so the order must match the enum; PadControlFromName compares these
// spellings without regard to case.
constexpr std::string_view kPadControlNames[kPadControlCount] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
    "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "lefttrigger", "righttrigger",
};

// The system name given to the scripted pad's software controller.
constexpr char kScriptedPadName[] = "lucent scripted pad";

// A software controller's trigger axes, all the way out and all the way in.
constexpr int32_t kTriggerAxisOut = -32768;
// Written to a software controller's trigger axes: Out at rest and on creation, In when held,
// which reads as held since it is far past kPadTriggerHeld.
constexpr int32_t kTriggerAxisIn = 32767;

// All joypad state lives in one function-local static: the first group is touched only by the main
// thread without the lock; id and state are the published snapshot that FirstJoypad and ReadJoypad
// copy under mutex.
struct JoypadDevices {
    // Main thread only.
    bool started = false;
    SDL_Joystick* open = nullptr;               // the pad read (the controller's own joystick)
    SDL_GameController* controller = nullptr;   // set when the controller layer knows it
    // Instance id of the open joystick, -1 when none; ChooseJoypad matches devices against it
    // because device indices shift as pads come and go.
    SDL_JoystickID openInstance = -1;
    // Set whenever the choice of pad may have changed; UpdateJoypads clears it just before calling
    // TakeChosenJoypad.
    bool rescan = true;
    // Joystick count at the last rescan; UpdateJoypads rescans whenever the count differs, which
    // also catches pads that NoteJoypadDevicesChanged did not report.
    int scannedCount = -1;
    // Each pad opened takes the next value, so a reader still holding an older id sees ReadJoypad
    // fail.
    uint32_t lastId = 0;
    // Created by ScriptedPad on first use and destroyed by StopJoypads.
    std::unique_ptr<VirtualJoypad> scripted;
    // Keeps the refusal message to one per start of the joypads.
    bool scriptedRefusalTold = false;

    // Shared with the readers.
    std::mutex mutex;
    // Id of the pad whose state is published; 0 means no pad, and ReadJoypad always refuses 0.
    uint32_t id = 0;
    JoypadState state;
};

JoypadDevices& Devices()
{
    static JoypadDevices devices;
    return devices;
}

// Maps SDL hat bits to JoypadHat bits one at a time, so a diagonal gives two bits, e.g.
// SDL_HAT_RIGHTUP gives kHatUp | kHatRight = 0x03.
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

// Fills only what the device has: with fewer than two axes or no hat, those fields keep their
// defaults of 0.
void ReadRaw(SDL_Joystick* joystick, JoypadState& s)
{
    const int axes = SDL_JoystickNumAxes(joystick);
    if (axes > 0)
        s.x = JoypadAxisPercent(SDL_JoystickGetAxis(joystick, 0));
    if (axes > 1)
        s.y = JoypadAxisPercent(SDL_JoystickGetAxis(joystick, 1));
    if (SDL_JoystickNumHats(joystick) > 0)
        s.hat = HatBits(SDL_JoystickGetHat(joystick, 0));
    // Capped at kJoypadButtons because buttons is a fixed array; a device with 40 buttons reports
    // only buttons 0 .. 31.
    const int buttons = std::min(SDL_JoystickNumButtons(joystick), kJoypadButtons);
    for (int i = 0; i < buttons; ++i)
        s.buttons[i] = SDL_JoystickGetButton(joystick, i) ? 0x80 : 0;
}

// The loop casts the index directly because the controller layer's buttons share their numbers
// with PadControl up to kPadDpadRight (see the static_assert). The triggers are axes and count as
// held at kPadTriggerHeld or more, e.g. 8192 is held and 8191 is not.
void ReadControls(SDL_GameController* pad, JoypadState& s)
{
    s.controller = true;
    for (int b = 0; b < kPadLeftTrigger; ++b)
        s.controls[b] = SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b)) ? 0x80 : 0;
    s.controls[kPadLeftTrigger] =
        SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >= kPadTriggerHeld ? 0x80 : 0;
    s.controls[kPadRightTrigger] =
        SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= kPadTriggerHeld ? 0x80 : 0;
    s.stickX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    s.stickY = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
}

// Needs d.open set. The raw fields are always filled; controls are filled only when the controller
// layer knows the pad, otherwise controller stays false and controls stay zero.
JoypadState ReadState(const JoypadDevices& d)
{
    JoypadState s;
    ReadRaw(d.open, s);
    if (d.controller)
        ReadControls(d.controller, s);
    return s;
}

// The only writer of id and state; because both change under one lock, readers on other threads
// always copy a matching pair.
void Publish(JoypadDevices& d, uint32_t id, const JoypadState& state)
{
    std::lock_guard lock(d.mutex);
    d.id = id;
    d.state = state;
}

// When there is a controller only it is closed, since d.open then belongs to it; publishing id 0
// makes every reader's ReadJoypad fail until a new pad is opened.
void CloseOpenJoypad(JoypadDevices& d)
{
    if (d.controller)
        SDL_GameControllerClose(d.controller);  // closes its joystick too
    else if (d.open)
        SDL_JoystickClose(d.open);
    d.controller = nullptr;
    d.open = nullptr;
    d.openInstance = -1;
    Publish(d, 0, JoypadState{});
}

struct Choice {
    int index = -1;
    bool controller = false;
};

// Returns the device index to open and whether to open it through the controller layer, in the
// order the header gives; the index is -1 when no joystick is attached. The scripted pad is
// returned as soon as the loop reaches it.
Choice ChooseJoypad(const JoypadDevices& d)
{
    const SDL_JoystickID scripted = d.scripted ? d.scripted->InstanceId() : -1;
    const int count = SDL_NumJoysticks();
    int openIndex = -1;
    int firstController = -1;
    for (int i = 0; i < count; ++i) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
        if (scripted >= 0 && instance == scripted)
            return {i, SDL_IsGameController(i) == SDL_TRUE};
        if (instance == d.openInstance)
            openIndex = i;
        if (firstController < 0 && SDL_IsGameController(i))
            firstController = i;
    }
    // The open pad is kept here only if it was opened as a controller; an open raw joystick gives
    // way to any known pad found in the loop.
    if (openIndex >= 0 && d.controller)
        return {openIndex, true};
    if (firstController >= 0)
        return {firstController, true};
    if (openIndex >= 0)
        return {openIndex, false};
    // No known pad and the open pad is gone: fall back to device 0, read raw.
    return {count > 0 ? 0 : -1, false};
}

// On a failed open both pointers end up null, so UpdateJoypads publishes nothing and the id-0
// state from CloseOpenJoypad stands.
void OpenJoypad(JoypadDevices& d, const Choice& choice)
{
    if (choice.controller) {
        d.controller = SDL_GameControllerOpen(choice.index);
        d.open = d.controller ? SDL_GameControllerGetJoystick(d.controller) : nullptr;
    } else {
        d.open = SDL_JoystickOpen(choice.index);
    }
    if (!d.open) {
        // Tried again when the pads change.
        DebugOut(std::string("joypad could not be opened: ") + SDL_GetError());
        d.controller = nullptr;
        return;
    }
    // Remembered by instance id, which stays fixed while the device index may shift.
    d.openInstance = SDL_JoystickInstanceID(d.open);
    DebugOut(std::string(d.controller ? "pad: " : "joystick: ") + (SDL_JoystickName(d.open) ? SDL_JoystickName(d.open) : "?"));
    // A fresh id with an empty state: readers of the previous id lose it, and the first real
    // reading is published at the end of UpdateJoypads.
    Publish(d, ++d.lastId, JoypadState{});
}

// Leaves the open pad alone when the choice names the same device opened the same way, so its id
// and published state carry over; otherwise it closes that pad and opens the choice.
void TakeChosenJoypad(JoypadDevices& d)
{
    const Choice choice = ChooseJoypad(d);
    if (choice.index >= 0 && d.open && SDL_JoystickGetDeviceInstanceID(choice.index) == d.openInstance &&
        choice.controller == (d.controller != nullptr))
        return;  // the pad being read stays
    CloseOpenJoypad(d);
    if (choice.index >= 0)
        OpenJoypad(d, choice);
}

// Creates the scripted pad lazily once the joypads are started, and requests a rescan so
// ChooseJoypad picks it up. If creation fails, the unattached object is kept and not rebuilt; each
// later call returns null, and the reason is logged only once until StartJoypads clears the flag.
VirtualJoypad* ScriptedPad(JoypadDevices& d)
{
    if (d.started && !d.scripted) {
        d.scripted = std::make_unique<VirtualJoypad>(VirtualJoypad::Kind::Controller, kScriptedPadName);
        d.rescan = true;
    }
    if (d.scripted && d.scripted->IsAttached())
        return d.scripted.get();
    if (!d.scriptedRefusalTold)
        DebugOut(d.started ? "scripted pad inputs are not entered: no software pad can be made"
                           : "scripted pad inputs are not entered: the joypads are not started");
    d.scriptedRefusalTold = true;
    return nullptr;
}

// Compares letters case-insensitively; the casts to unsigned char are there because tolower on a
// negative char is undefined.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Linear search over the 17 names; e.g. "Start" matches "start" and returns kPadStart, 6.
int32_t PadControlFromName(std::string_view name)
{
    for (int32_t c = 0; c < kPadControlCount; ++c)
        if (SameName(name, kPadControlNames[c]))
            return c;
    return -1;
}

std::string_view PadControlName(int32_t control)
{
    return control >= 0 && control < kPadControlCount ? kPadControlNames[control] : std::string_view();
}

int32_t JoypadAxisPercent(int32_t raw)
{
    // Scales by 100/32767 with truncation toward zero: 32767 gives 100, 16384 gives 50, -32768
    // gives -100, and -327 gives 0.
    return std::clamp(raw * 100 / 32767, -100, 100);
}

// A second call while started returns true without changing anything.
bool StartJoypads()
{
    JoypadDevices& d = Devices();
    if (d.started)
        return true;
    // Like the joypad of the original platform, it keeps reporting while the window is inactive.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The controller layer reads SDL_GAMECONTROLLERCONFIG (and SDL_GAMECONTROLLERCONFIG_FILE) here.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        DebugOut(std::string("joypads unavailable: ") + SDL_GetError());
        return false;
    }
    // Resetting rescan and scannedCount makes the first UpdateJoypads choose a pad; clearing
    // scriptedRefusalTold lets a later refusal be logged again.
    d.started = true;
    d.rescan = true;
    d.scannedCount = -1;
    d.scriptedRefusalTold = false;
    return true;
}

// The order of steps matters. States are refreshed first, an unplugged pad is closed before the
// count check, and the choice is redone if anything changed. The snapshot is published last, so it
// holds this round's readings.
void UpdateJoypads()
{
    JoypadDevices& d = Devices();
    if (!d.started)
        return;
    SDL_JoystickUpdate();
    if (d.open && !SDL_JoystickGetAttached(d.open)) {
        CloseOpenJoypad(d);
        d.rescan = true;
    }
    const int count = SDL_NumJoysticks();
    if (count != d.scannedCount)
        d.rescan = true;
    if (d.rescan) {
        d.rescan = false;
        d.scannedCount = count;
        // Saved before the choice to tell afterwards whether another device, or the same one read
        // another way, was opened.
        const SDL_JoystickID before = d.openInstance;
        const bool wasController = d.controller != nullptr;
        TakeChosenJoypad(d);
        // Opening a controller puts its triggers at rest until the device reports again.
        if (d.open && (d.openInstance != before || wasController != (d.controller != nullptr)))
            SDL_JoystickUpdate();
    }
    // Publishes under the current id; when no pad is open, nothing is published and readers keep
    // seeing id 0.
    if (d.open)
        Publish(d, d.lastId, ReadState(d));
}

// The scripted pad is reset while started is still true, so its Detach unplugs it through SDL
// before the subsystem quits.
void StopJoypads()
{
    JoypadDevices& d = Devices();
    if (!d.started)
        return;
    CloseOpenJoypad(d);
    d.scripted.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    d.started = false;
}

void NoteJoypadDevicesChanged()
{
    Devices().rescan = true;
}

// A rescan is requested only after a successful read; on failure, error holds the path and SDL's
// message.
int AddJoypadMappings(const std::string& path, std::string& error)
{
    JoypadDevices& d = Devices();
    if (!d.started) {
        error = path + ": pad mappings not read: the joypads are not started";
        return -1;
    }
    const int added = SDL_GameControllerAddMappingsFromFile(path.c_str());
    if (added < 0) {
        error = path + ": " + SDL_GetError();
        return -1;
    }
    d.rescan = true;  // a pad read raw until now may be known from now on
    return added;
}

// The pad is made before the control is checked, so even a first call with a bad control plugs the
// pad in. UpdateJoypads runs at once, so the change is published before returning.
bool SetScriptedPadControl(int32_t control, bool down)
{
    JoypadDevices& d = Devices();
    VirtualJoypad* pad = ScriptedPad(d);
    if (!pad || control < 0 || control >= kPadControlCount)
        return false;
    pad->SetControl(control, down);
    UpdateJoypads();
    return true;
}

bool SetScriptedPadStick(int32_t x, int32_t y)
{
    JoypadDevices& d = Devices();
    VirtualJoypad* pad = ScriptedPad(d);
    if (!pad)
        return false;
    pad->SetStick(x, y);
    UpdateJoypads();
    return true;
}

uint32_t FirstJoypad()
{
    JoypadDevices& d = Devices();
    std::lock_guard lock(d.mutex);
    return d.id;
}

// Matching on id means a reader holding the id of a pad that has since been closed or replaced
// gets false, not the new pad's state.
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
    // SDL_NumJoysticks reports errors as negative numbers; those become 0.
    return std::max(SDL_NumJoysticks(), 0);
}

// Kept behind a pointer so the header needs no SDL types; instance is meaningful only while handle
// is non-null.
struct VirtualJoypad::Impl {
    Kind kind = Kind::Joystick;
    SDL_JoystickID instance = -1;
    SDL_Joystick* handle = nullptr;
};

namespace {

// Describes the software device and attaches it, returning its device index or a negative value on
// failure.
int AttachVirtual(VirtualJoypad::Kind kind, const char* name)
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.name = name;
    if (kind == VirtualJoypad::Kind::Controller) {
        // Every button and axis the controller layer names, in its order: it maps them itself.
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        // With 15 buttons (kPadA .. kPadDpadRight) the mask is (1 << 15) - 1 = 0x7FFF, one bit per
        // button; the axis mask likewise has one bit for each of the 6 axes, 0x3F.
        desc.button_mask = (1u << desc.nbuttons) - 1;
        desc.axis_mask = (1u << desc.naxes) - 1;
    } else {
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;  // no mapping is made for it
        desc.nbuttons = kJoypadButtons;
        desc.naxes = 2;
        desc.nhats = 1;
    }
    return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace

// Without started joypads the object is built but never attached, so IsAttached is false and every
// setter does nothing.
VirtualJoypad::VirtualJoypad(Kind kind, const char* name) : impl_(std::make_unique<Impl>())
{
    impl_->kind = kind;
    if (!Devices().started)
        return;
    if (name == nullptr)
        name = kind == Kind::Controller ? "lucent software pad" : "lucent software joystick";
    const int index = AttachVirtual(kind, name);
    if (index < 0) {
        DebugOut(std::string("software joypad unavailable: ") + SDL_GetError());
        return;
    }
    impl_->handle = SDL_JoystickOpen(index);
    if (!impl_->handle) {
        // Detaches the index attached above, so the failed open leaves no device behind.
        SDL_JoystickDetachVirtual(index);
        return;
    }
    // Taken while the handle is open; Detach later finds the device index by it.
    impl_->instance = SDL_JoystickInstanceID(impl_->handle);
    if (kind == Kind::Controller) {
        // A trigger's axis covers its whole range: at rest it is at the bottom, not the middle.
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerAxisOut);
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerAxisOut);
    }
}

VirtualJoypad::~VirtualJoypad()
{
    Detach();
}

bool VirtualJoypad::IsAttached() const
{
    return impl_->handle != nullptr;
}

// Values outside the Sint16 range are clamped, e.g. 40000 becomes 32767.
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
    // Starts centered (no bits) and adds one SDL bit per JoypadHat bit, the reverse of HatBits.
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

void VirtualJoypad::SetControl(int32_t control, bool down)
{
    // Ignored on a Joystick-kind pad and for controls outside the range; the triggers are axes,
    // and the other controls are buttons numbered like PadControl.
    if (impl_->kind != Kind::Controller || control < 0 || control >= kPadControlCount)
        return;
    if (control == kPadLeftTrigger)
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, down ? kTriggerAxisIn : kTriggerAxisOut);
    else if (control == kPadRightTrigger)
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, down ? kTriggerAxisIn : kTriggerAxisOut);
    else
        SetButton(control, down);
}

void VirtualJoypad::SetStick(int32_t x, int32_t y)
{
    // Axes 0 and 1 are the left stick's x and y on a Controller, and the two axes on a Joystick.
    SetAxis(0, x);
    SetAxis(1, y);
}

std::string VirtualJoypad::Guid() const
{
    if (!impl_->handle)
        return {};
    // Mappings leave out the checksum of the name that the device's id carries in bytes 2 and 3.
    SDL_JoystickGUID guid = SDL_JoystickGetGUID(impl_->handle);
    guid.data[2] = guid.data[3] = 0;
    // 32 hex digits for the 16 bytes, plus the terminator.
    char text[33] = {};
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    return text;
}

int32_t VirtualJoypad::InstanceId() const
{
    return impl_->handle ? impl_->instance : -1;
}

// A second call does nothing, since handle is already null.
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
    // If no device index carries the instance, only the handle is closed.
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
