// The game's unit host: what the units and menus reach of the game window and the game thread.
#pragma once

#include "game/host/Settings.h"
#include "game/host/TUnitHost.h"

#include <memory>

class CGameWnd;
class TAchievementNotice;
class TAchievements;
class TMainThread;
class TSystemSave;

// Owned by the game thread and made with it. It owns the play-through (the live game state and
// its copy from the start of the scene), the achievements and their on-screen notice, and a copy
// of the window's volumes and frame pacing that the configuration menu edits; it points to what
// the window owns (devices, fonts, file systems, the system save, the settings file) and to the
// overlay screens the game flow has made (null while there are none).
class TAppUnitHost : public TUnitHost {
public:
    TAppUnitHost(CGameWnd& wnd, TMainThread& thread);
    ~TAppUnitHost() override;
    TAppUnitHost(const TAppUnitHost&) = delete;
    TAppUnitHost& operator=(const TAppUnitHost&) = delete;

    void EndUnit(int32_t action) override;
    int32_t NextAction() const override;

    LuStdPanel* RootPanel() override;
    GameAudio* Audio() override;
    TDInputUnit* Input() override;
    LuFont* SmallFont() override;
    LuFont* LargeFont() override;
    LuFileSystem* GameFiles() override;
    LuFileSystem* ScriptFiles() override;
    LuFileSystem* BgmFiles() override;

    TGameState& GameState() override { return *state_; }
    TGameState& SceneStartState() override { return *sceneStart_; }
    TSystemData& SystemData() override;
    TReadHistory& ReadHistory() override;
    const TSaveFiles& SaveFiles() override;
    bool WriteSystemSave() override;

    TGameConfig& Config() override;
    TWindowSettings& WindowSettings() override { return windowSettings_; }
    bool WriteSettings() override;
    void ApplyVolumes() override;
    int32_t WindowMode() const override;
    void RequestWindowMode(int32_t mode) override;

    TOverlayScreen* ConfigScreen() override { return configScreen_; }
    TOverlayScreen* SaveScreen() override { return saveScreen_; }

    bool CapturePicture(LuBaseImage& out) override;
    bool DrawPanelPicture(LuDisplayPanel& panel, LuBaseImage& out) override;
    int32_t CursorMode() override;
    void SetCursorMode(int32_t mode) override;
    void PushCursorMode() override;
    void PopCursorMode() override;
    void MovePointer(int32_t x, int32_t y) override;

    uint64_t NowMs() override;
    int64_t FrameNumber() override;

    void RequestGameEnd() override;
    void RequestKeyboardReset() override;

    void UnlockAchievement(int32_t number) override;
    void SyncAchievements() override;
    TDSound* SoundDevice() override;
    bool IsWindowModeAvailable(int32_t mode) override;
    void SetMovieDrawing(MovieDrawer drawer) override;
    uint64_t NowMsAtInput(int64_t inputMs) override;

    // The game flow names the overlay screens of the screen it shows (null removes them).
    void SetOverlays(TOverlayScreen* config, TOverlayScreen* save);
    TAchievements& Achievements() { return *achievements_; }
    // A new game's state: reset, with (copySystem) the system flags and variables copied in.
    void ResetGame(bool copySystem);

private:
    CGameWnd& wnd_;
    TMainThread& thread_;
    std::unique_ptr<TGameState> state_;
    std::unique_ptr<TGameState> sceneStart_;
    std::unique_ptr<TSystemSave> ownSystemSave_;  // only when the window has none (never in the game)
    TWindowSettings windowSettings_;
    TOverlayScreen* configScreen_ = nullptr;
    TOverlayScreen* saveScreen_ = nullptr;
    std::unique_ptr<TAchievements> achievements_;
    std::unique_ptr<TAchievementNotice> notice_;
};
