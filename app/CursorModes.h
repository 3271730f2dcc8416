// The game cursor's mode and its stack of saved modes.
#pragma once

#include <cstdint>

// Mode -2: no cursor and no mouse input; -1: no cursor drawn; 0..7: the cursor cell drawn.
// Push and pop come in pairs; the depth keeps counting beyond the 16 saved places so pairs
// stay matched, but only the first 16 levels save and restore a mode.
class TCursorModes {
public:
    static constexpr int kStackSize = 16;

    int32_t Mode() const { return mode_; }
    int32_t Depth() const { return depth_; }
    // Modes outside -2..7 are ignored.
    void Set(int32_t mode);
    void Push();
    void Pop();

private:
    int32_t mode_ = 0;
    int32_t depth_ = 0;
    int32_t saved_[kStackSize] = {};
};
