// Key transitions carry the moment the window system saw them, on the input clock, and the age of
// such a moment is right across the clock's 32-bit wrap.
#include "os/OsInput.h"
#include "os/OsKeyState.h"
#include "os/OsWindow.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(InputClock, AgeOfAMomentAcrossTheWrapAndFromTheFuture)
{
    const struct {
        uint32_t now, at, age;
    } cases[] = {
        {1000, 1000, 0},
        {1040, 1000, 40},
        {5, 0xFFFFFFF0u, 21},          // the clock wrapped between the stamp and the reading
        {1000, 1003, 0},               // stamped just after the reading: counts as now
        {0, 0x80000001u, 0x7FFFFFFFu}, // the oldest moment that still counts as past
        {0x7FFFFFFFu, 0, 0x7FFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::InputAgeMs(c.now, c.at), c.age) << c.now << " " << c.at;
}

struct QuietSink : os::WindowSink {
    os::AppWindow* window = nullptr;
    void OnCloseRequest() override { window->RequestQuit(); }
    void OnEndSession() override {}
    void OnActivate(bool) override {}
    void OnAltEnter() override {}
    void OnAppMessage(int) override {}
    void OnInput(const os::InputRecord&) override {}
};

TEST(InputClock, HeldKeyboardStampsEveryTransitionOnTheInputClock)
{
    ASSERT_TRUE(os::InitPlatform(true));
    {
        os::AppWindow window;
        ASSERT_TRUE(window.Create("lucent test", os::kScreenWindowed, 720));
        ASSERT_TRUE(os::StartKeyboardDevice());
        ASSERT_TRUE(os::AcquireKeyboard());
        QuietSink sink;
        sink.window = &window;
        const int32_t space = os::ScancodeFromName("Space");
        const uint32_t before = os::InputClockMs();
        std::thread player([&] {
            std::vector<os::SyntheticInput> inputs(2);
            inputs[0].kind = os::SyntheticInput::KeyDown;
            inputs[0].scancode = space;
            inputs[1].kind = os::SyntheticInput::KeyUp;
            inputs[1].scancode = space;
            window.Inject(inputs);
            window.PostClose();
        });
        window.RunLoop(sink);
        player.join();
        const uint32_t after = os::InputClockMs();

        os::KeyEvent events[4];
        ASSERT_EQ(os::ReadKeyEvents(events, 4, nullptr), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(events[i].key, os::PositionalKeyFor(space));
            EXPECT_GE(events[i].atMs, before);
            EXPECT_LE(events[i].atMs, after);
        }
        EXPECT_TRUE(events[0].down);
        EXPECT_FALSE(events[1].down);
        EXPECT_LE(events[0].atMs, events[1].atMs);
        os::StopKeyboardDevice();
    }
    os::ShutdownPlatform();
}

}  // namespace
