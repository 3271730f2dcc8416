// Music game: proposing the audio offset from taps to a click track. The player taps a key on
// every click; a tap that lands L ms after its click means the sound reaches the player L ms after
// the clock says, so the proposal is -L: the median over the taps, which shrugs off a stray one.
#pragma once

#include <cstdint>
#include <vector>

class TOffsetCalibration {
public:
    // Clicks every intervalMs from firstMs on, count of them.
    TOffsetCalibration(int32_t firstMs, int32_t intervalMs, int32_t count);

    // The moment of the click to play at index i.
    int32_t ClickMs(int32_t i) const { return firstMs_ + intervalMs_ * i; }
    int32_t ClickCount() const { return count_; }

    // A tap at this moment of the same clock; taps farther than half an interval from every
    // click are ignored.
    void Tap(int32_t ms);
    int32_t TapCount() const { return static_cast<int32_t>(lags_.size()); }
    // How late each counted tap was after its click (ms, negative: early), in tap order.
    const std::vector<int32_t>& Lags() const { return lags_; }

    // The offset to add to the song clock, -500..500 ms; 0 before three taps.
    int32_t ProposedOffsetMs() const;

private:
    int32_t firstMs_, intervalMs_, count_;
    std::vector<int32_t> lags_;
};
