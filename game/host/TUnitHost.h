// Game host: what every unit and menu reaches of the game window and the game thread.
#pragma once

#include <cstdint>
#include <functional>

class GameAudio;
class LuBaseImage;
class LuDisplayPanel;
class LuFileSystem;
class LuFont;
class LuRectSet;
class LuStdPanel;
class TDInputUnit;
class TDSound;
class TReadHistory;
class TSaveFiles;
struct TGameConfig;
struct TGameState;
struct TSystemData;
struct TWindowSettings;

// A screen one unit puts on top of itself and takes down again: the configuration menu and the
// save/load menu, opened from the title or from the adventure. The opener installs a result
// callback; the screen reports 5 (saved or loaded) or 6 (closed) through it.
class TOverlayScreen {
public:
    using ResultCallback = std::function<void(int32_t result)>;

    virtual ~TOverlayScreen() = default;
    // The panel that holds the whole screen (a child of the root panel, hidden while closed).
    virtual LuDisplayPanel* ScreenPanel() = 0;
    // Prepares the screen and shows it; mode 0 save, 1 load (the configuration menu ignores it).
    virtual void Open(int32_t mode) = 0;
    virtual void Close() = 0;
    // Advances the screen by the given pulses while it is up (it has no callbacks of its own).
    virtual void Frame(int32_t /*pulses*/) {}
    virtual void SetResultCallback(ResultCallback callback) = 0;
};

// The window and game thread as units see them. Every pointer may be null on a machine without
// the device (no sound card, no joypad) and in tests; units keep working without them.
//
// Threads: units run on the game thread with the scene lock held, or inside the frame step that
// the game thread runs while it waits; everything here may be called from there.
class TUnitHost {
public:
    virtual ~TUnitHost() = default;

    // Ending the unit: the game thread's next action, then its unit-done flag.
    virtual void EndUnit(int32_t action) = 0;
    virtual int32_t NextAction() const = 0;

    // Devices, fonts and the resource sources.
    virtual LuStdPanel* RootPanel() = 0;
    virtual GameAudio* Audio() = 0;
    virtual TDInputUnit* Input() = 0;
    virtual LuFont* SmallFont() = 0;
    virtual LuFont* LargeFont() = 0;
    virtual LuFileSystem* GameFiles() = 0;
    virtual LuFileSystem* ScriptFiles() = 0;
    virtual LuFileSystem* BgmFiles() = 0;

    // The play-through (live state and its copy at the start of the scene) and the player's data.
    virtual TGameState& GameState() = 0;
    virtual TGameState& SceneStartState() = 0;
    virtual TSystemData& SystemData() = 0;
    virtual TReadHistory& ReadHistory() = 0;
    // The numbered save slots (their folder is the per-user folder).
    virtual const TSaveFiles& SaveFiles() = 0;
    // Writes the system save now; false (old file intact) when it cannot be written.
    virtual bool WriteSystemSave() = 0;

    // The settings record and the window's volumes; Write... puts them into the settings file.
    virtual TGameConfig& Config() = 0;
    virtual TWindowSettings& WindowSettings() = 0;
    virtual bool WriteSettings() = 0;
    // Re-levels every audio channel after a volume in WindowSettings() changed.
    virtual void ApplyVolumes() = 0;
    // Window mode 0 full screen, 2 windowed (the switch happens on the main thread).
    virtual int32_t WindowMode() const = 0;
    virtual void RequestWindowMode(int32_t mode) = 0;

    // The screens units open on top of themselves (null when not made).
    virtual TOverlayScreen* ConfigScreen() = 0;
    virtual TOverlayScreen* SaveScreen() = 0;

    // The picture and pointer.
    // Copies the last composed 1280 x 720 picture (false when there is none).
    virtual bool CapturePicture(LuBaseImage& out) = 0;
    // Draws the panel (and its children) into a 1280 x 720 picture as the frame would.
    virtual bool DrawPanelPicture(LuDisplayPanel& panel, LuBaseImage& out) = 0;
    virtual int32_t CursorMode() = 0;
    virtual void SetCursorMode(int32_t mode) = 0;
    virtual void PushCursorMode() = 0;
    virtual void PopCursorMode() = 0;
    virtual void MovePointer(int32_t x, int32_t y) = 0;

    // Game time in milliseconds: one frame step is 1000/30 ms under simulated time.
    virtual uint64_t NowMs() = 0;
    // Frames stepped since start (the scripted-play frame number).
    virtual int64_t FrameNumber() = 0;

    // Ends the whole game the normal way.
    virtual void RequestGameEnd() = 0;
    virtual void RequestKeyboardReset() = 0;

    // Achievement 1..13 reached (system flag 29 + number set to non-zero): unlocked once, shown.
    virtual void UnlockAchievement(int32_t /*number*/) {}
    // Unlocks the achievements of every set system flag 30..42 (after a silent run of the script).
    virtual void SyncAchievements() {}

    // The window's sound device, for units that play buffers of their own (the music game); null without.
    virtual TDSound* SoundDevice() { return nullptr; }

    // Whether the display offers the window mode (0 full screen, 1 letterboxed full screen, 2 windowed).
    virtual bool IsWindowModeAvailable(int32_t /*mode*/) { return true; }

    // The movie unit's pictures for the window's movie mode: the drawer fills the 1280 x 720 picture
    // (adding what it drew to `changed` when given) and answers false when it has nothing to show;
    // an empty drawer takes it away again.
    using MovieDrawer = std::function<bool(LuBaseImage& picture, LuRectSet* changed)>;
    virtual void SetMovieDrawing(MovieDrawer /*drawer*/) {}

    // Game time (as NowMs) at a moment of the input clock that key records carry (atMs); NowMs()
    // when the moment cannot be placed (unknown, or simulated time where input counts at its step).
    virtual uint64_t NowMsAtInput(int64_t /*inputMs*/) { return NowMs(); }
};
