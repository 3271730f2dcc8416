// The application's start-up and end, in order.
#include "app/GameApp.h"

#include "app/AppState.h"
#include "app/GameWnd.h"
#include "app/LaunchOptions.h"
#include "game/host/Settings.h"
#include "engine/pack/LuPack.h"
#include "engine/ui/LuFontTextPainter.h"
#include "forms/LuFormTexts.h"
#include "os/FontMatch.h"
#include "os/OsDebug.h"
#include "os/OsInstance.h"
#include "os/OsJoypad.h"
#include "os/OsKeyState.h"
#include "os/OsPaths.h"
#include "os/OsWindow.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

TWindowStart ReadStart(const TLaunchOptions& options)
{
    TWindowStart start;
    const std::string userDir = os::UserDataDir(kUserFolderVendor, kUserFolderProduct);
    if (!userDir.empty()) {
        start.iniPath = SettingsFilePath(LuStrW::FromUtf8(userDir)).ToUtf8();
        ReadStartupSettings(LuStrW::FromUtf8(start.iniPath), start.settings);
    } else {
        os::DebugOut("no per-user folder: settings are neither read nor written");
    }
    if (options.windowed)
        start.settings.windowMode = 2;
    if (options.showFps)
        start.settings.showFps = true;
    start.frameLimit = options.frameLimit;
    start.captureDir = options.captureDir;
    start.captureEvery = options.captureEvery;
    return start;
}

// The engine services every part relies on, installed before the first file is mounted or the
// first text panel drawn: pack archives behind the file systems, the font painter of text panels,
// the fonts folder next to the program and the folder in which a game may replace screen layouts.
void InstallEngineServices()
{
    LuPackRegister();
    LuInstallFontTextPainter();
    const std::string fontDir = os::ProgramDir() + "fonts";
    std::error_code ec;
    if (std::filesystem::is_directory(fontDir, ec) && !os::AddFontDir(fontDir))
        os::DebugOut("cannot use the fonts in " + fontDir);
    LuSetFormOverrideFolder(os::ProgramDir());
}

// The keyboard device and (with a screen) the joypads, read by the main thread's loop.
void StartInputDevices(bool headless)
{
    os::StartKeyboardDevice();
    if (!headless)
        os::StartJoypads();
}

void StopInputDevices()
{
    os::StopJoypads();
    os::StopKeyboardDevice();
}

// The window and its devices, from creation to release.
// finalMode receives the window mode the player left the game in.
int RunWindow(TAppState& app, const TWindowStart& start, int32_t& finalMode)
{
    os::AppWindow window;
    CGameWnd wnd(window, app);
    Globals().gameWnd = &wnd;
    int status = 0;
    if (!wnd.Create(start)) {
        status = 1;
    } else {
        const bool started = wnd.StartUp();
        window.Show();
        if (started && wnd.StartDevicesAndThreads())
            window.RunLoop(wnd);
        else
            status = 1;
        wnd.Stop();
        wnd.FinalRelease();
        finalMode = wnd.WindowMode();
    }
    app.windowOpen.store(false);
    Globals().gameWnd = nullptr;
    return status;
}

}  // namespace

int RunGameApp(const std::vector<std::string>& args)
{
    const TLaunchOptions options = ParseLaunchOptions(args);
    if (!options.error.empty()) {
        std::fprintf(stderr, "lucent: %s\n", options.error.c_str());
        return 2;
    }
    if (!options.dataDir.empty())
        os::SetProgramDir(options.dataDir);
    if (!options.captureDir.empty() && !os::MakeDirs(options.captureDir)) {
        std::fprintf(stderr, "lucent: cannot create the capture folder \"%s\"\n", options.captureDir.c_str());
        return 2;
    }

    os::SingleInstance instance;
    if (!instance.Acquire(kInstanceName))
        return 0;  // another instance runs: leave without a word

    for (const std::string& s : options.switchesSeen)
        os::DebugOut(s);
    TWindowStart start = ReadStart(options);
    if (!options.windowed && options.headless)
        start.settings.windowMode = 2;  // a headless run has no screen to fill

    TAppState app;
    app.caption = kGameCaption;
    Globals().appState = &app;
    if (!os::InitPlatform(options.headless)) {
        std::fprintf(stderr, "lucent: the video system cannot be started\n");
        Globals().appState = nullptr;
        return 1;
    }
    InstallEngineServices();
    StartInputDevices(options.headless);
    int32_t finalMode = start.settings.windowMode;
    const int status = RunWindow(app, start, finalMode);
    StopInputDevices();
    // The mode the player left the game in is the next start's; a headless run chose none.
    if (!start.iniPath.empty() && !options.headless) {
        TStartupSettings written = start.settings;
        written.windowMode = finalMode;
        WriteWindowMode(LuStrW::FromUtf8(start.iniPath), written);
    }
    os::ShutdownPlatform();
    Globals().appState = nullptr;
    return status;
}
