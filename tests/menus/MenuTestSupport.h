// Helpers for the menu tests: a game folder of plain pictures, simulated keys and mouse clicks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/LuFileSystem.h"
#include "engine/ui/LuDisplayPanel.h"
#include "platform/TDInputUnit.h"
#include "tests/platform/FakeInputBackend.h"
#include "tests/support/TestUnitHost.h"

// A fresh folder under the temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Writes a PNG of cells stacked vertically, each cell a solid colour (alpha 255).
void WritePicture(const std::filesystem::path& file, int32_t width, int32_t cellHeight, int32_t cells,
                  uint32_t rgb = 0x808080);

// A host with a game folder mounted as its game files, a save folder, and an input unit fed by
// fake devices.
class MenuRig {
public:
    MenuRig();
    ~MenuRig();

    // Adds a picture to the game folder (call before the menu's Initialize).
    void Picture(const std::string& name, int32_t width, int32_t cellHeight, int32_t cells = 1,
                 uint32_t rgb = 0x808080);
    // Mounts the game folder as the host's game files.
    void Mount();

    // One frame step of keys: the key goes down for this poll, the unit's key callback runs, and
    // the key comes back up on a second (empty) poll.
    template <class Unit>
    void Press(Unit& unit, int32_t virtualKey)
    {
        devices.PressSystem(virtualKey);
        input.Poll(1);
        unit.Keys(1, &input);
        devices.PressSystem(virtualKey, false);
        input.Poll(1);
        unit.Keys(1, &input);
    }

    // The same for a screen that reads the host's input in its frame step (the save and
    // configuration screens): the host's input is the rig's while it runs.
    template <class Screen>
    void PressInFrame(Screen& screen, int32_t virtualKey)
    {
        host.input = &input;
        devices.PressSystem(virtualKey);
        input.Poll(1);
        screen.Frame(1);
        devices.PressSystem(virtualKey, false);
        input.Poll(1);
        screen.Frame(1);
    }

    // Mouse input on the root panel at screen coordinates.
    void MoveTo(int32_t x, int32_t y);
    void Click(int32_t x, int32_t y);
    void RightClick(int32_t x, int32_t y);
    // Clicks the middle of the panel.
    void ClickPanel(LuDisplayPanel& panel);
    void MoveOnto(LuDisplayPanel& panel);
    static void Centre(LuDisplayPanel& panel, int32_t& x, int32_t& y);

    TempFolder game;
    TempFolder saves;
    TestUnitHost host;
    LuFileSystem files;
    FakeDevices devices;
    TDInputUnit input;
};
