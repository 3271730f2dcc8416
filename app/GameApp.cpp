// The application's start-up and end, in order.
#include "app/GameApp.h"

#include "app/AppState.h"
#include "app/GameWnd.h"
#include "app/LaunchOptions.h"
#include "app/ScriptedPlayFile.h"
#include "game/host/TPlayTrace.h"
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
    // The game runs in its program folder: a capture folder named relative to where it was
    // started must stay there.
    if (!options.captureDir.empty()) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(options.captureDir, ec);
        start.captureDir = ec ? options.captureDir : absolute.string();
    }
    start.captureEvery = options.captureEvery;
    start.fast = options.fast;
    start.startScene = options.startScene;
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

constexpr char kPadMappingFile[] = "gamecontrollerdb.txt";

// Pads the controller layer does not know yet can be named in a mapping file in the game's folder.
void AddPadMappings()
{
    const std::string path = os::ProgramDir() + kPadMappingFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return;
    std::string error;
    const int added = os::AddJoypadMappings(path, error);
    if (added < 0)
        std::fprintf(stderr, "lucent: the pad mappings cannot be read: %s\n", error.c_str());
    else if (added == 0)
        std::fprintf(stderr, "lucent: %s: no pad mapping for this system (each line names its system, "
                             "as in \"platform:Linux,\")\n", path.c_str());
}

// The keyboard device and the joypads, read by the main thread's loop. A headless run reads no
// real pad, unless its scripted play moves the scripted pad.
void StartInputDevices(bool withJoypads)
{
    os::StartKeyboardDevice();
    if (withJoypads && os::StartJoypads())
        AddPadMappings();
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
        // The game thread named the error that ended the game; the status tells it too.
        if (wnd.EndedOnError())
            status = 1;
        finalMode = wnd.WindowMode();
    }
    app.windowOpen.store(false);
    Globals().gameWnd = nullptr;
    return status;
}

// The inputs of a scripted play and its trace, checked before anything starts; false after the
// reason was printed.
bool PrepareScriptedPlay(const TLaunchOptions& options, std::vector<TScriptedInput>& keys)
{
    std::string error;
    if (!options.keysFile.empty() && !LoadScriptedInputs(options.keysFile, keys, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    if (!options.traceFile.empty() && !PlayTrace().Open(options.traceFile, error)) {
        std::fprintf(stderr, "lucent: cannot write the trace: %s\n", error.c_str());
        return false;
    }
    return true;
}

int RunGame(const TLaunchOptions& options, const std::vector<TScriptedInput>& keys)
{
    if (!options.dataDir.empty())
        os::SetProgramDir(options.dataDir);
    if (!options.captureDir.empty() && !os::MakeDirs(options.captureDir)) {
        std::fprintf(stderr, "lucent: cannot create the capture folder \"%s\"\n", options.captureDir.c_str());
        return 2;
    }

    os::SingleInstance instance;
    if (!instance.Acquire(kInstanceName)) {
        // Another instance runs: the game leaves without a word. A headless run (a test, a
        // scripted play) says why it did nothing instead of passing for a run that succeeded.
        if (!options.headless)
            return 0;
        std::fprintf(stderr, "lucent: another copy of the game is running (XDG_RUNTIME_DIR chooses its lock)\n");
        return 1;
    }

    for (const std::string& s : options.switchesSeen)
        os::DebugOut(s);
    TWindowStart start = ReadStart(options);
    start.keys = keys;
    start.scripted = !options.keysFile.empty();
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
    StartInputDevices(!options.headless || UsesScriptedPad(keys));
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

}  // namespace

int RunGameApp(const std::vector<std::string>& args)
{
    const TLaunchOptions options = ParseLaunchOptions(args);
    if (!options.error.empty()) {
        std::fprintf(stderr, "lucent: %s; %s\n", options.error.c_str(), kLaunchUsage);
        return 2;
    }
    std::vector<TScriptedInput> keys;
    if (!PrepareScriptedPlay(options, keys))
        return 2;
    const int status = RunGame(options, keys);
    PlayTrace().Close();
    return status;
}
