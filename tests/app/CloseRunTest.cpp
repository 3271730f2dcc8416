// Closing a running game in a window: Cancel keeps it running, OK lets the game thread wind down
// and close the window itself.
#include "app/AppState.h"
#include "app/GameThread.h"
#include "app/GameWnd.h"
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

TEST(CloseRun, CancelKeepsTheGameAndOkEndsItThroughTheGameThread)
{
    const auto dir = std::filesystem::temp_directory_path() / ("lucent-close-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    apptest::WriteSystemSounds(dir / "data");
    os::SetProgramDir((dir / "data").string());
    ASSERT_TRUE(os::InitPlatform(true));
    {
        os::AppWindow window;
        TAppState app;
        app.caption = kGameCaption;
        CGameWnd wnd(window, app);
        TWindowStart start;  // windowed, no settings file
        ASSERT_TRUE(wnd.Create(start));
        ASSERT_TRUE(wnd.StartUp());
        window.Show();
        ASSERT_TRUE(wnd.StartDevicesAndThreads());
        ASSERT_EQ(wnd.WindowMode(), os::kScreenWindowed);

        // Let the game reach its screen, then ask to close and cancel.
        for (int i = 0; i < 2000 && wnd.FramesStepped() < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::setenv("LUCENT_MSGBOX", "cancel", 1);
        wnd.OnCloseRequest();
        const int64_t stepped = wnd.FramesStepped();
        for (int i = 0; i < 2000 && wnd.FramesStepped() < stepped + 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GE(wnd.FramesStepped(), stepped + 3);  // still running
        ASSERT_NE(wnd.GameThread(), nullptr);
        EXPECT_FALSE(wnd.GameThread()->Finished());

        // OK: the game thread stops, marks the window terminating and posts the close, which
        // the loop then answers by ending.
        ::setenv("LUCENT_MSGBOX", "ok", 1);
        wnd.OnCloseRequest();
        window.RunLoop(wnd);
        EXPECT_EQ(wnd.State(), kStateTerminating);
        EXPECT_TRUE(wnd.GameThread()->Finished());
        wnd.Stop();
        wnd.FinalRelease();
    }
    os::ShutdownPlatform();
    ::unsetenv("LUCENT_MSGBOX");
    std::filesystem::remove_all(dir);
}

}  // namespace
