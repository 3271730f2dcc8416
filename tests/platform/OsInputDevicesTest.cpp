// The os layer's input devices: the buffered key transitions, axis scaling, and a software joypad
// seen through the joypad snapshot and through the input unit.
#include "os/OsJoypad.h"
#include "os/OsKeyState.h"
#include "os/OsWindow.h"
#include "platform/TDInputUnit.h"
#include "platform/TSdlInputBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
    for (int i = 1; i <= 40; ++i)
        buffer.Push(os::KeyEvent{i, i % 2 == 1});
    EXPECT_EQ(buffer.Count(), os::kKeyEventCapacity);

    os::KeyEvent out[os::kKeyEventCapacity];
    bool overflow = false;
    ASSERT_EQ(buffer.Read(out, 3, &overflow), 3);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(Keys(out, 3), (std::vector<int32_t>{1, -2, 3}));

    // Room again: new transitions go behind the old ones, across the wrap.
    buffer.Push(os::KeyEvent{100, true});
    const int n = buffer.Read(out, os::kKeyEventCapacity, &overflow);
    EXPECT_FALSE(overflow);
    ASSERT_EQ(n, 30);
    EXPECT_EQ(out[0].key, 4);
    EXPECT_EQ(out[28].key, 32);  // 33..40 were dropped
    EXPECT_EQ(out[29].key, 100);
    EXPECT_EQ(buffer.Read(out, 10, &overflow), 0);

    buffer.Push(os::KeyEvent{7, true});
    EXPECT_EQ(buffer.Read(nullptr, 10, nullptr), 0);
    EXPECT_EQ(buffer.Read(out, -4, nullptr), 0);
    buffer.Clear();
    EXPECT_EQ(buffer.Count(), 0);
}

TEST(KeyboardDevice, HeldOnlyWhileStarted)
{
    os::KeyEvent out[4];
    EXPECT_FALSE(os::KeyboardDeviceAvailable());
    EXPECT_FALSE(os::AcquireKeyboard());
    EXPECT_EQ(os::ReadKeyEvents(out, 4, nullptr), -1);
}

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
    void SetUp() override
    {
        ASSERT_TRUE(os::InitPlatform(true));
        if (!os::StartJoypads())
            GTEST_SKIP() << "no joystick subsystem";
        os::UpdateJoypads();
        if (os::AttachedJoypadCount() > 0)
            GTEST_SKIP() << "a real joypad is attached";
    }
    void TearDown() override
    {
        os::StopJoypads();
        os::ShutdownPlatform();
    }
};

TEST_F(SoftwareJoypadTest, SnapshotFollowsThePadAndForgetsItWhenUnplugged)
{
    EXPECT_EQ(os::FirstJoypad(), 0u);
    auto pad = std::make_unique<os::VirtualJoypad>();
    if (!pad->IsAttached())
        GTEST_SKIP() << "software joypads unavailable";
    os::UpdateJoypads();
    const uint32_t id = os::FirstJoypad();
    ASSERT_NE(id, 0u);

    pad->SetAxis(0, -32768);
    pad->SetAxis(1, 16384);
    pad->SetButton(5, true);
    pad->SetButton(31, true);
    pad->SetHat(os::kHatUp | os::kHatLeft);
    os::UpdateJoypads();
    os::JoypadState s;
    ASSERT_TRUE(os::ReadJoypad(id, s));
    EXPECT_EQ(s.x, -100);
    EXPECT_EQ(s.y, 50);
    EXPECT_EQ(s.hat, os::kHatUp | os::kHatLeft);
    EXPECT_EQ(s.buttons[5], 0x80);
    EXPECT_EQ(s.buttons[31], 0x80);
    EXPECT_EQ(s.buttons[4], 0);

    pad->Detach();
    os::UpdateJoypads();
    EXPECT_FALSE(os::ReadJoypad(id, s));
    EXPECT_EQ(os::FirstJoypad(), 0u);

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

    pad.reset();  // unplugged between two polls
    os::UpdateJoypads();
    unit.Poll(1);
    EXPECT_FALSE(unit.IsJoypadActive());
    EXPECT_EQ(unit.GetDirection(), -1);
    EXPECT_FALSE(unit.IsDown(0));

    os::VirtualJoypad replugged;
    replugged.SetButton(1, true);
    os::UpdateJoypads();
    unit.Poll(1);
    EXPECT_FALSE(unit.IsDown(1));  // not used until the owner enables it again
    unit.EnableJoypad();
    unit.Poll(1);
    EXPECT_TRUE(unit.IsPressed(1));
}

}  // namespace
