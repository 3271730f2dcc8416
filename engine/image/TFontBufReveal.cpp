/*
 * Reveals characters over frames by accumulating frames x 100 in counter_ and dividing by speed to
 * get the number shown, clamped to end. Strips come from prefix sums of the widths in EdgeOf.
 * Start must set the range before Step or Finish.
 */
#include "engine/image/TFontBufReveal.h"

#include <algorithm>

void TFontBufReveal::Start(std::vector<int32_t> widths, int32_t start, int32_t end, int32_t speed) {
    widths_ = std::move(widths);
    start_ = std::max(0, start);
    end_ = std::max(start_, end);
    shown_ = start_;
    speed_ = speed;
    counter_ = 0;
}

int32_t TFontBufReveal::EdgeOf(int32_t index) const {
    int32_t x = 0;
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, index)), widths_.size());
    for (std::size_t i = 0; i < n; ++i) x += widths_[i];
    return x;
}

TFontBufReveal::Strip TFontBufReveal::Step(int32_t frames) {
    if (speed_ <= 0) return Finish();
    // The counter stops growing once everything shows, so it cannot overflow.
    if (!Done()) counter_ += static_cast<int64_t>(std::max(0, frames)) * 100;
    // With speed 300 and 7 frames in total, the counter is 700 and 2 characters show.
    const int64_t chars = counter_ / speed_;
    shown_ = static_cast<int32_t>(std::min<int64_t>(end_, start_ + chars));
    return Current();
}

TFontBufReveal::Strip TFontBufReveal::Finish() {
    shown_ = end_;
    return Current();
}
