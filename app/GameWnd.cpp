// The game window: start-up, tear-down, display modes and the window's messages.
#include "app/GameWnd.h"

#include "app/CloseDecision.h"
#include "app/GameThread.h"
#include "app/PresentWnd.h"
#include "app/ScriptedPlay.h"
#include "save/TSystemSave.h"
#include "app/WaitThread.h"
#include "engine/base/LuCpuInfo.h"
#include "engine/base/LuFileSystem.h"
#include "engine/base/LuNativePath.h"
#include "engine/base/LuObjectRegistry.h"
#include "engine/base/LuRandom.h"
#include "engine/base/LuTimer.h"
#include "engine/image/LuFont.h"
#include "engine/sound/TDSound.h"
#include "engine/ui/LuStdPanel.h"
#include "game/audio/GameAudio.h"
#include "platform/TDInputUnit.h"
#include "platform/TSdlInputBackend.h"
#include "os/OsDebug.h"
#include "os/OsMessageBox.h"
#include "os/OsPaths.h"
#include "os/OsTimer.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

constexpr const char* kGameName = "Game";
constexpr const char* kScriptName = "Script";
constexpr const char* kLanguageSuffix = "_Cn";
constexpr const char* kPackExtension = ".pak";
constexpr const char* kFolderSuffix = "_Pak";

LuStrW Wide(const std::string& utf8)
{
    return LuStrW::FromUtf8(utf8);
}

void ChangeToProgramDir()
{
    std::error_code ec;
    std::filesystem::current_path(os::ProgramDir(), ec);
    if (ec)
        os::DebugOut("cannot enter the program folder " + os::ProgramDir() + ": " + ec.message());
}

bool Exists(const std::string& name)
{
    return LuNativePathKind(LuNativePath(Wide(name))) != LuPathKind::kMissing;
}

// Mounts the archives (an empty pack2: one archive), or, when they cannot be used, the folders of
// the same names. An archive that is there but cannot be used is named on stderr with the reason:
// the folders stand in for it, and damaged data must not pass unnoticed. Answers where the files
// now come from, for the messages of whatever later fails to find its file there.
std::string MountArchivesOrFolders(LuFileSystem& files, const std::string& pack1, const std::string& pack2,
                                   const std::string& folder1, const std::string& folder2)
{
    if (files.MountPacks(Wide(pack1), pack2.empty() ? LuStrW() : Wide(pack2))) {
        os::DebugOut("resources: " + pack1 + (pack2.empty() ? "" : " and " + pack2));
        return pack2.empty() ? pack1 : pack1 + " and " + pack2;
    }
    const std::string why = files.MountError();
    files.MountFolders(Wide(folder1), folder2.empty() ? LuStrW() : Wide(folder2));
    const std::string folders =
        folder2.empty() ? "the folder " + folder1 : "the folders " + folder1 + " and " + folder2;
    if (Exists(pack1) || (!pack2.empty() && Exists(pack2)))
        std::fprintf(stderr, "lucent: %s; reading %s instead\n", why.c_str(), folders.c_str());
    os::DebugOut("resources: " + folders);
    const bool noFolder = !Exists(folder1) && (folder2.empty() || !Exists(folder2));
    return folders + " (" + (noFolder ? "not there; " : "") + why + ")";
}

}  // namespace

CGameWnd::CGameWnd(os::AppWindow& window, TAppState& app)
    : window_(window), app_(app)
{
}

CGameWnd::~CGameWnd()
{
    StopThreadsAndDevices();
}

bool CGameWnd::Create(const TWindowStart& start)
{
    start_ = start;
    iniPath_ = start.iniPath;
    // The graphics check: which full-screen sizes can be shown decides the starting mode.
    modes_ = ResolveDisplayModes(start.settings.windowMode, start.settings.fullscreenHeight,
                                 [this](int32_t w, int32_t h) { return window_.FullScreenAvailable(w, h); });
    windowMode_.store(modes_.windowMode);
    showFps_ = start.settings.showFps;
    createdMs_ = os::TimeMs();
    if (start.scripted)
        script_ = std::make_unique<TScriptedPlay>(start.keys);
    const int screenHeight = modes_.windowMode == os::kScreenFullTall ? modes_.fullscreenHeight : 720;
    if (!window_.Create(app_.caption, modes_.windowMode, screenHeight)) {
        os::ShowMessageBox("This game require a graphics card compatible with DirectX 9 or later.", "Error",
                           os::MessageButtons::Ok);
        return false;
    }
    app_.windowOpen.store(true);
    fpsMode_.store(2);
    pacer_.SetPeriod(10);
    pause_.store(true);
    displayState_.store(kStateCreated);
    cursor_ = TCursorModes();
    if (!iniPath_.empty())
        ReadWindowSettings(Wide(iniPath_), windowSettings_);
    fpsMode_.store(windowSettings_.fpsMode);
    return true;
}

void CGameWnd::StartupFailed(const char* text, const char* caption, const std::string& reason)
{
    std::fprintf(stderr, "lucent: start-up failed: %s\n", reason.c_str());
    os::ShowMessageBox(text, caption, os::MessageButtons::Ok);
    startupFailed_ = true;
    CloseRequest();
}

bool CGameWnd::StartUp()
{
    if (!LuCpu().HasMmx()) {
        StartupFailed("This CPU does not support MMX.", "Game Error", "the processor lacks MMX");
        return false;
    }
    try {
        ChangeToProgramDir();
        registry_ = std::make_unique<LuObjectRegistry>();
        gameFiles_ = std::make_unique<LuFileSystem>();
        scriptFiles_ = std::make_unique<LuFileSystem>();
        bgmFiles_ = std::make_unique<LuFileSystem>();
        Globals().registry = registry_.get();
        Globals().gameFiles = gameFiles_.get();
        Globals().scriptFiles = scriptFiles_.get();
        Globals().bgmFiles = bgmFiles_.get();

        MountResources();

        // The frame timer: 10 ms within the device's range (5 ms once the devices are up).
        timer_ = std::make_unique<LuTimer>();
        const os::TimerCaps caps = timer_->Caps();
        timer_->SetInterval(10);
        timer_->SetResolution(std::clamp<uint32_t>(10, caps.periodMin, caps.periodMax));
        LuCBFunc1<CGameWnd, void, LuTimer&> tick(this, &CGameWnd::OnTimerTick);
        timer_->SetCallback(&tick);

        // The achievements service is created here once it exists. The six locks already do.
        CreateSoundDevice();
        presentation_ = std::make_unique<TWndPresentation>(*this, window_, locks_);
        TPresenter& presenter = presentation_->Presenter();
        if (!presenter.HasDevice())
            throw std::runtime_error("no graphics device");
        presenter.SetShowFps(showFps_);
        presenter.SetRenderingFlag(&renderingEnabled_);
        // On simulated time every frame is shown and none is paced: the same run, the same frames.
        presenter.SetLockstep(start_.fast);
        if (!start_.captureDir.empty() && !presenter.StartCapture(start_.captureDir, start_.captureEvery))
            os::DebugOut("cannot capture frames into " + start_.captureDir);
        CreateInputUnit();
        rootPanel_ = std::make_unique<LuStdPanel>();
        rootPanel_->SetPosition(0, 0);
        rootPanel_->SetSize(os::kPictureWidth, os::kPictureHeight);
        CreateFonts();
        OpenGameAudio();
        systemSave_ = std::make_unique<TSystemSave>(os::UserDataDir(kUserFolderVendor, kUserFolderProduct));

        // Advance the random generator by a varying amount so each run differs (a run on
        // simulated time is the same every time).
        const uint32_t advance = start_.fast ? 1 : (os::TickCount() & 0xFFF) + 1;
        for (uint32_t i = 0; i < advance; ++i)
            LuRandom::Global().Next();
    } catch (const std::exception& e) {
        StartupFailed("Initialization failed.", "Game Error", e.what());
        return false;
    }
    return true;
}

// Resource sources: the archives when they can be used, else the folders of the same names.
void CGameWnd::MountResources()
{
    const std::string game = kGameName, script = kScriptName;
    const std::string lang = kLanguageSuffix, pak = kPackExtension, folder = kFolderSuffix;
    gameSource_ = MountArchivesOrFolders(*gameFiles_, game + pak, game + lang + pak, game + folder,
                                         game + lang + folder);
    bgmFiles_->MountFolder(Wide("BGM"));
    MountArchivesOrFolders(*scriptFiles_, script + lang + pak, "", script + lang + folder, "");
}

bool CGameWnd::StartDevicesAndThreads()
{
    if (startupFailed_)
        return false;
    if (!StartSoundDevice()) {
        StartupFailed("It failed to initialize DirectSound.", "Error", "the sound device cannot be opened");
        return false;
    }
    if (!ShowDirect3D(modes_.windowMode) || !presentation_->Presenter().CreateResources(gameFiles_.get())) {
        StartupFailed("It failed to initialize Direct3D.", "Error",
                      "the graphics device or the textures of the picture cannot be made");
        return false;
    }
    presentation_->Presenter().Meter().Clear();
    InitRootPanel();
    const os::TimerCaps caps = timer_->Caps();
    if (caps.periodMin <= 5) {
        timer_->SetInterval(5);
        timer_->SetResolution(std::clamp<uint32_t>(5, caps.periodMin, caps.periodMax));
        pacer_.SetPeriod(5);
    }
    {
        TLockGuard scene(locks_.sceneLock);
        displayState_.store(kStateIdle);
    }
    try {
        waitThread_ = std::make_unique<TWaitThread>(*this);
        Globals().waitThread = waitThread_.get();
        // On simulated time the frame steps make the pulses themselves.
        timer_->SetEnabled(!start_.fast);
        timer_->Apply();
        RenderFrame();
        gameThread_ = std::make_unique<TGameThread>(*this);
        Globals().gameThread = gameThread_.get();
    } catch (const std::exception& e) {
        StartupFailed("Initialization failed.", "Game Error", e.what());
        return false;
    }
    waitThread_->Resume();
    gameThread_->Resume();
    renderingEnabled_.store(true);
    return true;
}

void CGameWnd::StopThreadsAndDevices()
{
    auto stop = [this](LuThread* thread) {
        if (!thread)
            return;
        thread->Terminate();
        {
            // Resumed even when it does not look suspended yet: a thread about to suspend
            // itself keeps the resume and ends instead of waiting for ever.
            TLockGuard scene(locks_.sceneLock);
            thread->Resume();
            frameEvent_.Pulse();
        }
        thread->WaitFor();
    };
    // Both are joined before either object goes: a frame step of the wait thread may still
    // look at the game thread.
    stop(gameThread_.get());
    stop(waitThread_.get());
    Globals().gameThread = nullptr;
    Globals().waitThread = nullptr;
    gameThread_.reset();
    waitThread_.reset();
    if (timer_) {
        timer_->SetEnabled(false);
        timer_->Apply();
    }
}

void CGameWnd::Stop()
{
    SetState(kStateTerminating);
    StopThreadsAndDevices();
    {
        TLockGuard backBuffer(locks_.backBufferLock);
        if (presentation_)
            presentation_->Presenter().ReleaseResources();
        ReleaseSound();
        // The achievements service goes here once it exists.
    }
    {
        // The units have gone with the game thread; the root panel lets go of what is left.
        TLockGuard scene(locks_.sceneLock);
        if (rootPanel_)
            rootPanel_->DeactivateTree();
    }
}

void CGameWnd::FinalRelease()
{
    if (audio_) {
        const GameAudioVolumes v = audio_->Volumes();
        windowSettings_.volumeSys = v.sys;
        windowSettings_.volumeBgm = v.bgm;
        windowSettings_.volumeSe = v.se;
        windowSettings_.volumeVoice = v.voice;
        windowSettings_.volumeRear = v.rear;
    }
    if (!iniPath_.empty()) {
        windowSettings_.fpsMode = fpsMode_.load();
        WriteWindowSettings(Wide(iniPath_), windowSettings_);
    }
    if (audio_) {
        // Clears the channels and closes the fourteen system sound files while the file
        // systems still exist.
        TLockGuard audio(locks_.audioLock);
        audio_->ReleaseAll();
        audio_->CloseSystemSounds();
    }
    audio_.reset();
    audioLockRef_.reset();
    sound_.reset();
    systemSave_.reset();
    smallFont_.reset();
    largeFont_.reset();
    timer_.reset();
    presentation_.reset();
    Globals().gameFiles = Globals().scriptFiles = Globals().bgmFiles = nullptr;
    bgmFiles_.reset();
    scriptFiles_.reset();
    gameFiles_.reset();
    Globals().registry = nullptr;
    registry_.reset();
    CloseRequest();
}

void CGameWnd::CloseRequest()
{
    int32_t created = kStateCreated;
    displayState_.compare_exchange_strong(created, kStateClosing);
    window_.RequestQuit();
}

void CGameWnd::SetState(int32_t state)
{
    TLockGuard scene(locks_.sceneLock);
    displayState_.store(state);
}

void CGameWnd::SetFpsMode(int32_t mode)
{
    if (mode >= 0 && mode <= 3)
        fpsMode_.store(mode);
}

void CGameWnd::RequestGameEnd()
{
    if (gameThread_) {
        gameThread_->Terminate();
    } else {
        displayState_.store(kStateTerminating);
        window_.PostClose();
    }
}

bool CGameWnd::ShowDirect3D(int32_t mode)
{
    os::DebugOut("display mode " + std::to_string(modes_.windowMode) + " -> " + std::to_string(mode));
    modes_.windowMode = mode;
    windowMode_.store(mode);
    const int screenHeight = mode == os::kScreenFullTall ? modes_.fullscreenHeight : 720;
    const bool vsync = fpsMode_.load() != 3;
    if (!window_.SetMode(mode, screenHeight) ||
        (presentation_ && !presentation_->Presenter().ShowMode(mode, modes_.fullscreenHeight, vsync))) {
        os::DebugOut("CGameWnd::ShowDirect3D - D3d Reset Fail");
        if (mode != os::kScreenWindowed)
            window_.PostAppMessage(os::kScreenWindowed);
    }
    fullRedraw_.store(true);
    return true;
}

bool CGameWnd::SetDisplayMode(int32_t mode)
{
    renderingEnabled_.store(false);
    bool ok;
    {
        TLockGuard scene(locks_.sceneLock);
        TLockGuard backBuffer(locks_.backBufferLock);
        try {
            ok = ShowDirect3D(mode);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    renderingEnabled_.store(true);
    if (!ok)
        RequestGameEnd();
    return ok;
}

void CGameWnd::OnCloseRequest()
{
    const bool gameRunning = gameThread_ && !gameThread_->Finished();
    const TCloseAction action = DecideClose(displayState_.load(), gameRunning, modes_.windowMode == os::kScreenWindowed, [this] {
        return os::ShowMessageBox(kCloseQuestion, app_.caption, os::MessageButtons::OkCancel) == os::MessageAnswer::Ok;
    });
    switch (action) {
    case TCloseAction::CloseNow:
        window_.RequestQuit();
        break;
    case TCloseAction::StopGame:
        gameThread_->Terminate();
        break;
    case TCloseAction::KeepRunning:
        break;
    case TCloseAction::TerminateAndClose:
        SetState(kStateTerminating);
        window_.RequestQuit();
        break;
    }
}

void CGameWnd::OnEndSession()
{
    app_.quitting.store(true);
    if (gameThread_)
        gameThread_->Terminate();
    displayState_.store(kStateTerminating);
    window_.RequestQuit();
}

void CGameWnd::OnActivate(bool active)
{
    app_.active.store(active);
}

void CGameWnd::OnAltEnter()
{
    if (!app_.active.load() || window_.IsMinimised() || !renderingEnabled_.load())
        return;
    const int32_t target = AltEnterTarget(modes_);
    if (target >= 0)
        SetDisplayMode(target);
}

void CGameWnd::OnAppMessage(int code)
{
    if (renderingEnabled_.load() && ModeRequestApplies(modes_, code))
        SetDisplayMode(code);
}

void CGameWnd::PostDisplayMode(int32_t mode)
{
    window_.PostAppMessage(mode);
}

void CGameWnd::SetFrameCallback(const FrameCallback* callback)
{
    frameCallback_.Set(callback);
}

void CGameWnd::SetKeyCallback(const KeyCallback* callback)
{
    keyCallback_.Set(callback);
}

void CGameWnd::SetCursorMode(int32_t mode)
{
    TLockGuard lock(locks_.backBufferLock);
    cursor_.Set(mode);
}

void CGameWnd::PushCursorMode()
{
    TLockGuard lock(locks_.backBufferLock);
    cursor_.Push();
}

void CGameWnd::PopCursorMode()
{
    TLockGuard lock(locks_.backBufferLock);
    cursor_.Pop();
}

int32_t CGameWnd::CursorMode()
{
    TLockGuard lock(locks_.backBufferLock);
    return cursor_.Mode();
}

void CGameWnd::MovePointer(int32_t x, int32_t y)
{
    if (windowMode_.load() != os::kScreenWindowed) {
        x = std::clamp(x, 0, os::kPictureWidth - 1);
        y = std::clamp(y, 0, os::kPictureHeight - 1);
    }
    // On simulated time the pointer moves at once: a warp would come back as a motion event
    // at whatever frame the main thread reaches it.
    if (start_.fast)
        window_.PlacePointer(x, y);
    else
        window_.PostWarp(x, y);
    // Moving the system pointer is not reported back everywhere, so the move is reported here.
    os::InputRecord r;
    r.kind = os::kInputMouseMove;
    r.x = x;
    r.y = y;
    QueueInput(r);
}
