// Music game: the score rules.
#pragma once

#include <algorithm>
#include <cstdint>

constexpr int32_t kMusicMaxScore = 999999999;

// The score after adding points; it never passes 999,999,999.
constexpr int32_t AddScoreCapped(int32_t score, int32_t points)
{
    return static_cast<int32_t>(std::min<int64_t>(int64_t{score} + points, kMusicMaxScore));
}

// Points of a best strike with the streak already counted (1-10), by the gauge before it rises.
constexpr int32_t BestStrikePoints(int32_t streak, int32_t gauge)
{
    return 20 * streak + (gauge == 59 ? 111 : 15);
}
