// A unit host for tests: owns a root panel, the play-through and player data, the settings and a
// save folder; devices, fonts and file systems are null unless a test sets them. Time and frames
// advance only when the test says so.
#pragma once

#include "engine/image/LuImage.h"
#include "engine/ui/LuStdPanel.h"
#include "game/host/Settings.h"
#include "game/host/TUnitHost.h"
#include "save/TGameState.h"
#include "save/TReadHistory.h"
#include "save/TSaveFiles.h"
#include "save/TSystemData.h"

#include <memory>
#include <string>
#include <vector>

class TestUnitHost : public TUnitHost {
public:
    // Places the root panel at the origin as an active, visible 1280x720 screen. Resets both game
    // states and the system data so every host starts from the same values. The save folder may be
    // empty.
    explicit TestUnitHost(std::string saveFolder = {}) : saveFiles(std::move(saveFolder))
    {
        root.SetPosition(0, 0);
        root.SetSize(1280, 720);
        root.Activate();
        root.Show();
        ResetGameState(state);
        ResetGameState(sceneStart);
        ResetSystemData(system);
    }

    // Records every action in order in endedWith, while nextAction keeps only the latest.
    void EndUnit(int32_t action) override
    {
        nextAction = action;
        unitDone = true;
        endedWith.push_back(action);
    }
    int32_t NextAction() const override { return nextAction; }

    LuStdPanel* RootPanel() override { return &root; }
    GameAudio* Audio() override { return audio; }
    TDInputUnit* Input() override { return input; }
    LuFont* SmallFont() override { return smallFont; }
    LuFont* LargeFont() override { return largeFont; }
    LuFileSystem* GameFiles() override { return gameFiles; }
    LuFileSystem* ScriptFiles() override { return scriptFiles; }
    LuFileSystem* BgmFiles() override { return bgmFiles; }

    TGameState& GameState() override { return state; }
    TGameState& SceneStartState() override { return sceneStart; }
    TSystemData& SystemData() override { return system; }
    TReadHistory& ReadHistory() override { return history; }
    const TSaveFiles& SaveFiles() override { return saveFiles; }
    // With no save folder the call is only counted and reports success; otherwise it writes the
    // system data and read history through saveFiles.
    bool WriteSystemSave() override
    {
        ++systemSaves;
        return saveFiles.Folder().empty() ? true : saveFiles.SaveSystem(system, history);
    }

    TGameConfig& Config() override { return config; }
    TWindowSettings& WindowSettings() override { return windowSettings; }
    // Only counts the call; nothing is stored.
    bool WriteSettings() override
    {
        ++settingsWrites;
        return true;
    }
    void ApplyVolumes() override { ++volumeApplies; }
    int32_t WindowMode() const override { return windowMode; }
    void RequestWindowMode(int32_t mode) override { windowMode = mode; }

    TOverlayScreen* ConfigScreen() override { return configScreen; }
    TOverlayScreen* SaveScreen() override { return saveScreen; }

    // Both pictures fail unless the target image is, or can be made, 1280x720.
    bool CapturePicture(LuBaseImage& out) override { return Prepare(out) && root.PaintAll(out); }
    bool DrawPanelPicture(LuDisplayPanel& panel, LuBaseImage& out) override
    {
        return Prepare(out) && panel.PaintAll(out);
    }
    // An image already created at another size is refused rather than resized; an image not yet
    // created is sized first and then created.
    static bool Prepare(LuBaseImage& out)
    {
        if (out.IsCreated())
            return out.Width() == 1280 && out.Height() == 720;
        return out.SetSize(1280, 720) && out.Create();
    }
    int32_t CursorMode() override { return cursorMode; }
    void SetCursorMode(int32_t mode) override { cursorMode = mode; }
    void PushCursorMode() override { cursorStack.push_back(cursorMode); }
    // Popping an empty stack leaves the mode unchanged.
    void PopCursorMode() override
    {
        if (!cursorStack.empty()) {
            cursorMode = cursorStack.back();
            cursorStack.pop_back();
        }
    }
    void MovePointer(int32_t x, int32_t y) override
    {
        pointerX = x;
        pointerY = y;
    }

    // Time and frame stand still until StepFrame moves them.
    uint64_t NowMs() override { return nowMs; }
    int64_t FrameNumber() override { return frame; }
    void RequestGameEnd() override { gameEndRequested = true; }
    void RequestKeyboardReset() override { ++keyboardResets; }

    // Advances simulated time by one frame step (1000/30 ms, kept exact over many steps).
    void StepFrame()
    {
        ++frame;
        nowMs = static_cast<uint64_t>(frame) * 1000 / 30;
    }

    // Tests set the null pointers below when they need a device, font, file system or screen.
    LuStdPanel root;
    GameAudio* audio = nullptr;
    TDInputUnit* input = nullptr;
    LuFont* smallFont = nullptr;
    LuFont* largeFont = nullptr;
    LuFileSystem* gameFiles = nullptr;
    LuFileSystem* scriptFiles = nullptr;
    LuFileSystem* bgmFiles = nullptr;
    TOverlayScreen* configScreen = nullptr;
    TOverlayScreen* saveScreen = nullptr;
    TGameState state{};
    TGameState sceneStart{};
    TSystemData system{};
    TReadHistory history;
    TSaveFiles saveFiles;
    TGameConfig config;
    TWindowSettings windowSettings;
    int32_t windowMode = 2;
    int32_t nextAction = 0;
    bool unitDone = false;
    std::vector<int32_t> endedWith;
    int32_t cursorMode = 0;
    std::vector<int32_t> cursorStack;
    int32_t pointerX = 0, pointerY = 0;
    uint64_t nowMs = 0;
    int64_t frame = 0;
    bool gameEndRequested = false;
    // Counters that tests read to check how often each host call was made.
    int systemSaves = 0, settingsWrites = 0, volumeApplies = 0, keyboardResets = 0;
};
