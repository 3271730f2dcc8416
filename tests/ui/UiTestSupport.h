// Shared helpers of the panel tests: an event recorder and small pictures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/ui/LuStdPanel.h"

// Records "name:event" lines for the events a panel receives.
class EventLog {
public:
    // Binds listeners for the mouse, key and lifecycle events of interest.
    void Watch(LuDisplayPanel& panel, const std::string& name);
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines_);
        return out;
    }
    std::vector<std::string> lines_;

private:
    struct Watcher {
        EventLog* log;
        std::string name;
        void Record(const char* what) { log->lines_.push_back(name + ":" + what); }
        void OnClick(LuMouseClickEvent*, bool*) { Record("click"); }
        void OnDown(LuMouseDownEvent* e, bool*) { Record(e->button == 0 ? "down" : "down1"); }
        void OnUp(LuMouseUpEvent* e, bool*) { Record(e->button == 0 ? "up" : "up1"); }
        void OnMove(LuMouseMoveEvent*, bool*) { Record("move"); }
        void OnEnter(LuMouseEnterEvent*, bool*) { Record("enter"); }
        void OnLeave(LuMouseLeaveEvent*, bool*) { Record("leave"); }
        void OnKey(LuKeyDownEvent*, bool*) { Record("key"); }
        void OnWheel(LuMouseWheelEvent*, bool*) { Record("wheel"); }
    };
    std::vector<std::unique_ptr<Watcher>> watchers_;
};

// A created picture of the format filled with one colour per cell (cells stacked vertically).
std::unique_ptr<LuImage> MakeCells(int32_t width, int32_t cellHeight, const std::vector<uint32_t>& colours,
                                   int32_t format = kLuFormatX888);
// The colour (0xRRGGBB) of a pixel.
uint32_t PixelRgb(LuBaseImage& image, int32_t x, int32_t y);
// A screen-sized (or given size) created picture of format 6, black.
std::unique_ptr<LuImage> MakeScreen(int32_t width = 1280, int32_t height = 720);
// Counts the pixels that differ between two pictures of the same size.
int64_t CountDifferences(LuBaseImage& a, LuBaseImage& b);
