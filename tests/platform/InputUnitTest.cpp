// The input unit over devices the test controls: repeat timing, directions from keys and from the
// joypad, logical buttons, the joypad button map and devices that go away.
#include "platform/TDInputUnit.h"

#include "FakeInputBackend.h"
#include "os/OsInput.h"
#include "platform/InputKeyCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// dev is declared before unit, so the unit, whose backend refers to dev, is destroyed first.
class InputUnitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(unit.Init(std::make_unique<FakeInputBackend>(dev))); }

    FakeDevices dev;
    TDInputUnit unit;
};

// ---------------------------------------------------------------------------------------------
// Auto-repeat

struct RepeatCase {
    const char* name;
    std::vector<int32_t> pulses;  // of each poll while held
    std::vector<int> firingPolls; // 1-based
};

std::vector<int32_t> Same(int polls, int32_t pulses)
{
    return std::vector<int32_t>(static_cast<size_t>(polls), pulses);
}

// The first poll of a held input always fires. After that the pulses of later polls add up: the
// input fires again once they reach 15, then every 2 more, at most once per poll, with the excess
// kept. With one pulse per poll the count reaches 15 at poll 16 and 2 more at poll 18. With {0,
// 14, 3, 1, 1} it reaches 17 at poll 3; the 2 left over plus 1 fire poll 4, and the 1 left then
// fires poll 5.
const RepeatCase kRepeatCases[] = {
    {"one pulse per poll", Same(24, 1), {1, 16, 18, 20, 22, 24}},
    {"two pulses per poll", Same(12, 2), {1, 9, 10, 11, 12}},
    {"three pulses per poll", Same(12, 3), {1, 6, 7, 8, 9, 10, 11, 12}},
    {"no pulses", Same(30, 0), {1}},
    {"a long stall fires once per poll", Same(4, 40), {1, 2, 3, 4}},
    {"the first poll's pulses do not count", {5, 15, 1, 1, 1}, {1, 2, 4}},
    {"pulses beyond the delay carry over", {0, 14, 3, 1, 1}, {1, 3, 4, 5}},
    {"pulses beyond the rate carry over", {0, 15, 3, 1, 1, 1}, {1, 2, 3, 4, 6}},
};

// Polls once per entry, with that entry's pulses, and collects the 1-based polls on which the
// check held. The input must already be held before the first poll.
std::vector<int> FiringPolls(const std::vector<int32_t>& pulses, TDInputUnit& unit,
                             bool (*fired)(TDInputUnit&))
{
    std::vector<int> fires;
    for (size_t p = 0; p < pulses.size(); ++p) {
        unit.Poll(pulses[p]);
        if (fired(unit))
            fires.push_back(static_cast<int>(p) + 1);
    }
    return fires;
}

// Each case runs once with the right arrow as a direction and once with Z as button 1. Each run
// gets fresh devices and a fresh unit, so no timing carries over from one run to the other.
TEST(InputRepeat, HeldDirectionAndButtonRepeatAfterDelayThenAtRate)
{
    for (const RepeatCase& c : kRepeatCases) {
        SCOPED_TRACE(c.name);
        {
            FakeDevices d;
            TDInputUnit u;
            u.Init(std::make_unique<FakeInputBackend>(d));
            // The key is held before the first poll, so that poll sees the press.
            d.PressSystem(os::kVkRight);
            EXPECT_EQ(FiringPolls(c.pulses, u, [](TDInputUnit& x) { return x.GetDirection() == 2; }),
                      c.firingPolls);
        }
        {
            FakeDevices d;
            TDInputUnit u;
            u.Init(std::make_unique<FakeInputBackend>(d));
            d.PressSystem('Z');
            EXPECT_EQ(FiringPolls(c.pulses, u, [](TDInputUnit& x) { return x.IsRepeat(1); }),
                      c.firingPolls);
        }
    }
}

// A is button 3. After release, both down and repeat clear; the next press fires at once and the
// delay counts from it again.
TEST_F(InputUnitTest, PressedOnlyOnFirstPollAndRepeatRestartsAfterRelease)
{
    dev.PressSystem('A');
    unit.Poll(1);
    EXPECT_TRUE(unit.IsPressed(3));
    EXPECT_TRUE(unit.IsDown(3));
    for (int i = 0; i < 20; ++i) {
        unit.Poll(1);
        EXPECT_FALSE(unit.IsPressed(3)) << "poll " << i + 2;
    }
    dev.PressSystem('A', false);
    unit.Poll(1);
    EXPECT_FALSE(unit.IsDown(3));
    EXPECT_FALSE(unit.IsRepeat(3));
    dev.PressSystem('A');
    unit.Poll(1);
    EXPECT_TRUE(unit.IsPressed(3));
    EXPECT_TRUE(unit.IsRepeat(3));
    unit.Poll(1);
    EXPECT_FALSE(unit.IsRepeat(3));  // the delay starts again from the new press
}

// Adding Left to a held Up makes the up-left diagonal 7, a new direction that fires on its first
// poll. The poll after it falls inside the delay, so it reads -1.
TEST_F(InputUnitTest, ChangingDirectionFiresAtOnceAndRestartsTheDelay)
{
    dev.PressSystem(os::kVkUp);
    for (int i = 0; i < 10; ++i)
        unit.Poll(1);
    dev.PressSystem(os::kVkLeft);
    unit.Poll(1);
    EXPECT_EQ(unit.GetDirection(), 7);
    unit.Poll(1);
    EXPECT_EQ(unit.GetDirection(), -1);
    dev.ReleaseAllKeys();
    unit.Poll(1);
    EXPECT_EQ(unit.GetDirection(), -1);
}

// ---------------------------------------------------------------------------------------------
// Direction from keys, through both key tables

enum DirKey { kUp, kDown, kLeft, kRight, kPad1, kPad2, kPad3, kPad4, kPad6, kPad7, kPad8, kPad9 };

// VirtualCode and PositionalCode give the same key's code, the first in the system table and the
// second in the held-keyboard table.
int32_t VirtualCode(DirKey k)
{
    switch (k) {
    case kUp: return os::kVkUp;
    case kDown: return os::kVkDown;
    case kLeft: return os::kVkLeft;
    case kRight: return os::kVkRight;
    case kPad1: return kVkNumpad1;
    case kPad2: return kVkNumpad2;
    case kPad3: return kVkNumpad3;
    case kPad4: return kVkNumpad4;
    case kPad6: return kVkNumpad6;
    case kPad7: return kVkNumpad7;
    case kPad8: return kVkNumpad8;
    case kPad9: return kVkNumpad9;
    }
    return 0;
}

int32_t PositionalCode(DirKey k)
{
    switch (k) {
    case kUp: return kDikUp;
    case kDown: return kDikDown;
    case kLeft: return kDikLeft;
    case kRight: return kDikRight;
    case kPad1: return kDikNumpad1;
    case kPad2: return kDikNumpad2;
    case kPad3: return kDikNumpad3;
    case kPad4: return kDikNumpad4;
    case kPad6: return kDikNumpad6;
    case kPad7: return kDikNumpad7;
    case kPad8: return kDikNumpad8;
    case kPad9: return kDikNumpad9;
    }
    return 0;
}

struct DirectionCase {
    std::vector<DirKey> keys;
    int32_t direction;
};

// Directions run clockwise from up as 0 to up-left as 7, with -1 for none. Opposite keys give way
// to down and to left, so all four arrows together give down-left, 5. Keypad 8, 2, 4 and 6 act as
// the arrows, and 7, 9, 1 and 3 as the diagonals.
const DirectionCase kDirectionCases[] = {
    {{}, -1},
    {{kUp}, 0},
    {{kUp, kRight}, 1},
    {{kRight}, 2},
    {{kDown, kRight}, 3},
    {{kDown}, 4},
    {{kDown, kLeft}, 5},
    {{kLeft}, 6},
    {{kUp, kLeft}, 7},
    {{kUp, kDown}, 4},          // down wins
    {{kLeft, kRight}, 6},       // left wins
    {{kUp, kDown, kLeft, kRight}, 5},
    {{kPad8, kPad4}, 7},        // keypad digits act as arrows
    {{kPad2, kPad6}, 3},
    {{kPad9}, 1},
    {{kPad7}, 7},
    {{kPad1}, 5},
    {{kPad3}, 3},
    {{kPad7, kPad3}, 7},        // diagonals are tried in the order 7, 9, 1, 3
    {{kPad9, kPad1}, 1},
    {{kPad1, kPad3}, 5},
    {{kRight, kPad7}, 2},       // the diagonal keys count only when nothing else is held
    {{kDown, kPad9}, 4},
};

// Each case runs on a fresh unit, once reading the system table and once with the keyboard held so
// that only positional codes count. Both GetDirection and KeyDirection must give the case's
// direction on this first poll.
TEST_F(InputUnitTest, DirectionFromKeyCombinationsInBothKeyTables)
{
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held keyboard" : "system key state");
        for (const DirectionCase& c : kDirectionCases) {
            TDInputUnit u;
            FakeDevices d;
            u.Init(std::make_unique<FakeInputBackend>(d));
            if (held)
                u.EnableKeyboard();
            ASSERT_EQ(u.IsKeyboardActive(), held);
            std::string names;
            for (DirKey k : c.keys) {
                if (held)
                    d.PressHeld(PositionalCode(k));
                else
                    d.PressSystem(VirtualCode(k));
                names += std::to_string(k) + " ";
            }
            u.Poll(1);
            EXPECT_EQ(u.GetDirection(), c.direction) << "keys " << names;
            EXPECT_EQ(u.KeyDirection(), c.direction) << "keys " << names;
        }
    }
}

// Up is held in the system table and Down in the held table. Before the keyboard is enabled only
// Up is read, and while it is held only Down. After release the unit reads Up again and the device
// is no longer acquired.
TEST_F(InputUnitTest, HeldKeyboardIgnoresSystemKeysAndTheOtherWayRound)
{
    dev.PressSystem(os::kVkUp);
    dev.PressHeld(kDikDown);
    unit.Poll(1);
    EXPECT_EQ(unit.GetDirection(), 0);
    unit.EnableKeyboard();
    unit.Poll(1);
    EXPECT_EQ(unit.GetDirection(), 4);
    unit.ReleaseKeyboard();
    EXPECT_FALSE(unit.IsKeyboardActive());
    EXPECT_FALSE(dev.keyboardAcquired);
    unit.Poll(1);
    EXPECT_EQ(unit.GetDirection(), 0);
}

// ---------------------------------------------------------------------------------------------
// Direction from the joypad

struct PadCase {
    const char* name;
    int32_t x, y;
    uint8_t hat;
    int32_t direction;
};

// Axis values within 10 of the centre count as centred, while 11 is already a direction. The hat
// is used only while the stick is centred.
const PadCase kPadCases[] = {
    {"centred", 0, 0, 0, -1},
    {"inside the dead zone", 10, -10, 0, -1},
    {"just left", -11, 0, 0, 6},
    {"just right", 11, 0, 0, 2},
    {"full up", 0, -100, 0, 0},
    {"full down", 0, 100, 0, 4},
    {"up-right", 11, -11, 0, 1},
    {"down-left", -100, 100, 0, 5},
    {"up-left", -50, -50, 0, 7},
    {"down-right", 50, 50, 0, 3},
    {"hat up", 0, 0, kPadHatUp, 0},
    {"hat down-left", 0, 0, kPadHatDown | kPadHatLeft, 5},
    {"hat up-right", 0, 0, kPadHatUp | kPadHatRight, 1},
    {"stick wins over the hat", 50, 0, kPadHatLeft, 2},
    {"hat when the stick is in the dead zone", 5, 5, kPadHatLeft, 6},
};

// One unit polls every case in turn, with the joypad opened once at the start.
TEST_F(InputUnitTest, DirectionFromJoypadAxesAndHat)
{
    dev.joypadAttached = true;
    unit.EnableJoypad();
    ASSERT_TRUE(unit.IsJoypadActive());
    for (const PadCase& c : kPadCases) {
        dev.pad.x = c.x;
        dev.pad.y = c.y;
        dev.pad.hat = c.hat;
        unit.Poll(1);
        EXPECT_EQ(unit.PadDirection(), c.direction) << c.name;
    }
}

// The stick's right wins over the held Up key. Once the stick is centred the key's Up counts, and
// as a new direction it fires on that poll.
TEST_F(InputUnitTest, JoypadDirectionOverridesKeysUntilTheStickIsCentred)
{
    dev.joypadAttached = true;
    unit.EnableJoypad();
    dev.PressSystem(os::kVkUp);
    dev.pad.x = 100;
    unit.Poll(1);
    EXPECT_EQ(unit.GetDirection(), 2);
    dev.pad.x = 0;
    unit.Poll(1);
    EXPECT_EQ(unit.GetDirection(), 0);  // a new direction fires at once
}

// ---------------------------------------------------------------------------------------------
// Logical buttons

struct KeyCase {
    int32_t positional;
    int32_t virtualKey;
    int32_t button;
};

// Each row pairs a key's positional and virtual codes with the logical button it drives. Buttons
// 0, 1, 4 and 5 have several keys each; every other button has one.
const KeyCase kButtonKeys[] = {
    {kDikX, 'X', 0}, {kDikSpace, os::kVkSpace, 0}, {kDikReturn, os::kVkReturn, 0},
    {kDikZ, 'Z', 1}, {kDikEscape, os::kVkEscape, 1}, {kDikS, 'S', 2}, {kDikA, 'A', 3},
    {kDikQ, 'Q', 4}, {kDikPrior, os::kVkPrior, 4}, {kDikF1, os::kVkF1, 4},
    {kDikW, 'W', 5}, {kDikNext, os::kVkNext, 5}, {kDikF2, kVkF2, 5},
    {kDikF3, 0x72, 6}, {kDikF4, 0x73, 7}, {kDikF5, 0x74, 8}, {kDikF6, 0x75, 9},
    {kDikF7, 0x76, 10}, {kDikF8, 0x77, 11}, {kDikF9, 0x78, 12}, {kDikF10, 0x79, 13},
    {kDikF11, 0x7A, 14}, {kDikF12, kVkF12, 15}, {kDikSlash, kVkOem2, 16},
};

// Each key and table gets a fresh unit. Shift in the system table and F12 in the held table are
// pressed alongside, to show that the table not in use is ignored; in the held table F12 would
// press button 15. All 17 buttons are checked, and only the key's own button may read pressed.
TEST_F(InputUnitTest, EachKeyDrivesExactlyItsButtonInBothKeyTables)
{
    for (bool held : {false, true}) {
        for (const KeyCase& k : kButtonKeys) {
            TDInputUnit u;
            FakeDevices d;
            u.Init(std::make_unique<FakeInputBackend>(d));
            if (held) {
                u.EnableKeyboard();
                d.PressHeld(k.positional);
                d.PressSystem(os::kVkShift);  // the other table is not read
            } else {
                d.PressSystem(k.virtualKey);
                d.PressHeld(kDikF12);
            }
            u.Poll(1);
            for (int32_t b = 0; b < TDInputUnit::kButtonCount; ++b)
                EXPECT_EQ(u.IsPressed(b), b == k.button)
                    << (held ? "positional " : "virtual ") << std::hex << (held ? k.positional : k.virtualKey)
                    << std::dec << " button " << b;
        }
    }
}

// X and Enter both drive button 0 and press it once. Letting go of X leaves the button held by
// Enter, with no new press or repeat.
TEST_F(InputUnitTest, TwoKeysOfOneButtonMakeOnePress)
{
    dev.PressSystem('X');
    dev.PressSystem(os::kVkReturn);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsPressed(0));
    dev.PressSystem('X', false);  // Enter still holds the button
    unit.Poll(1);
    EXPECT_TRUE(unit.IsDown(0));
    EXPECT_FALSE(unit.IsPressed(0));
    EXPECT_FALSE(unit.IsRepeat(0));
}

// By default joypad buttons 0 to 9 drive logical buttons 0 to 9, so joypad button 1 presses button
// 1. Escape takes over as the joypad button lets go, which keeps the button down without a new
// press.
TEST_F(InputUnitTest, JoypadButtonsAndKeysShareTheLogicalButton)
{
    dev.joypadAttached = true;
    unit.EnableJoypad();
    dev.PressPad(1);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsPressed(1));
    dev.PressSystem(os::kVkEscape);
    dev.PressPad(1, false);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsDown(1));
    EXPECT_FALSE(unit.IsPressed(1));
    // Buttons 10-16 have no joypad button by default.
    for (int b = 10; b < kPadButtonCount; ++b)
        dev.PressPad(b);
    unit.Poll(1);
    for (int32_t b = 10; b < TDInputUnit::kButtonCount; ++b)
        EXPECT_FALSE(unit.IsDown(b)) << b;
}

// Indexes outside 0 to 16, down to INT32_MIN, read as not down, not pressed, not repeating and
// unmapped.
TEST_F(InputUnitTest, QueriesOutsideTheButtonRangeAnswerNo)
{
    dev.PressSystem('X');
    unit.Poll(1);
    for (int32_t b : {-1, 17, 1000, INT32_MIN}) {
        EXPECT_FALSE(unit.IsPressed(b));
        EXPECT_FALSE(unit.IsRepeat(b));
        EXPECT_FALSE(unit.IsDown(b));
        EXPECT_EQ(unit.ButtonMap(b), -1);
    }
}

// IsKeyHeld takes a positional and a virtual code and answers yes when either is down in its
// table. Codes outside the tables answer no.
TEST_F(InputUnitTest, KeysHeldInEitherTable)
{
    dev.PressSystem(os::kVkControl);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsKeyHeld(kDikLControl, os::kVkControl));
    EXPECT_FALSE(unit.IsKeyHeld(kDikSpace, os::kVkSpace));
    EXPECT_FALSE(unit.IsKeyHeld(-5, 300));
    unit.EnableKeyboard();
    dev.PressHeld(kDikRControl);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsKeyHeld(kDikRControl, os::kVkControl));
}

// ---------------------------------------------------------------------------------------------
// Button map from the settings file

class ButtonConfigTest : public InputUnitTest {
protected:
    // The base SetUp runs first so the unit is initialised. Each test then gets an emptied folder
    // under the build directory, named after the test.
    void SetUp() override
    {
        InputUnitTest::SetUp();
        dir = std::filesystem::path(LUCENT_BINARY_DIR) / "platform-test" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // Writes the text as QL.ini in that folder and returns its path as a wide string.
    LuStrW Write(const std::string& text)
    {
        const std::filesystem::path p = dir / "QL.ini";
        std::ofstream(p, std::ios::binary) << text;
        return LuStrW::FromUtf8(p.string());
    }
    std::vector<int32_t> Map() const
    {
        std::vector<int32_t> m;
        for (int32_t b = 0; b < TDInputUnit::kButtonCount; ++b)
            m.push_back(unit.ButtonMap(b));
        return m;
    }

    std::filesystem::path dir;
    // By default logical buttons 0 to 9 take joypad buttons 0 to 9, and the rest take none.
    const std::vector<int32_t> defaults{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1, -1, -1, -1, -1, -1};
};

// Only the [Joypad] section counts, and its names ignore case; ButtonN sets logical button N-1.
// Empty or non-numeric values keep the default, numbers are taken as written even when negative or
// large, and Button11 leaves button 10 at -1.
TEST_F(ButtonConfigTest, ValuesFromTheJoypadSection)
{
    unit.LoadButtonConfig(Write("[Game]\r\nButton1=7\r\n"
                                "[Joypad]\r\n"
                                "Button3=5\r\n"
                                "Button1=\r\n"
                                "button2=12\r\n"
                                "Button4=abc\r\n"
                                "Button5=-1\r\n"
                                "Button6=40\r\n"
                                "Button10=31\r\n"
                                "Button11=3\r\n"));
    EXPECT_EQ(Map(), (std::vector<int32_t>{0, 12, 5, 3, -1, 40, 6, 7, 8, 31, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(ButtonConfigTest, MappedJoypadButtonActsAsItsLogicalButton)
{
    // Button3=5 makes joypad button 5 drive logical button 2, while Button6=40 and Button1=-7
    // point outside the joypad's buttons.
    unit.LoadButtonConfig(Write("[Joypad]\r\nButton3=5\r\nButton6=40\r\nButton1=-7\r\n"));
    dev.joypadAttached = true;
    unit.EnableJoypad();
    dev.PressPad(5);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsPressed(2));
    // Out-of-range entries count as no button (and read nothing outside the button table).
    EXPECT_FALSE(unit.IsDown(0));
    for (int b = 0; b < kPadButtonCount; ++b)
        dev.PressPad(b);
    unit.Poll(1);
    EXPECT_FALSE(unit.IsDown(0));
    EXPECT_FALSE(unit.IsDown(5));
    EXPECT_TRUE(unit.IsDown(4));
}

// A missing file, a folder in the file's place and an empty path each leave the map at its
// defaults.
TEST_F(ButtonConfigTest, MissingFileOrFolderKeepsTheDefaults)
{
    unit.LoadButtonConfig(LuStrW::FromUtf8((dir / "absent.ini").string()));
    EXPECT_EQ(Map(), defaults);
    std::filesystem::create_directories(dir / "folder.ini");
    unit.LoadButtonConfig(LuStrW::FromUtf8((dir / "folder.ini").string()));
    EXPECT_EQ(Map(), defaults);
    unit.LoadButtonConfig(LuStrW());
    EXPECT_EQ(Map(), defaults);
}

// ---------------------------------------------------------------------------------------------
// Devices that go away, and no devices at all

TEST_F(InputUnitTest, UnpluggedJoypadIsReleasedAndTakenAgainWhenPluggedIn)
{
    dev.joypadAttached = true;
    unit.EnableJoypad();
    dev.pad.y = -100;
    dev.PressPad(0);
    unit.Poll(1);
    ASSERT_EQ(unit.GetDirection(), 0);
    ASSERT_TRUE(unit.IsDown(0));

    // Unplugging makes the joypad poll as lost. The unit closes it, drops its buttons and falls
    // back to the keys, here Down, while still wanting a joypad.
    dev.joypadAttached = false;
    dev.PressSystem(os::kVkDown);
    unit.Poll(1);
    EXPECT_FALSE(unit.IsJoypadActive());
    EXPECT_FALSE(dev.joypadOpen);
    EXPECT_EQ(unit.GetDirection(), 4);
    EXPECT_FALSE(unit.IsDown(0));
    EXPECT_EQ(unit.PadButtons()[0], 0);

    dev.joypadAttached = true;  // plugged in again: the next poll takes it
    unit.Poll(1);
    EXPECT_TRUE(unit.IsJoypadActive());
    EXPECT_TRUE(unit.IsPressed(0));
}

// Wanting a joypad before one is attached leaves it inactive, but each poll tries again. The
// joypad attached later is opened and read in the same poll.
TEST_F(InputUnitTest, JoypadPluggedInAfterTheStartIsTaken)
{
    unit.EnableJoypad();
    unit.Poll(1);
    ASSERT_FALSE(unit.IsJoypadActive());
    dev.joypadAttached = true;
    dev.PressPad(1);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsJoypadActive());
    EXPECT_TRUE(unit.IsPressed(1));
}

// Replug makes the open joypad poll as lost. The unit reopens it in the same poll and reads the
// new joypad: its A control presses button 0, and the old joypad's button 2 is gone.
TEST_F(InputUnitTest, AnotherJoypadTakingTheOldOnesPlaceIsReadInTheSamePoll)
{
    dev.joypadAttached = true;
    unit.EnableJoypad();
    dev.PressPad(2);
    unit.Poll(1);
    ASSERT_TRUE(unit.IsDown(2));
    TJoypadState known;
    known.known = true;
    known.controls[kPadA] = 0x80;
    dev.Replug(known);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsJoypadActive());
    EXPECT_TRUE(unit.IsPadKnown());
    EXPECT_TRUE(unit.IsPressed(0));
    EXPECT_FALSE(unit.IsDown(2));
}

// A failed read leaves the joypad open and its last buttons in force.
TEST_F(InputUnitTest, FailedJoypadReadKeepsTheLastReading)
{
    dev.joypadAttached = true;
    unit.EnableJoypad();
    dev.PressPad(2);
    unit.Poll(1);
    dev.joypadResult = TDeviceResult::kFailed;
    dev.PressPad(2, false);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsJoypadActive());
    EXPECT_TRUE(unit.IsDown(2));
}

// Switching the joypad off closes it and clears its buttons at once, and later polls do not open
// it again.
TEST_F(InputUnitTest, SetJoypadOffReleasesAndForgets)
{
    dev.joypadAttached = true;
    unit.SetJoypad(true);
    dev.PressPad(3);
    unit.Poll(1);
    ASSERT_TRUE(unit.IsDown(3));
    unit.SetJoypad(false);
    EXPECT_FALSE(dev.joypadOpen);
    EXPECT_EQ(unit.PadButtons()[3], 0);
    unit.Poll(1);
    EXPECT_FALSE(unit.IsDown(3));
    EXPECT_FALSE(dev.joypadOpen);  // no joypad is wanted any more
}

// With no joypad attached, enabling leaves it inactive and no direction comes from it.
TEST_F(InputUnitTest, NoJoypadAttachedLeavesItInactive)
{
    unit.EnableJoypad();
    EXPECT_FALSE(unit.IsJoypadActive());
    unit.Poll(1);
    EXPECT_EQ(unit.GetDirection(), -1);
}

// Losing the keyboard while the application is inactive clears its keys and buttons, with no
// attempt to take it back. Once the application is active, the next poll acquires the keyboard and
// the held Space reads as a new press.
TEST_F(InputUnitTest, KeyboardTakenAwayIsTakenBackOnlyWhileActive)
{
    unit.EnableKeyboard();
    dev.PressHeld(kDikSpace);
    unit.Poll(1);
    ASSERT_TRUE(unit.IsPressed(0));

    dev.keyboardAcquired = false;  // focus lost
    dev.active = false;
    const int calls = dev.acquireCalls;
    unit.Poll(1);
    EXPECT_EQ(dev.acquireCalls, calls);
    EXPECT_FALSE(unit.IsDown(0));
    EXPECT_EQ(unit.DiKeys()[kDikSpace], 0);

    dev.active = true;
    unit.Poll(1);
    EXPECT_TRUE(dev.keyboardAcquired);
    EXPECT_TRUE(unit.IsPressed(0));
}

// While the application is inactive the system keys are not read and count as released, and an
// unreadable table counts the same. Once the table is readable again, S (button 2) reads as a new
// press.
TEST_F(InputUnitTest, SystemKeysReadOnlyWhileActive)
{
    dev.PressSystem('S');
    dev.active = false;
    unit.Poll(1);
    EXPECT_FALSE(unit.IsDown(2));
    EXPECT_EQ(unit.WinKeys()['S'], 0);
    dev.active = true;
    dev.systemKeysReadable = false;
    unit.Poll(1);
    EXPECT_FALSE(unit.IsDown(2));
    dev.systemKeysReadable = true;
    unit.Poll(1);
    EXPECT_TRUE(unit.IsPressed(2));
}

// When the keyboard cannot be created the unit stays on the system table, where F1 drives button
// 4.
TEST_F(InputUnitTest, KeyboardThatCannotBeCreatedFallsBackToSystemKeys)
{
    dev.keyboardCreatable = false;
    unit.EnableKeyboard();
    EXPECT_FALSE(unit.IsKeyboardActive());
    dev.PressSystem(os::kVkF1);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsPressed(4));
}

// Enabling the keyboard again while it is already held clears the held-key table and the direction
// taken from it.
TEST_F(InputUnitTest, EnableKeyboardForgetsHeldKeys)
{
    unit.EnableKeyboard();
    dev.PressHeld(kDikLeft);
    unit.Poll(1);
    ASSERT_EQ(unit.KeyDirection(), 6);
    unit.EnableKeyboard();
    EXPECT_EQ(unit.KeyDirection(), -1);
    EXPECT_EQ(unit.DiKeys()[kDikLeft], 0);
}

// The unit hands over at most 32 events per read, whatever room is given. The 40 queued events
// come out as 32, then 5 with room for 5, then the last 3. Event 31 is odd, so it is a release of
// Q plus 1. A null buffer or negative room gives none.
TEST_F(InputUnitTest, KeyEventsComeOnlyFromTheHeldKeyboardInBatchesOf32)
{
    for (int i = 0; i < 40; ++i)
        dev.events.push_back(TKeyEvent{kDikQ + (i % 10), i % 2 == 0 ? 1 : 0});
    TKeyEvent out[64];
    EXPECT_EQ(unit.GetKeyEvents(out, 64), 0);  // not held yet
    unit.EnableKeyboard();
    EXPECT_EQ(unit.GetKeyEvents(out, 64), 32);
    EXPECT_EQ(out[0].key, kDikQ);
    EXPECT_EQ(out[0].down, 1);
    EXPECT_EQ(out[31].key, kDikQ + 1);
    EXPECT_EQ(out[31].down, 0);
    EXPECT_EQ(unit.GetKeyEvents(out, 5), 5);
    EXPECT_EQ(unit.GetKeyEvents(out, 64), 3);
    EXPECT_EQ(unit.GetKeyEvents(out, 64), 0);
    EXPECT_EQ(unit.GetKeyEvents(nullptr, 64), 0);
    EXPECT_EQ(unit.GetKeyEvents(out, -1), 0);

    // A keyboard lost while the application is inactive yields nothing; once active, the next read
    // takes the keyboard back and delivers the queued event.
    dev.events.push_back(TKeyEvent{kDikW, 1});
    dev.keyboardAcquired = false;
    dev.active = false;
    EXPECT_EQ(unit.GetKeyEvents(out, 64), 0);
    dev.active = true;  // taken back on the next read
    EXPECT_EQ(unit.GetKeyEvents(out, 64), 1);
}

// Device timestamps pass through unchanged, even one near the top of the 32-bit range, and an
// event without one reads as -1.
TEST_F(InputUnitTest, KeyEventsKeepTheMomentTheDeviceStampedThemWith)
{
    unit.EnableKeyboard();
    dev.events.push_back(TKeyEvent{kDikS, 1, 4'294'967'290});  // just before the input clock wraps
    dev.events.push_back(TKeyEvent{kDikS, 0, 7});
    dev.events.push_back(TKeyEvent{kDikD, 1});                 // a device that does not say
    TKeyEvent out[4];
    ASSERT_EQ(unit.GetKeyEvents(out, 4), 3);
    EXPECT_EQ(out[0].atMs, 4'294'967'290);
    EXPECT_EQ(out[1].atMs, 7);
    EXPECT_EQ(out[2].atMs, -1);
}

// Without a backend Init fails, but every call still works. Enabling only records what is wanted,
// polls with 0 to 2 pulses report no direction or button, no events come, and switching the
// devices off clears what was wanted.
TEST(InputUnitWithoutDevices, EverythingReadsUp)
{
    TDInputUnit unit;
    EXPECT_FALSE(unit.Init(nullptr));
    unit.LoadButtonConfig(LuStrW());
    unit.EnableKeyboard();
    unit.EnableJoypad();
    EXPECT_TRUE(unit.IsKeyboardActive());  // wanted, though there is nothing to hold
    EXPECT_TRUE(unit.IsJoypadActive());
    for (int i = 0; i < 40; ++i) {
        unit.Poll(i % 3);
        EXPECT_EQ(unit.GetDirection(), -1);
        for (int32_t b = 0; b < TDInputUnit::kButtonCount; ++b) {
            EXPECT_FALSE(unit.IsDown(b));
            EXPECT_FALSE(unit.IsRepeat(b));
        }
    }
    TKeyEvent out[32];
    EXPECT_EQ(unit.GetKeyEvents(out, 32), 0);
    unit.SetJoypad(false);
    EXPECT_FALSE(unit.IsJoypadActive());
    unit.ReleaseKeyboard();
    EXPECT_FALSE(unit.IsKeyboardActive());
}

// DirectionFromGrid takes a column and a row from 0 to 2, laid out from up-left to down-right. The
// centre and any place outside the grid give -1.
TEST(InputDirections, GridTable)
{
    const int32_t expected[3][3] = {{7, 0, 1}, {6, -1, 2}, {5, 4, 3}};
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            EXPECT_EQ(DirectionFromGrid(column, row), expected[row][column]) << column << "," << row;
    EXPECT_EQ(DirectionFromGrid(3, 0), -1);
    EXPECT_EQ(DirectionFromGrid(0, -1), -1);
}

}  // namespace
