// A pad the system knows, read by its named controls: what each control means to the game, the
// direction from the d-pad and the left stick with its dead zone, and the raw buttons the music
// game's lanes and the settings' button map count, which stay the device's own.
#include "platform/TDInputUnit.h"

#include "FakeInputBackend.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

class KnownPadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(unit.Init(std::make_unique<FakeInputBackend>(dev)));
        dev.joypadAttached = true;
        dev.pad.known = true;
        unit.EnableJoypad();
        ASSERT_TRUE(unit.IsJoypadActive());
    }

    std::set<int32_t> PressedButtons() const
    {
        std::set<int32_t> pressed;
        for (int32_t b = 0; b < TDInputUnit::kButtonCount; ++b)
            if (unit.IsPressed(b))
                pressed.insert(b);
        return pressed;
    }

    FakeDevices dev;
    TDInputUnit unit;
};

TEST_F(KnownPadTest, EachControlDrivesExactlyItsLogicalButtons)
{
    struct Case {
        TPadControl control;
        std::set<int32_t> buttons;
    };
    const Case cases[] = {
        {kPadA, {0}},             // confirm
        {kPadB, {1}},             // cancel
        {kPadStart, {1}},         // the story's system menu, as on Escape
        {kPadX, {3}},             // hide the windows
        {kPadLeftShoulder, {4}},  // backlog, Page Up
        {kPadRightShoulder, {6}}, // skip
        {kPadLeftTrigger, {7}},   // auto
        {kPadRightTrigger, {7}},
        {kPadY, {}},
        {kPadBack, {}},
        {kPadGuide, {}},
        {kPadLeftStick, {}},
        {kPadRightStick, {}},
        // The d-pad is a direction, never a button.
        {kPadDpadUp, {}},
        {kPadDpadDown, {}},
        {kPadDpadLeft, {}},
        {kPadDpadRight, {}},
    };
    ASSERT_EQ(std::size(cases), size_t{kPadControlCount});  // every control has its line
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        dev.PressControl(c.control);
        unit.Poll(1);
        EXPECT_EQ(PressedButtons(), c.buttons);
        dev.PressControl(c.control, false);
        unit.Poll(1);
        EXPECT_EQ(PressedButtons(), std::set<int32_t>{});
    }
}

TEST_F(KnownPadTest, RawButtonsStayReadableButTheButtonMapDoesNotApply)
{
    // The default map makes raw button 2 logical button 2; a known pad's raw buttons mean nothing
    // to the logical buttons, but the music game's lanes still see them.
    dev.PressPad(2);
    dev.PressPad(6);
    unit.Poll(1);
    EXPECT_EQ(PressedButtons(), std::set<int32_t>{});
    EXPECT_EQ(unit.PadButtons()[2], 0x80);
    EXPECT_EQ(unit.PadButtons()[6], 0x80);
    EXPECT_TRUE(unit.IsPadKnown());
    EXPECT_EQ(unit.PadControls()[kPadA], 0);

    // The same raw reading from a joypad the system does not know goes by the map.
    dev.pad.known = false;
    unit.Poll(1);
    EXPECT_FALSE(unit.IsPadKnown());
    EXPECT_TRUE(unit.IsDown(2));
}

TEST_F(KnownPadTest, ControlsAndKeysShareTheLogicalButton)
{
    dev.PressControl(kPadB);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsPressed(1));
    dev.PressSystem(0x1B);  // Escape
    dev.PressControl(kPadB, false);
    unit.Poll(1);
    EXPECT_TRUE(unit.IsDown(1));
    EXPECT_FALSE(unit.IsPressed(1));
}

TEST_F(KnownPadTest, HeldControlRepeatsLikeAKey)
{
    dev.PressControl(kPadA);
    std::vector<int> firing;
    for (int poll = 1; poll <= 20; ++poll) {
        unit.Poll(1);
        if (unit.IsRepeat(0))
            firing.push_back(poll);
    }
    EXPECT_EQ(firing, (std::vector<int>{1, 16, 18, 20}));
}

TEST_F(KnownPadTest, DirectionFromTheDpadAndTheStick)
{
    struct Case {
        const char* name;
        std::vector<TPadControl> dpad;
        int32_t x, y;
        int32_t direction;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 0, -1},
        {"d-pad up", {kPadDpadUp}, 0, 0, 0},
        {"d-pad right", {kPadDpadRight}, 0, 0, 2},
        {"d-pad down-left", {kPadDpadDown, kPadDpadLeft}, 0, 0, 5},
        {"d-pad up-right", {kPadDpadUp, kPadDpadRight}, 0, 0, 1},
        {"d-pad up and down: down", {kPadDpadUp, kPadDpadDown}, 0, 0, 4},
        {"d-pad left and right: left", {kPadDpadLeft, kPadDpadRight}, 0, 0, 6},
        {"stick full left", {}, -32768, 0, 6},
        {"stick full down", {}, 0, 32767, 4},
        {"stick up-left", {}, -20000, -20000, 7},
        {"stick inside the dead zone", {}, 5000, -5000, -1},
        {"the d-pad over the stick", {kPadDpadUp}, 32767, 0, 0},
        {"the stick when the d-pad is free", {}, 32767, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int control = kPadDpadUp; control <= kPadDpadRight; ++control)
            dev.PressControl(control, false);
        for (TPadControl control : c.dpad)
            dev.PressControl(control);
        dev.pad.stickX = c.x;
        dev.pad.stickY = c.y;
        unit.Poll(1);
        EXPECT_EQ(unit.PadDirection(), c.direction);
    }
}

TEST_F(KnownPadTest, KnownPadIgnoresTheRawAxesAndHat)
{
    // On a known pad the raw axes are the stick and the hat is the d-pad, under other names; the
    // named ones decide (a stick resting in its dead zone shows on the raw scale as -10 .. 10 or
    // beyond for worn sticks).
    dev.pad.x = 20;
    dev.pad.hat = kPadHatUp;
    dev.pad.stickX = 6000;
    unit.Poll(1);
    EXPECT_EQ(unit.PadDirection(), -1);
}

TEST(StickDirection, DeadZoneAndSectors)
{
    struct Case {
        const char* name;
        int32_t x, y;
        int32_t direction;
    };
    const Case cases[] = {
        {"centre", 0, 0, -1},
        {"on the dead zone's edge", kStickDeadZone, 0, -1},
        {"just past it", kStickDeadZone + 1, 0, 2},
        {"on the edge up", 0, -kStickDeadZone, -1},
        {"just past it up", 0, -kStickDeadZone - 1, 0},
        {"diagonal inside (5656, 5656)", 5656, 5656, -1},
        {"diagonal just outside (5658, 5658)", 5658, 5658, 3},
        {"full corner", -32768, -32768, 7},
        {"20 degrees above right: right", 30000, -10919, 2},
        {"25 degrees above right: up-right", 30000, -13989, 1},
        {"65 degrees above right: up-right", 12679, -27189, 1},
        {"70 degrees above right: up", 10261, -28191, 0},
        {"down-left", -20000, 20000, 5},
        {"extremes stay in range", 32767, -32768, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StickDirection(c.x, c.y), c.direction) << c.name;
}

}  // namespace
