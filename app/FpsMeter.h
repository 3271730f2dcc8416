// The frame-rate meter: frames counted in five windows of a quarter second each.
#pragma once

#include <cstdint>

// Count is called once per rendered frame with a millisecond clock. The displayed rate is
// the sum of the four windows before the one just started, so it covers the last second.
class TFpsMeter {
public:
    static constexpr int kWindows = 5;
    static constexpr uint32_t kWindowMs = 250;
    static constexpr int32_t kMaxShown = 999;

    void Clear();
    void Count(uint32_t nowMs);
    int32_t Displayed() const { return displayed_; }
    int32_t Current() const { return current_; }

private:
    uint32_t start_[kWindows] = {};
    int32_t frames_[kWindows] = {};
    int32_t current_ = 0;
    int32_t displayed_ = 0;
    bool started_ = false;
};
