// The story calendar and clock kept in the game state: dates, times, the scene's time limit.
#pragma once

#include "save/TGameState.h"

#include <cstdint>

int DaysInMonth(int month);
// 0 day (10-16 h), 1 evening (17-18 h), 2 night (19-5 h), 3 morning (6-9 h).
int32_t TimeOfDay(int hour);

// MMDD: the month when 1..12, then the day when valid for that month. A day the new month does not have
// is pulled back to the month's last day.
void SetDateValue(TGameState& s, int32_t mmdd);
// HHMM: the hour when 0..23 (with the time of day), the minute when 0..59; milliseconds 0.
void SetTimeValue(TGameState& s, int32_t hhmm);
void SetLimit(TGameState& s, int32_t mmdd, int32_t hhmm);
int32_t WeekDay(const TGameState& s);

// True when a limit is set and the clock lies strictly after it (the story year runs November to
// October; milliseconds are not compared).
bool PastLimit(const TGameState& s);
// The clock moves; nothing happens when it is already past the limit, and it stops at the limit.
void AddDays(TGameState& s, int32_t days);
void AddMinutes(TGameState& s, int64_t minutes);
void AddMilliseconds(TGameState& s, int64_t ms);
