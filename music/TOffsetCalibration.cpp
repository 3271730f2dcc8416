/*
 * Matches each tap to its nearest click, keeps lags within half an interval and proposes the
 * negated median lag.
 */
#include "music/TOffsetCalibration.h"

#include <algorithm>
#include <cstdlib>

TOffsetCalibration::TOffsetCalibration(int32_t firstMs, int32_t intervalMs, int32_t count)
    : firstMs_(firstMs), intervalMs_(std::max(intervalMs, 1)), count_(std::max(count, 0))
{
}

void TOffsetCalibration::Tap(int32_t ms)
{
    if (count_ == 0)
        return;
    // First 1000, interval 500, tap at 1260: (260 + 250) / 500 = 1, click 1500, lag -240, kept
    // since 480 <= 500.
    const int64_t nearest = std::clamp<int64_t>((int64_t{ms} - firstMs_ + intervalMs_ / 2) / intervalMs_, 0, count_ - 1);
    const int64_t lag = int64_t{ms} - ClickMs(static_cast<int32_t>(nearest));
    if (std::llabs(lag) * 2 <= intervalMs_)
        lags_.push_back(static_cast<int32_t>(lag));
}

int32_t TOffsetCalibration::ProposedOffsetMs() const
{
    if (lags_.size() < 3)
        return 0;
    std::vector<int32_t> sorted = lags_;
    std::sort(sorted.begin(), sorted.end());
    const size_t mid = sorted.size() / 2;
    // Even counts average the middle two.
    const int32_t median = sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    return std::clamp(-median, -500, 500);
}
