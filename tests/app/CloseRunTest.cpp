// Closing a running game in a window: Cancel keeps it running, OK lets the game thread wind down
// and close the window itself.
#include "app/AppState.h"
#include "app/GameThread.h"
#include "app/GameWnd.h"
#include "os/OsMessageBox.h"
#include "os/OsPaths.h"
#include "os/OsWindow.h"
#include "tests/app/StartupFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Runs the window's loop (it shows every frame on simulated time) until the game has stepped
// `frames` frames; only a run that hangs meets the watchdog, and that is a failure.
bool SteppedTo(os::AppWindow& window, CGameWnd& wnd, int64_t frames)
{
    const auto watchdog = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (wnd.FramesStepped() < frames) {
        if (wnd.GameThread() && wnd.GameThread()->Finished())
            return false;
        if (std::chrono::steady_clock::now() > watchdog)
            return false;
        window.PumpOnce(wnd);
    }
    return true;
}

TEST(CloseRun, CancelKeepsTheGameAndOkEndsItThroughTheGameThread)
{
    const auto dir = std::filesystem::temp_directory_path() / ("lucent-close-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);  // before any thread runs
    apptest::WriteSystemSounds(dir / "data");
    os::SetProgramDir((dir / "data").string());
    ASSERT_TRUE(os::InitPlatform(true));
    {
        os::AppWindow window;
        TAppState app;
        app.caption = kGameCaption;
        CGameWnd wnd(window, app);
        TWindowStart start;  // windowed, no settings file
        start.fast = true;   // frames on simulated time: no frame budget in real time
        ASSERT_TRUE(wnd.Create(start));
        ASSERT_TRUE(wnd.StartUp());
        window.Show();
        ASSERT_TRUE(wnd.StartDevicesAndThreads());
        ASSERT_EQ(wnd.WindowMode(), os::kScreenWindowed);

        // Let the game reach its screen, then ask to close and cancel.
        ASSERT_TRUE(SteppedTo(window, wnd, 3));
        os::SetHeadlessAnswer(os::MessageAnswer::Cancel);
        wnd.OnCloseRequest();
        ASSERT_TRUE(SteppedTo(window, wnd, wnd.FramesStepped() + 3));  // still running
        ASSERT_NE(wnd.GameThread(), nullptr);
        EXPECT_FALSE(wnd.GameThread()->Finished());

        // OK: the game thread stops, marks the window terminating and posts the close, which
        // the loop then answers by ending.
        os::SetHeadlessAnswer(os::MessageAnswer::Ok);
        wnd.OnCloseRequest();
        window.RunLoop(wnd);
        EXPECT_EQ(wnd.State(), kStateTerminating);
        // The close came from the game thread's last steps; it ends right after them.
        wnd.GameThread()->WaitFor();
        EXPECT_TRUE(wnd.GameThread()->Finished());
        wnd.Stop();
        wnd.FinalRelease();
    }
    os::ShutdownPlatform();
    std::filesystem::remove_all(dir);
}

}  // namespace
