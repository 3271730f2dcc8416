// Test helper: a whole game window on the headless drivers, started over a game folder of the
// test's own, with a watchdog that fails the run instead of letting a hang stall the suite.
#pragma once

#include "app/AppState.h"
#include "app/Capture.h"
#include "app/GameThread.h"
#include "app/GameWnd.h"
#include "os/OsPaths.h"
#include "os/OsWindow.h"
#include "tests/app/StartupFiles.h"
#include "tests/support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace apptest {

// A hang is reported as a failure of the test that hung, with its name.
using Watchdog = TestWatchdog;

// One game run: a folder with the system sounds (and whatever the test adds), the per-user
// folder inside it, the window and its threads.
class GameRun {
public:
    explicit GameRun(const std::string& tag)
        : dir_(std::filesystem::temp_directory_path() / ("lucent-" + tag + "-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        WriteSystemSounds(DataDir());
        // The one picture a screen of the title cannot do without.
        WritePicture(DataDir() / "Game_Pak" / "CfgParts.png", 64, 64);
        os::SetProgramDir(DataDir().string());
    }
    ~GameRun()
    {
        wnd_.reset();
        window_.reset();
        if (platform_)
            os::ShutdownPlatform();
        TGameThread::OverrideFlow({});
        std::filesystem::remove_all(dir_);
    }

    // A grey picture of the given size.
    static void WritePicture(const std::filesystem::path& path, int width, int height)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0x80);
        TPngWriter writer;
        writer.Write(path.string(), pixels.data(), width, height, width * 4);
        writer.Flush();
    }

    std::filesystem::path DataDir() const { return dir_ / "data"; }
    std::filesystem::path UserDir() const { return dir_ / "TALVEN" / "QLIntl"; }

    // Starts the window and both game threads; false when any step failed. `start` carries the
    // launch options a test wants (a start scene, simulated time, a frame limit); the settings
    // file is always the run's own.
    bool Start(TWindowStart start = {})
    {
        platform_ = os::InitPlatform(true);
        if (!platform_)
            return false;
        app_.caption = kGameCaption;
        window_ = std::make_unique<os::AppWindow>();
        wnd_ = std::make_unique<CGameWnd>(*window_, app_);
        start.iniPath = (UserDir() / "QL.ini").string();
        std::filesystem::create_directories(UserDir());
        if (!wnd_->Create(start) || !wnd_->StartUp())
            return false;
        window_->Show();
        return wnd_->StartDevicesAndThreads();
    }

    // Runs the window's loop until it is asked to quit, then stops and releases everything the
    // way the program does.
    void RunToEnd(const std::string& what)
    {
        Watchdog watchdog(what);
        window_->RunLoop(*wnd_);
        wnd_->Stop();
        wnd_->FinalRelease();
    }

    CGameWnd& Wnd() { return *wnd_; }
    TAppState& App() { return app_; }

private:
    std::filesystem::path dir_;
    bool platform_ = false;
    TAppState app_;
    std::unique_ptr<os::AppWindow> window_;
    std::unique_ptr<CGameWnd> wnd_;
};

// A one-shot signal between the test and the game thread.
class Signal {
public:
    void Raise()
    {
        {
            std::lock_guard lock(mutex_);
            raised_ = true;
        }
        cv_.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool raised_ = false;
};

}  // namespace apptest
