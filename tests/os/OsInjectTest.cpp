// Input entered by a program (scripted play) reaches the window the way a player's does: the
// same records, the same held-key state, the same pointer; and a wait for it ends with the loop.
#include "os/OsInput.h"
#include "os/OsJoypad.h"
#include "os/OsWindow.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Records every input. On a Z key down it also samples both keyboard tables, to see that the key
// is already marked held (bit 0x80) in the virtual table and the positional table when the record
// arrives.
struct RecordingSink : os::WindowSink {
    os::AppWindow* window = nullptr;
    std::vector<os::InputRecord> records;
    bool zHeldAtKeyDown = false;
    // A close request asks the window to quit, and that lets RunLoop return after the player
    // thread's PostClose.
    void OnCloseRequest() override { window->RequestQuit(); }
    void OnEndSession() override {}
    void OnActivate(bool) override {}
    void OnAltEnter() override {}
    void OnAppMessage(int) override {}
    void OnInput(const os::InputRecord& r) override
    {
        records.push_back(r);
        if (r.kind == os::kInputKeyDown && r.key == 'Z') {
            uint8_t vk[256], pos[256];
            window->KeyboardState(vk, pos);
            zHeldAtKeyDown = (vk['Z'] & 0x80) != 0 && (pos[os::PositionalKeyFor(os::ScancodeFromName("Z"))] & 0x80) != 0;
        }
    }
};

TEST(OsInject, InputsEnterTheQueueAsAPlayersAndTheWaitEndsWithTheLoop)
{
    // The window lives in an inner scope so that it is destroyed before ShutdownPlatform runs.
    ASSERT_TRUE(os::InitPlatform(true));
    {
        os::AppWindow window;
        ASSERT_TRUE(window.Create("lucent test", os::kScreenWindowed, 720));
        RecordingSink sink;
        sink.window = &window;
        const int32_t z = os::ScancodeFromName("Z");
        ASSERT_NE(z, 0);
        EXPECT_FALSE(window.Inject({}));  // the main thread would wait for itself: refused

        bool entered = false, afterEnd = true;
        // Inject waits until the loop has handled its inputs, so it runs on its own thread while
        // the main thread runs the loop.
        std::thread player([&] {
            std::vector<os::SyntheticInput> inputs(3);
            inputs[0].kind = os::SyntheticInput::KeyDown;
            inputs[0].scancode = z;
            inputs[1].kind = os::SyntheticInput::MouseMove;
            inputs[1].x = 100;
            inputs[1].y = 200;
            inputs[2].kind = os::SyntheticInput::ButtonDown;
            inputs[2].x = 100;
            inputs[2].y = 200;
            inputs[2].button = 1;
            entered = window.Inject(inputs);  // returns once the loop has handled them
            window.PostClose();
            // Queued behind the close, this one is never handled: its wait ends with the loop.
            std::vector<os::SyntheticInput> late(1);
            late[0].kind = os::SyntheticInput::KeyUp;
            late[0].scancode = z;
            // The test runs with this KeyUp never handled, so Inject returns false and Z stays
            // held afterwards.
            afterEnd = window.Inject(late);
        });
        // The loop handles the injected inputs on the main thread until the close makes it quit.
        window.RunLoop(sink);
        player.join();
        EXPECT_TRUE(entered);
        EXPECT_FALSE(afterEnd);
        EXPECT_TRUE(sink.zHeldAtKeyDown);
        // Char records are dropped before comparing, so only the three injected kinds are checked,
        // in order.
        std::vector<int32_t> kinds;
        for (const os::InputRecord& r : sink.records)
            if (r.kind != os::kInputChar)
                kinds.push_back(r.kind);
        const std::vector<int32_t> expectedKinds = {os::kInputKeyDown, os::kInputMouseMove, os::kInputButtonDown};
        EXPECT_EQ(kinds, expectedKinds);
        // The pointer state reflects the injected move and button press at (100, 200).
        const os::PointerState p = window.Pointer();
        EXPECT_TRUE(p.inside);
        EXPECT_EQ(p.x, 100);
        EXPECT_EQ(p.y, 200);
        uint8_t vk[256], pos[256];
        window.KeyboardState(vk, pos);
        EXPECT_NE(vk['Z'] & 0x80, 0);  // held until released
    }
    os::ShutdownPlatform();
}

TEST(OsInject, PadInputsMoveTheScriptedPadBeforeTheWaitEnds)
{
    ASSERT_TRUE(os::InitPlatform(true));
    // When there is no joystick subsystem, the platform is shut down before skipping, because the
    // skip returns from the test at once.
    if (!os::StartJoypads()) {
        os::ShutdownPlatform();
        GTEST_SKIP() << "no joystick subsystem";
    }
    {
        os::AppWindow window;
        ASSERT_TRUE(window.Create("lucent test", os::kScreenWindowed, 720));
        RecordingSink sink;
        sink.window = &window;
        struct Seen {
            bool entered = false;
            bool read = false;
            os::JoypadState state;
        };
        Seen pressed, moved;
        // Each injection records whether the loop handled it, then reads the first pad's state
        // straight afterwards.
        auto enter = [&](const std::vector<os::SyntheticInput>& inputs, Seen& seen) {
            seen.entered = window.Inject(inputs);
            seen.read = os::ReadJoypad(os::FirstJoypad(), seen.state);  // the state as the next poll reads it
        };
        std::thread player([&] {
            std::vector<os::SyntheticInput> press(1);
            press[0].kind = os::SyntheticInput::PadDown;
            press[0].control = os::kPadA;
            enter(press, pressed);
            std::vector<os::SyntheticInput> move(2);
            move[0].kind = os::SyntheticInput::PadUp;
            move[0].control = os::kPadA;
            move[1].kind = os::SyntheticInput::PadStick;
            // -32768 is the lowest int16 value, so the stick is pushed fully to one side.
            move[1].x = -32768;
            move[1].y = 20000;
            enter(move, moved);
            window.PostClose();
        });
        window.RunLoop(sink);
        player.join();
        ASSERT_TRUE(pressed.entered);
        ASSERT_TRUE(pressed.read);
        EXPECT_TRUE(pressed.state.controller);
        EXPECT_EQ(pressed.state.controls[os::kPadA], 0x80);
        ASSERT_TRUE(moved.entered);
        ASSERT_TRUE(moved.read);
        EXPECT_EQ(moved.state.controls[os::kPadA], 0);
        EXPECT_EQ(moved.state.stickX, -32768);
        EXPECT_EQ(moved.state.stickY, 20000);
        EXPECT_TRUE(sink.records.empty());  // a pad is no window input
    }
    // Joypads are stopped before the platform is shut down, the reverse of the order they were
    // started in.
    os::StopJoypads();
    os::ShutdownPlatform();
}

}  // namespace
