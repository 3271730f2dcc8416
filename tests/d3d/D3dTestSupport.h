// Shared pieces of the graphics tests: the platform brought up once, a window with a device,
// a frame grabber and a scriptable picture source.
#pragma once

#include "app/DisplayState.h"
#include "app/Presenter.h"
#include "os/Gfx.h"
#include "os/OsWindow.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace d3dtest {

// True when the test process shows a real window (it was started again under a virtual X
// server); otherwise everything runs on the headless drivers.
bool RealDisplay();

// A window created hidden in windowed mode.
struct TestWindow {
    os::AppWindow window;
    bool ok = false;
    TestWindow() { ok = window.Create("lucent test", os::kScreenWindowed, 720); }
};

// The newest frame a device showed (its logical screen).
struct Grabbed {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
    int frames = 0;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};
void Grab(os::GfxDevice& device, Grabbed& out);

// A picture source whose answers the test sets.
struct FakeSource : TPresentSource {
    int32_t state = kStateMenu;
    int32_t cursor = -1;
    os::PointerState pointer;
    std::function<void(LuBaseImage&)> whole;
    std::function<void(LuBaseImage&, LuRectSet&)> changes;

    int32_t DisplayState() override { return state; }
    int32_t CursorMode() override { return cursor; }
    os::PointerState Pointer() override { return pointer; }
    void DrawPanels(LuBaseImage& image) override
    {
        if (whole)
            whole(image);
    }
    void DrawPanelChanges(LuBaseImage& image, LuRectSet& changed) override
    {
        if (changes)
            changes(image, changed);
    }
};

// A picture that differs at every pixel: a cheap hash of the position, opaque.
uint32_t PatternPixel(int x, int y, uint32_t seed);
// Writes a PNG file of w x h pixels given as 0xAARRGGBB.
bool WritePng(const std::string& path, const std::vector<uint32_t>& argb, int w, int h);
// Reads a PNG file as 0xAARRGGBB pixels.
bool ReadPng(const std::string& path, std::vector<uint32_t>& argb, int& w, int& h);
// A fresh empty folder under the system's temporary folder.
std::string TempDir(const std::string& name);

}  // namespace d3dtest

namespace d3dtest {
// Writes a 24-bit BMP file of w x h pixels given as 0xRRGGBB.
bool WriteBmp(const std::string& path, const std::vector<uint32_t>& rgb, int w, int h);
}  // namespace d3dtest
