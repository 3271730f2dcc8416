// The adventure's view of the keyboard and joypad for one frame: the logical buttons, the
// direction, whether a Control key is held and whether Backspace went down.
#pragma once

#include <cstdint>

class TDInputUnit;

struct TAvgKeys {
    static constexpr int32_t kButtons = 17;
    static constexpr int32_t kUp = 0;
    static constexpr int32_t kRight = 2;
    static constexpr int32_t kDown = 4;
    static constexpr int32_t kLeft = 6;

    bool pressed[kButtons] = {};  // went down this frame
    bool repeat[kButtons] = {};   // first poll down and every auto-repeat
    bool held[kButtons] = {};
    int32_t direction = -1;       // -1 none, 0 up .. 7 clockwise; first poll and repeats only
    bool controlHeld = false;     // either Control key
    bool backspaceHeld = false;

    bool Pressed(int32_t b) const { return b >= 0 && b < kButtons && pressed[b]; }
    bool Repeat(int32_t b) const { return b >= 0 && b < kButtons && repeat[b]; }
    bool Held(int32_t b) const { return b >= 0 && b < kButtons && held[b]; }

    // Reads the input unit; null gives a frame with nothing pressed.
    static TAvgKeys Read(const TDInputUnit* input);
};
