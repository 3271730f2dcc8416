// The game window: devices, locks, display states, the frame step and the window's messages.
#pragma once

#include "app/AppState.h"
#include "app/CursorModes.h"
#include "app/DisplayModes.h"
#include "app/DisplayState.h"
#include "app/FramePacer.h"
#include "app/GameLocks.h"
#include "app/ScriptedPlayFile.h"
#include "game/host/Settings.h"
#include "engine/base/LuCBFunc.h"
#include "os/OsInput.h"
#include "os/OsThread.h"
#include "os/OsWindow.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class GameAudio;
class GameAudioLock;
class LuBaseImage;
class LuFileSystem;
class LuFont;
class LuRectSet;
class LuStdPanel;
class LuObjectRegistry;
class LuTimer;
class TDInputUnit;
class TDSound;
class TGameThread;
class TScriptedPlay;
class TSystemSave;
class TWaitThread;
class TWndPresentation;

// Launch-time values the window starts from: the settings after the command line.
struct TWindowStart {
    TStartupSettings settings;
    std::string iniPath;        // the settings file (UTF-8 path), empty when there is no user folder
    int64_t frameLimit = 0;     // end normally after this many frames of game time (0: never)
    std::string captureDir;     // presented frames are written here as numbered PNG files
    int64_t captureEvery = 1;   // every this many presented frames
    bool fast = false;          // frame steps back to back on simulated time (1/30 s a step)
    std::vector<TScriptedInput> keys;  // the inputs of a scripted play, entered at their frames
    bool scripted = false;      // keys holds a scripted play (it may be empty)
    std::string startScene;     // a new game starts at this scene, past the title (empty: the title)
};

class CGameWnd : public os::WindowSink {
public:
    using FrameCallback = LuCallback<void, int32_t>;
    using KeyCallback = LuCallback<void, int32_t, TDInputUnit*>;

    CGameWnd(os::AppWindow& window, TAppState& app);
    ~CGameWnd() override;
    CGameWnd(const CGameWnd&) = delete;
    CGameWnd& operator=(const CGameWnd&) = delete;

    // Start-up and tear-down, on the main thread, in this order. Each start-up step answers
    // false after it has shown its message and asked the window to close.
    bool Create(const TWindowStart& start);
    bool StartUp();
    bool StartDevicesAndThreads();
    void Stop();
    void FinalRelease();
    // Ends the window's loop (marking the window closing when it had not started).
    void CloseRequest();
    // Asks the main thread to run the close handling (from any thread).
    void CloseRequestFromThread() { window_.PostClose(); }
    // What the game thread reads as it is made: the game configuration and the system save.
    void LoadOnGameStart();
    // What a normal end of the game writes: the system save and the game configuration.
    void SaveOnNormalEnd();
    // The game thread ended the game on an error (after naming it on stderr): the process then
    // ends with a status other than 0. Any thread.
    void NoteErrorEnd() { endedOnError_.store(true); }
    bool EndedOnError() const { return endedOnError_.load(); }

    // The frame step, run by the game thread while it waits and by the wait thread while loading.
    void FrameStep();
    // Enter one of the states 3..8 (no-op when it already holds); called without sceneLock.
    void EnterState(int32_t state);
    // Compose the picture and present it: whole, or by the rectangles that changed.
    void RenderFrame();
    void RenderIncremental(int32_t pulses);

    TGameLocks& Locks() { return locks_; }
    TFramePacer& Pacer() { return pacer_; }
    TAppState& App() { return app_; }
    int32_t State() const { return displayState_.load(); }
    // Sets the display state; the caller holds sceneLock or takes it here.
    void SetState(int32_t state);
    bool Paused() const { return pause_.load(); }
    void SetPaused(bool paused) { pause_.store(paused); }
    os::Event& FrameEvent() { return frameEvent_; }
    int32_t FpsMode() const { return fpsMode_.load(); }
    void SetFpsMode(int32_t mode);
    // Any thread: the window mode shown (the main thread changes it).
    int32_t WindowMode() const { return windowMode_.load(); }
    const TDisplayModes& Modes() const { return modes_; }
    TGameThread* GameThread() { return gameThread_.get(); }
    TWndPresentation* Presentation() { return presentation_.get(); }
    TWaitThread* WaitThread() { return waitThread_.get(); }
    // The 1280 x 720 panel every unit's panel is a child of (null before start-up).
    LuStdPanel* RootPanel() { return rootPanel_.get(); }
    // The keyboard and joypad (null before start-up); used on the thread that steps frames.
    TDInputUnit* InputUnit() { return inputUnit_.get(); }
    // Every sound of the game goes through this (null before start-up and after the release).
    GameAudio* Audio() { return audio_.get(); }
    TDSound* Sound() { return sound_.get(); }
    // The window's two fixed-pitch fonts, 16 and 24 pixels (null before start-up).
    LuFont* SmallFont() { return smallFont_.get(); }
    LuFont* LargeFont() { return largeFont_.get(); }
    // The player's lasting data and read history (null before start-up).
    TSystemSave* SystemSave() { return systemSave_.get(); }
    // The settings file (UTF-8 path; empty when there is no per-user folder).
    const std::string& IniPath() const { return iniPath_; }
    // The panel tree drawn into the picture: whole, or only where it changed (the changed
    // rectangles join `changed`). Called by the renderers with the frame's locks held.
    void DrawPanels(LuBaseImage& image);
    void DrawPanelChanges(LuBaseImage& image, LuRectSet& changed);
    bool HasGameThread() const { return gameThread_ != nullptr; }

    // The game thread's callbacks, invoked by the frame step (clones are kept; null removes).
    void SetFrameCallback(const FrameCallback* callback);
    void SetKeyCallback(const KeyCallback* callback);

    // Cursor modes (under backBufferLock).
    void SetCursorMode(int32_t mode);
    void PushCursorMode();
    void PopCursorMode();
    int32_t CursorMode();

    // Moves the pointer to a picture position (as if the player had moved it there).
    void MovePointer(int32_t x, int32_t y);
    // Asks the main thread to switch to window mode 0..2 (from any thread).
    void PostDisplayMode(int32_t mode);
    // Ends the game the normal way: the game thread stops and closes the window.
    void RequestGameEnd();
    // Asks the input unit to clear its keyboard or joypad state at the next housekeeping.
    void RequestKeyboardReset() { keyboardResetPending_.store(true); }
    void RequestJoypadReset() { joypadResetPending_.store(true); }

    // Window messages (main thread).
    void OnCloseRequest() override;
    void OnEndSession() override;
    void OnActivate(bool active) override;
    void OnAltEnter() override;
    void OnAppMessage(int code) override;
    void OnInput(const os::InputRecord& record) override;

    // The queued input records (for tests and the frame step).
    size_t QueuedInputCount();
    bool SetDisplayMode(int32_t mode);
    // Frames of game time the frame steps have made (the number of the last one).
    int64_t FramesStepped() const { return framesStepped_.load(); }

    // The scene a new game starts at (--scene), empty for the title.
    const std::string& StartScene() const { return start_.startScene; }
    // Whether the game runs on simulated time (--fast).
    bool Fast() const { return start_.fast; }
    // Game time in milliseconds: frames x 1000 / 30 of simulated time under --fast, else the
    // milliseconds since the window was created.
    uint64_t NowMs() const;
    // A wait of the game thread (made without sceneLock): real sleep, or under --fast the
    // simulated clock and the audio move on by that much game time, with no frame step.
    void SleepGameMs(uint32_t ms);

private:
    void OnTimerTick(LuTimer& timer);
    bool ShowDirect3D(int32_t mode);
    void Update(int32_t pulses);
    void DrainInput();
    void DispatchInput(const os::InputRecord& record);
    void CheckMouseInside();
    void QueueInput(const os::InputRecord& record);
    void InputHousekeeping(int32_t pulses);
    void WaitForFrame();
    // Simulated time: the timer's pulses and the audio of `pulses` frames (stepping thread).
    void AdvanceSimulatedClock(int32_t pulses);
    void EnterScriptedInput(int64_t frame);
    bool OnWaitThread() const;
    // Shows the start-up message and names the reason on stderr.
    void StartupFailed(const char* text, const char* caption, const std::string& reason);
    void MountResources();
    void StopThreadsAndDevices();
    void CreateInputUnit();
    void CreateSoundDevice();
    void CreateFonts();
    void OpenGameAudio();
    bool StartSoundDevice();
    void ReleaseSound();
    void InitRootPanel();

    os::AppWindow& window_;
    TAppState& app_;
    TWindowStart start_;
    TDisplayModes modes_;
    std::string iniPath_;
    TWindowSettings windowSettings_;

    std::atomic<int32_t> displayState_{kStateCreated};
    std::atomic<bool> pause_{true};
    os::Event frameEvent_{false};
    std::atomic<bool> keyboardResetPending_{false};
    std::atomic<bool> joypadResetPending_{false};
    std::atomic<int32_t> inputPulseCounter_{0};
    std::atomic<bool> fullRedraw_{true};
    std::atomic<int32_t> fpsMode_{2};
    std::atomic<bool> renderingEnabled_{false};
    bool startupFailed_ = false;
    std::atomic<bool> endedOnError_{false};
    // Where the game resources come from (the archives, or the folders and why), for messages.
    std::string gameSource_;
    bool showFps_ = false;

    TGameLocks locks_;
    TFramePacer pacer_;
    TCursorModes cursor_;
    std::deque<os::InputRecord> inputQueue_;  // under inputLock
    bool mouseInside_ = false;                // step thread only

    // The graphics device, the back-buffer picture and texture, the cursor and the FPS display.
    std::unique_ptr<TWndPresentation> presentation_;

    TSharedCallbackSlot<int32_t> frameCallback_;
    TSharedCallbackSlot<int32_t, TDInputUnit*> keyCallback_;

    std::unique_ptr<LuObjectRegistry> registry_;
    std::unique_ptr<LuFileSystem> gameFiles_;
    std::unique_ptr<LuFileSystem> scriptFiles_;
    std::unique_ptr<LuFileSystem> bgmFiles_;
    std::unique_ptr<LuTimer> timer_;
    std::unique_ptr<TWaitThread> waitThread_;
    std::unique_ptr<LuStdPanel> rootPanel_;
    std::unique_ptr<TDInputUnit> inputUnit_;
    std::unique_ptr<TDSound> sound_;
    std::unique_ptr<GameAudioLock> audioLockRef_;
    std::unique_ptr<GameAudio> audio_;     // after the sound device, the lock and the file systems
    std::unique_ptr<LuFont> smallFont_;
    std::unique_ptr<LuFont> largeFont_;
    std::unique_ptr<TSystemSave> systemSave_;
    std::unique_ptr<TGameThread> gameThread_;

    std::atomic<int32_t> windowMode_{os::kScreenWindowed};  // modes_.windowMode, for every thread
    std::unique_ptr<TScriptedPlay> script_;
    std::atomic<int64_t> simulatedPulses_{0};
    uint32_t createdMs_ = 0;
    std::atomic<int64_t> framesStepped_{0};
    std::atomic<bool> frameLimitReached_{false};
};
