// lucent-tool song: a unit host without a window, a sound card or saves, for running the music
// unit from the command line. Time is counted in frame steps.
#pragma once

#include "engine/image/LuImage.h"
#include "engine/ui/LuStdPanel.h"
#include "game/host/Settings.h"
#include "game/host/TUnitHost.h"
#include "save/TGameState.h"
#include "save/TReadHistory.h"
#include "save/TSaveFiles.h"
#include "save/TSystemData.h"

#include <vector>

// Hosts a unit with no devices: the getters for audio, input, fonts and the script and music file
// systems return null, save and settings writes report success without writing, and time is
// derived from a frame counter the caller advances with StepFrame.
class SongHost : public TUnitHost {
public:
    // The save files get an empty path; the root panel is 1280 by 720 at the origin, and both game
    // states and the system data start from their reset values.
    explicit SongHost(LuFileSystem* gameFiles) : gameFiles_(gameFiles), saveFiles_(std::string())
    {
        root_.SetPosition(0, 0);
        root_.SetSize(1280, 720);
        ResetGameState(state_);
        ResetGameState(sceneStart_);
        ResetSystemData(system_);
    }

    // Records the action the unit ended with and marks the run done, which the caller polls
    // through Done to stop stepping.
    void EndUnit(int32_t action) override
    {
        nextAction_ = action;
        done_ = true;
    }
    int32_t NextAction() const override { return nextAction_; }
    bool Done() const { return done_; }

    LuStdPanel* RootPanel() override { return &root_; }
    GameAudio* Audio() override { return nullptr; }
    TDInputUnit* Input() override { return nullptr; }
    LuFont* SmallFont() override { return nullptr; }
    LuFont* LargeFont() override { return nullptr; }
    LuFileSystem* GameFiles() override { return gameFiles_; }
    LuFileSystem* ScriptFiles() override { return nullptr; }
    LuFileSystem* BgmFiles() override { return nullptr; }
    TGameState& GameState() override { return state_; }
    TGameState& SceneStartState() override { return sceneStart_; }
    TSystemData& SystemData() override { return system_; }
    TReadHistory& ReadHistory() override { return history_; }
    const TSaveFiles& SaveFiles() override { return saveFiles_; }
    bool WriteSystemSave() override { return true; }
    TGameConfig& Config() override { return config_; }
    TWindowSettings& WindowSettings() override { return window_; }
    bool WriteSettings() override { return true; }
    void ApplyVolumes() override {}
    int32_t WindowMode() const override { return 2; }
    void RequestWindowMode(int32_t) override {}
    TOverlayScreen* ConfigScreen() override { return nullptr; }
    TOverlayScreen* SaveScreen() override { return nullptr; }
    bool CapturePicture(LuBaseImage&) override { return false; }
    // The target image is sized 1280 by 720 and created on first use, and reused as it is when
    // already created; false when that fails or painting fails.
    bool DrawPanelPicture(LuDisplayPanel& panel, LuBaseImage& out) override
    {
        if (!out.IsCreated() && !(out.SetSize(1280, 720) && out.Create()))
            return false;
        return panel.PaintAll(out);
    }
    int32_t CursorMode() override { return 0; }
    void SetCursorMode(int32_t) override {}
    void PushCursorMode() override {}
    void PopCursorMode() override {}
    void MovePointer(int32_t, int32_t) override {}
    // 30 frames a second, rounded down: frame 45 gives 1500 ms, frame 1 gives 33.
    uint64_t NowMs() override { return static_cast<uint64_t>(frames_) * 1000 / 30; }
    int64_t FrameNumber() override { return frames_; }
    void RequestGameEnd() override {}
    void RequestKeyboardReset() override {}

    void StepFrame() { ++frames_; }

private:
    LuFileSystem* gameFiles_;
    LuStdPanel root_;
    TGameState state_{};
    TGameState sceneStart_{};
    TSystemData system_{};
    TReadHistory history_;
    TSaveFiles saveFiles_;
    TGameConfig config_;
    TWindowSettings window_;
    int32_t nextAction_ = 0;
    bool done_ = false;
    // Counts StepFrame calls; NowMs and FrameNumber both derive from it alone.
    int64_t frames_ = 0;
};
