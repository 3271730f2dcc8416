// The frame-rate meter.
#include "app/FpsMeter.h"

#include <algorithm>

void TFpsMeter::Clear()
{
    *this = TFpsMeter();
}

void TFpsMeter::Count(uint32_t nowMs)
{
    const uint32_t start = start_[current_];
    // Unsigned differences keep working when the millisecond clock wraps.
    const uint32_t since = nowMs - start;
    if (!started_ || since >= 4 * kWindowMs) {
        // Nothing was drawn for a second or more (or the clock went back): start afresh.
        Clear();
        start_[0] = nowMs;
        frames_[0] = 1;
        started_ = true;
        return;
    }
    if (since < kWindowMs) {
        ++frames_[current_];
        return;
    }
    current_ = (current_ + 1) % kWindows;
    start_[current_] = start + kWindowMs;
    frames_[current_] = 1;
    int32_t sum = 0;
    for (int i = 0; i < kWindows; ++i)
        if (i != current_)
            sum += frames_[i];
    displayed_ = std::min(sum, kMaxShown);
}
