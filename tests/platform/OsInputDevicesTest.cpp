// The os layer's input devices: the buffered key transitions, axis scaling, and software joypads
// (raw joysticks and pads the controller layer knows) seen through the joypad snapshot and
// through the input unit: hot plugging, mapping files and the scripted pad.
#include "os/OsJoypad.h"
#include "os/OsKeyState.h"
#include "os/OsWindow.h"
#include "platform/TDInputUnit.h"
#include "platform/TSdlInputBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Encodes each transition as one signed number, the key when pressed and its negation when
// released, so a whole sequence compares as one vector; key 2 released becomes -2.
std::vector<int32_t> Keys(const os::KeyEvent* events, int count)
{
    std::vector<int32_t> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(events[i].down ? events[i].key : -events[i].key);
    return keys;
}

TEST(KeyEventBuffer, KeepsOrderDropsNewestWhenFullAndReportsOverflowOnce)
{
    os::KeyEventBuffer buffer;
    // Odd keys go in pressed and even keys released, so the first three read back as 1, -2, 3. The
    // later reads show the capacity is 32 (3 read here plus 29 old ones after), so keys 33..40
    // never get in.
    for (int i = 1; i <= 40; ++i)
        buffer.Push(os::KeyEvent{i, i % 2 == 1});
    EXPECT_EQ(buffer.Count(), os::kKeyEventCapacity);

    os::KeyEvent out[os::kKeyEventCapacity];
    bool overflow = false;
    // The first read after a dropped push raises the overflow flag; the read at 242 shows it is
    // cleared once reported.
    ASSERT_EQ(buffer.Read(out, 3, &overflow), 3);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(Keys(out, 3), (std::vector<int32_t>{1, -2, 3}));

    // Room again: new transitions go behind the old ones, across the wrap.
    buffer.Push(os::KeyEvent{100, true});
    // 29 old transitions (4..32) remain, plus key 100, which was pushed after only three slots
    // were freed and so sits past the end of the ring's storage.
    const int n = buffer.Read(out, os::kKeyEventCapacity, &overflow);
    EXPECT_FALSE(overflow);
    ASSERT_EQ(n, 30);
    EXPECT_EQ(out[0].key, 4);
    EXPECT_EQ(out[28].key, 32);  // 33..40 were dropped
    EXPECT_EQ(out[29].key, 100);
    // An empty buffer reads 0 events, not an error.
    EXPECT_EQ(buffer.Read(out, 10, &overflow), 0);

    buffer.Push(os::KeyEvent{7, true});
    // A null output or a negative count reads nothing and returns 0; a null overflow pointer is
    // accepted.
    EXPECT_EQ(buffer.Read(nullptr, 10, nullptr), 0);
    EXPECT_EQ(buffer.Read(out, -4, nullptr), 0);
    // Clear empties whatever is still queued, here the key 7 pushed above.
    buffer.Clear();
    EXPECT_EQ(buffer.Count(), 0);
}

// Without the keyboard device started, it reports unavailable, cannot be acquired, and
// ReadKeyEvents answers -1, which tells "not started" apart from the 0 of an empty read.
TEST(KeyboardDevice, HeldOnlyWhileStarted)
{
    os::KeyEvent out[4];
    EXPECT_FALSE(os::KeyboardDeviceAvailable());
    EXPECT_FALSE(os::AcquireKeyboard());
    EXPECT_EQ(os::ReadKeyEvents(out, 4, nullptr), -1);
}

// The cases fit raw × 100 / 32767 truncated toward zero and clamped to ±100: 3604 gives 10.999, so
// 10, and 3605 gives 11.002, so 11. -32768 and out-of-range raws stop at ±100.
TEST(JoypadAxis, RawPositionsOnThePercentScale)
{
    const struct {
        int32_t raw, percent;
    } cases[] = {
        {0, 0}, {32767, 100}, {-32768, -100}, {-32767, -100}, {3276, 9}, {3604, 10}, {3605, 11},
        {-3605, -11}, {16384, 50}, {100000, 100}, {-100000, -100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::JoypadAxisPercent(c.raw), c.percent) << c.raw;
}

// A software joypad plugged into SDL's joystick layer (dummy video, no window).
class SoftwareJoypadTest : public ::testing::Test {
protected:
    // The true argument with the class comment's "dummy video, no window" lets this run without a
    // display. A real joypad would be picked by FirstJoypad ahead of the software one, so the test
    // skips rather than read the wrong device.
    void SetUp() override
    {
        ASSERT_TRUE(os::InitPlatform(true));
        if (!os::StartJoypads())
            GTEST_SKIP() << "no joystick subsystem";
        os::UpdateJoypads();
        if (os::AttachedJoypadCount() > 0)
            GTEST_SKIP() << "a real joypad is attached";
    }
    // Joypads are stopped before the platform shuts down, the reverse of SetUp's start order.
    void TearDown() override
    {
        os::StopJoypads();
        os::ShutdownPlatform();
    }
};

// An id of 0 means no joypad; a new pad only shows once UpdateJoypads has run.
TEST_F(SoftwareJoypadTest, SnapshotFollowsThePadAndForgetsItWhenUnplugged)
{
    EXPECT_EQ(os::FirstJoypad(), 0u);
    auto pad = std::make_unique<os::VirtualJoypad>();
    if (!pad->IsAttached())
        GTEST_SKIP() << "software joypads unavailable";
    os::UpdateJoypads();
    const uint32_t id = os::FirstJoypad();
    ASSERT_NE(id, 0u);

    // On the percent scale -32768 reads as -100 and 16384 as 50; a held button reads 0x80 and a
    // free one 0.
    pad->SetAxis(0, -32768);
    pad->SetAxis(1, 16384);
    pad->SetButton(5, true);
    pad->SetButton(31, true);
    pad->SetHat(os::kHatUp | os::kHatLeft);
    os::UpdateJoypads();
    os::JoypadState s;
    ASSERT_TRUE(os::ReadJoypad(id, s));
    EXPECT_FALSE(s.controller);  // the controller layer does not know it
    EXPECT_EQ(s.x, -100);
    EXPECT_EQ(s.y, 50);
    EXPECT_EQ(s.hat, os::kHatUp | os::kHatLeft);
    EXPECT_EQ(s.buttons[5], 0x80);
    EXPECT_EQ(s.buttons[31], 0x80);
    EXPECT_EQ(s.buttons[4], 0);

    // After a detach and an update the old id no longer reads and no first joypad is reported.
    pad->Detach();
    os::UpdateJoypads();
    EXPECT_FALSE(os::ReadJoypad(id, s));
    EXPECT_EQ(os::FirstJoypad(), 0u);

    // The re-plugged pad gets a fresh id, so ReadJoypad on the stale id keeps failing instead of
    // reading the new device.
    os::VirtualJoypad again;
    os::UpdateJoypads();
    const uint32_t newId = os::FirstJoypad();
    EXPECT_NE(newId, 0u);
    EXPECT_NE(newId, id);  // the holder of the old id still learns it went away
    EXPECT_FALSE(os::ReadJoypad(id, s));
}

TEST_F(SoftwareJoypadTest, InputUnitReadsThePadAndSurvivesItsRemoval)
{
    auto pad = std::make_unique<os::VirtualJoypad>();
    if (!pad->IsAttached())
        GTEST_SKIP() << "software joypads unavailable";
    os::UpdateJoypads();

    TDInputUnit unit;
    ASSERT_TRUE(unit.Init(TSdlInputBackend::Create(nullptr)));
    unit.EnableJoypad();
    ASSERT_TRUE(unit.IsJoypadActive());

    // Full right on axis 0 gives direction 2 and the hat's down gives 4, the numbering of
    // KnownPadTest's cases: 0 up, going clockwise to 7 up-left, and -1 for none.
    pad->SetAxis(0, 32767);
    pad->SetButton(0, true);
    os::UpdateJoypads();
    unit.Poll(1);
    EXPECT_EQ(unit.GetDirection(), 2);
    EXPECT_TRUE(unit.IsPressed(0));

    pad->SetAxis(0, 0);
    pad->SetHat(os::kHatDown);
    os::UpdateJoypads();
    unit.Poll(1);
    EXPECT_EQ(unit.GetDirection(), 4);

    // Losing the pad between polls turns the joypad off and clears both the direction and the held
    // button.
    pad.reset();  // unplugged between two polls
    os::UpdateJoypads();
    unit.Poll(1);
    EXPECT_FALSE(unit.IsJoypadActive());
    EXPECT_EQ(unit.GetDirection(), -1);
    EXPECT_FALSE(unit.IsDown(0));

    os::VirtualJoypad replugged;
    replugged.SetButton(1, true);
    os::UpdateJoypads();
    // A plugged-in pad is taken up on the next poll, with no second EnableJoypad, and its held
    // button counts as a new press.
    unit.Poll(1);  // taken without being enabled again
    EXPECT_TRUE(unit.IsJoypadActive());
    EXPECT_TRUE(unit.IsPressed(1));
}

TEST_F(SoftwareJoypadTest, KnownPadReadsByItsNamedControls)
{
    os::VirtualJoypad pad(os::VirtualJoypad::Kind::Controller);
    if (!pad.IsAttached())
        GTEST_SKIP() << "software joypads unavailable";
    pad.SetControl(os::kPadStart, true);
    pad.SetControl(os::kPadDpadLeft, true);
    pad.SetControl(os::kPadRightTrigger, true);
    pad.SetStick(-32768, 9000);
    // The left trigger not far enough: its axis covers the whole range, so the trigger's position
    // t (0 .. 32767) is about the raw 2t - 32768.
    static_assert(os::kPadTriggerHeld > 7000 && os::kPadTriggerHeld < 9000);
    pad.SetAxis(4, 2 * 7000 - 32768);
    os::UpdateJoypads();
    os::JoypadState s;
    ASSERT_TRUE(os::ReadJoypad(os::FirstJoypad(), s));
    ASSERT_TRUE(s.controller);
    std::vector<int32_t> held;
    // Held controls are gathered by ascending index, so the expected order is the enum's: start
    // (6), dpleft (13), righttrigger (16).
    for (int32_t c = 0; c < os::kPadControlCount; ++c)
        if (s.controls[c] & 0x80)
            held.push_back(c);
    EXPECT_EQ(held, (std::vector<int32_t>{os::kPadStart, os::kPadDpadLeft, os::kPadRightTrigger}));
    EXPECT_EQ(s.stickX, -32768);
    EXPECT_EQ(s.stickY, 9000);
    EXPECT_EQ(s.buttons[os::kPadStart], 0x80);  // the raw reading stays
    pad.SetAxis(4, 2 * 9000 - 32768);
    os::UpdateJoypads();
    ASSERT_TRUE(os::ReadJoypad(os::FirstJoypad(), s));
    EXPECT_EQ(s.controls[os::kPadLeftTrigger], 0x80);

    // Through the input unit: Start cancels (the story's system menu), the right trigger is
    // auto, the d-pad gives the direction.
    TDInputUnit unit;
    ASSERT_TRUE(unit.Init(TSdlInputBackend::Create(nullptr)));
    unit.EnableJoypad();
    unit.Poll(1);
    EXPECT_TRUE(unit.IsPadKnown());
    // Start maps to logical button 1, the right trigger to 7, and the right shoulder's 6 stays
    // free; d-pad left gives direction 6.
    EXPECT_TRUE(unit.IsPressed(1));
    EXPECT_TRUE(unit.IsPressed(7));
    EXPECT_FALSE(unit.IsPressed(6));
    EXPECT_EQ(unit.GetDirection(), 6);
}

TEST_F(SoftwareJoypadTest, KnownPadPluggedInTakesOverFromARawJoystickAndHandsBack)
{
    auto stick = std::make_unique<os::VirtualJoypad>();
    if (!stick->IsAttached())
        GTEST_SKIP() << "software joypads unavailable";
    stick->SetButton(0, true);
    os::UpdateJoypads();
    TDInputUnit unit;
    ASSERT_TRUE(unit.Init(TSdlInputBackend::Create(nullptr)));
    unit.EnableJoypad();
    unit.Poll(1);
    ASSERT_TRUE(unit.IsDown(0));
    ASSERT_FALSE(unit.IsPadKnown());
    const uint32_t rawId = os::FirstJoypad();

    auto pad = std::make_unique<os::VirtualJoypad>(os::VirtualJoypad::Kind::Controller);
    pad->SetControl(os::kPadB, true);
    os::UpdateJoypads();
    // The known pad becomes the first joypad over the raw stick that was already plugged in.
    EXPECT_NE(os::FirstJoypad(), rawId);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsPadKnown());
    EXPECT_TRUE(unit.IsPressed(1));
    EXPECT_FALSE(unit.IsDown(0));  // the raw joystick's button is not read any more

    // A second known pad does not take over from the first.
    const uint32_t padId = os::FirstJoypad();
    // A second known pad does not displace the first one as first joypad.
    os::VirtualJoypad second(os::VirtualJoypad::Kind::Controller, "lucent second pad");
    os::UpdateJoypads();
    EXPECT_EQ(os::FirstJoypad(), padId);

    // With the first known pad gone the unit moves to the second one, and only when that is
    // detached too does it fall back to the raw stick, read again through the button map.
    pad.reset();
    os::UpdateJoypads();
    unit.Poll(1);
    EXPECT_TRUE(unit.IsPadKnown());  // the other known pad
    second.Detach();
    os::UpdateJoypads();
    unit.Poll(1);
    EXPECT_TRUE(unit.IsJoypadActive());
    EXPECT_FALSE(unit.IsPadKnown());
    EXPECT_TRUE(unit.IsPressed(0));  // the raw joystick again, by the button map
}

// A mapping file in a test folder of its own.
class MappingFile {
public:
    // The folder is named by process id, so test runs in separate processes get separate folders;
    // the destructor removes it with everything in it.
    MappingFile()
        : dir_(std::filesystem::temp_directory_path() / ("lucent-pads-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir_);
    }
    ~MappingFile() { std::filesystem::remove_all(dir_); }
    // Each call overwrites the same file and returns its path, so a test can feed one mapping text
    // after another.
    std::string Write(const std::string& text)
    {
        const std::string path = (dir_ / "gamecontrollerdb.txt").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // This path is never written, for testing a file that does not exist.
    std::string Missing() const { return (dir_ / "none.txt").string(); }

private:
    std::filesystem::path dir_;
};

TEST_F(SoftwareJoypadTest, MappingFileMakesAJoystickAKnownPad)
{
    os::VirtualJoypad stick(os::VirtualJoypad::Kind::Joystick, "lucent mapped stick");
    if (!stick.IsAttached())
        GTEST_SKIP() << "software joypads unavailable";
    os::UpdateJoypads();
    os::JoypadState s;
    ASSERT_TRUE(os::ReadJoypad(os::FirstJoypad(), s));
    ASSERT_FALSE(s.controller);

    MappingFile files;
    std::string error;
    // A missing file counts -1 and the error message starts with the path and ": " (rfind from 0
    // is a starts-with check).
    EXPECT_EQ(os::AddJoypadMappings(files.Missing(), error), -1);
    EXPECT_EQ(error.rfind(files.Missing() + ": ", 0), 0u) << error;
    // Lines for other systems are skipped.
    EXPECT_EQ(os::AddJoypadMappings(files.Write(stick.Guid() + ",lucent mapped stick,a:b3,platform:Windows,\n"), error), 0);
    os::UpdateJoypads();
    ASSERT_TRUE(os::ReadJoypad(os::FirstJoypad(), s));
    EXPECT_FALSE(s.controller);

    const std::string mapping = "# pads of this machine\n" + stick.Guid() +
                                ",lucent mapped stick,a:b3,b:b2,start:b9,leftx:a0,lefty:a1,platform:Linux,\n";
    // The stick's guid with a, b and start mapped adds one mapping. Raw buttons 3 and 9 then read
    // as a and start while b (raw 2) stays free, and the raw reading of button 3 remains.
    EXPECT_EQ(os::AddJoypadMappings(files.Write(mapping), error), 1) << error;
    stick.SetButton(3, true);
    stick.SetButton(9, true);
    os::UpdateJoypads();
    ASSERT_TRUE(os::ReadJoypad(os::FirstJoypad(), s));
    EXPECT_TRUE(s.controller);
    EXPECT_EQ(s.controls[os::kPadA], 0x80);
    EXPECT_EQ(s.controls[os::kPadStart], 0x80);
    EXPECT_EQ(s.controls[os::kPadB], 0);
    EXPECT_EQ(s.buttons[3], 0x80);
}

TEST_F(SoftwareJoypadTest, MappingFromTheEnvironmentIsReadWhenThePadsStart)
{
    // Joypads are restarted twice: once to learn a probe stick's guid and once with the variable
    // set, since the test expects the variable to be read at start.
    os::StopJoypads();
    std::string guid;
    {
        ASSERT_TRUE(os::StartJoypads());
        os::VirtualJoypad probe(os::VirtualJoypad::Kind::Joystick, "lucent env stick");
        if (!probe.IsAttached())
            GTEST_SKIP() << "software joypads unavailable";
        guid = probe.Guid();
        os::StopJoypads();
    }
    ::setenv("SDL_GAMECONTROLLERCONFIG", (guid + ",lucent env stick,a:b7,").c_str(), 1);
    // The result is kept and the variable removed before the assert, so a failed start still
    // leaves the environment clean for later tests.
    const bool started = os::StartJoypads();
    ::unsetenv("SDL_GAMECONTROLLERCONFIG");
    ASSERT_TRUE(started);
    os::VirtualJoypad stick(os::VirtualJoypad::Kind::Joystick, "lucent env stick");
    stick.SetButton(7, true);
    os::UpdateJoypads();
    os::JoypadState s;
    ASSERT_TRUE(os::ReadJoypad(os::FirstJoypad(), s));
    EXPECT_TRUE(s.controller);
    EXPECT_EQ(s.controls[os::kPadA], 0x80);
}

TEST_F(SoftwareJoypadTest, ScriptedPadIsReadBeforeAnyOtherAndChangesAtOnce)
{
    os::VirtualJoypad other(os::VirtualJoypad::Kind::Controller);
    if (!other.IsAttached())
        GTEST_SKIP() << "software joypads unavailable";
    other.SetControl(os::kPadB, true);
    os::UpdateJoypads();
    ASSERT_NE(os::FirstJoypad(), 0u);

    // The first input plugs the scripted pad in; a trigger is analog, and opening a pad puts
    // its triggers at rest until the device reports again.
    ASSERT_TRUE(os::SetScriptedPadControl(os::kPadRightTrigger, true));
    os::JoypadState s;
    // Scripted input shows in the very next read without an UpdateJoypads.
    ASSERT_TRUE(os::ReadJoypad(os::FirstJoypad(), s));  // no further update needed
    EXPECT_TRUE(s.controller);
    EXPECT_EQ(s.controls[os::kPadRightTrigger], 0x80);
    EXPECT_EQ(s.controls[os::kPadLeftTrigger], 0);  // at rest, not half way
    // The scripted pad is first joypad, so the other pad's held B is not seen.
    EXPECT_EQ(s.controls[os::kPadB], 0);            // the other pad is not read
    ASSERT_TRUE(os::SetScriptedPadControl(os::kPadRightTrigger, false));
    ASSERT_TRUE(os::SetScriptedPadControl(os::kPadA, true));
    ASSERT_TRUE(os::ReadJoypad(os::FirstJoypad(), s));
    EXPECT_EQ(s.controls[os::kPadRightTrigger], 0);
    EXPECT_EQ(s.controls[os::kPadA], 0x80);
    // Stick values are taken as given, including the full -32768.
    ASSERT_TRUE(os::SetScriptedPadStick(12345, -32768));
    ASSERT_TRUE(os::SetScriptedPadControl(os::kPadLeftTrigger, true));
    ASSERT_TRUE(os::SetScriptedPadControl(os::kPadA, false));
    ASSERT_TRUE(os::ReadJoypad(os::FirstJoypad(), s));
    EXPECT_EQ(s.stickX, 12345);
    EXPECT_EQ(s.stickY, -32768);
    EXPECT_EQ(s.controls[os::kPadLeftTrigger], 0x80);
    EXPECT_EQ(s.controls[os::kPadA], 0);
    // Control indices outside 0 .. count - 1 are refused.
    EXPECT_FALSE(os::SetScriptedPadControl(os::kPadControlCount, true));
    EXPECT_FALSE(os::SetScriptedPadControl(-1, true));

    // Stopping the joypads unplugs it; without them nothing is entered.
    os::StopJoypads();
    // Once joypads are stopped, scripted input is refused and no joypad is reported.
    EXPECT_FALSE(os::SetScriptedPadControl(os::kPadA, true));
    EXPECT_EQ(os::FirstJoypad(), 0u);
}

TEST(PadControlNames, EveryNameBothWays)
{
    // Names are listed in control index order, and the size check ties the list to the count.
    const char* const names[] = {"a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
                                 "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright",
                                 "lefttrigger", "righttrigger"};
    ASSERT_EQ(std::size(names), size_t{os::kPadControlCount});
    for (int32_t c = 0; c < os::kPadControlCount; ++c) {
        EXPECT_EQ(os::PadControlName(c), names[c]);
        EXPECT_EQ(os::PadControlFromName(names[c]), c);
    }
    // Matching ignores case but takes no extra or missing characters: "A ", "dp" and "trigger"
    // fail, as do the empty string and names not in the list.
    EXPECT_EQ(os::PadControlFromName("LeftTrigger"), os::kPadLeftTrigger);
    EXPECT_EQ(os::PadControlFromName("START"), os::kPadStart);
    for (const char* bad : {"", "A ", "trigger", "dp", "l1", "select"})
        EXPECT_EQ(os::PadControlFromName(bad), -1) << bad;
    // Out-of-range indices have an empty name.
    EXPECT_EQ(os::PadControlName(-1), "");
    EXPECT_EQ(os::PadControlName(os::kPadControlCount), "");
}

}  // namespace
