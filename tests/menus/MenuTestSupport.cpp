/*
 * Provides the shared scaffolding for the menu tests: uniquely named temporary folders,
 * solid-colour PNG pictures written into them, and a rig that mounts a game folder and drives a
 * host's root panel with synthetic mouse events. Tests write their pictures into the rig's game
 * folder first, then Mount points the host's game files at that folder. Each mouse helper moves
 * the pointer before pressing and releasing at the same point, so the target is under the pointer
 * when the button goes down.
 */
#include "MenuTestSupport.h"

#include <atomic>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "engine/image/LuPngWrite.h"

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    // The process id plus this shared counter keeps names distinct between TempFolders of one
    // process and between test processes running side by side.
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("lucent-menus-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
    // Clears a leftover folder with the same name, left by an earlier run that had the same
    // process id.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // Gives the owner back full rights before removal, so a test that changed the folder's
    // permissions cannot stop remove_all; the error_code overloads keep the destructor from
    // throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void WritePicture(const fs::path& file, int32_t width, int32_t cellHeight, int32_t cells, uint32_t rgb)
{
    const int32_t height = cellHeight * cells;
    // Four bytes per pixel over all cells; for example 28 wide, 146 per cell and 2 cells gives 28
    // x 292 x 4 = 32704 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Bytes go in blue, green, red, alpha order for the BGRA encoder, so the low byte of rgb
        // is blue.
        pixels[i] = static_cast<uint8_t>(rgb);
        pixels[i + 1] = static_cast<uint8_t>(rgb >> 8);
        pixels[i + 2] = static_cast<uint8_t>(rgb >> 16);
        pixels[i + 3] = 255;
    }
    std::vector<uint8_t> png;
    // On an encoding failure no file is written at all.
    if (!LuEncodePngBgra(pixels.data(), width, height, width * 4, png))
        return;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// host is built from saves.Str(), which works only because game and saves are declared before host
// and so are constructed first.
MenuRig::MenuRig() : host(saves.Str())
{
    input.Init(std::make_unique<FakeInputBackend>(devices));
}

MenuRig::~MenuRig() = default;

void MenuRig::Picture(const std::string& name, int32_t width, int32_t cellHeight, int32_t cells, uint32_t rgb)
{
    WritePicture(game.Path() / name, width, cellHeight, cells, rgb);
}

void MenuRig::Mount()
{
    files.MountFolder(LuStrW::FromUtf8(game.Str()));
    host.gameFiles = &files;
}

void MenuRig::MoveTo(int32_t x, int32_t y) { host.root.MouseMove(0, x, y); }

void MenuRig::Click(int32_t x, int32_t y)
{
    host.root.MouseMove(0, x, y);
    // Button 0 is the one that Click uses; RightClick sends button 1.
    host.root.MouseDown(0, 0, x, y);
    host.root.MouseUp(0, 0, x, y);
}

void MenuRig::RightClick(int32_t x, int32_t y)
{
    host.root.MouseMove(0, x, y);
    host.root.MouseDown(1, 0, x, y);
    host.root.MouseUp(1, 0, x, y);
}

void MenuRig::Centre(LuDisplayPanel& panel, int32_t& x, int32_t& y)
{
    x = panel.Width() / 2;
    y = panel.Height() / 2;
    // The centre is taken in panel coordinates and then converted; a 104 x 36 button gives local
    // (52, 18) before conversion.
    panel.LocalToScreen(x, y);
}

void MenuRig::ClickPanel(LuDisplayPanel& panel)
{
    int32_t x, y;
    Centre(panel, x, y);
    Click(x, y);
}

void MenuRig::MoveOnto(LuDisplayPanel& panel)
{
    int32_t x, y;
    Centre(panel, x, y);
    MoveTo(x, y);
}
