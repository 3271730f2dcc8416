/*
 * Moves and sets the story clock held in TGameState: the month, day, hour, minute, milliseconds
 * and the time of day derived from the hour. Every Add call first refuses to move a clock already
 * past the limit, then moves it and pulls it back to the limit when it went beyond. Milliseconds
 * carry into minutes and minutes into days, and days step through the fixed 365-day year one at a
 * time. Comparisons with the limit go through Key, which puts November and December before
 * January.
 */
#include "script/ScriptCalendar.h"

namespace {

constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Per-month offsets used only by WeekDay.
constexpr int kWeekOffset[12] = {61, 92, 130, 161, 191, 222, 252, 283, 314, 334, 0, 30};
constexpr int kDaysInYear = 365;

// Rounds toward minus infinity: FloorDiv(-5, 1440) is -((5 + 1439) / 1440) = -1, whereas plain
// division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int64_t Key(int month, int day, int hour, int minute)
{
    // Months 1..10 become 13..22, so December (12) comes before January (13). A day takes one of
    // 32 slots, which leaves room for day 31.
    const int storyMonth = month <= 10 ? month + 12 : month;
    return ((static_cast<int64_t>(storyMonth) * 32 + day) * 24 + hour) * 60 + minute;
}

void ClampDay(TGameState& s)
{
    if (s.month >= 1 && s.month <= 12 && s.day > kDays[s.month - 1])
        s.day = static_cast<uint8_t>(kDays[s.month - 1]);
}

void SetHour(TGameState& s, int hour)
{
    s.hour = static_cast<uint8_t>(hour);
    s.timeOfDay = TimeOfDay(hour);
}

// One step forward or back; the year wraps December <-> January.
void StepDay(TGameState& s, int direction)
{
    // Moving forward from the month's last day starts the next month; 12 % 12 + 1 turns December
    // into January.
    if (direction > 0) {
        if (s.day >= DaysInMonth(s.month)) {
            s.day = 1;
            s.month = static_cast<uint8_t>(s.month % 12 + 1);
        } else {
            ++s.day;
        }
    } else if (s.day <= 1) {
        s.month = static_cast<uint8_t>(s.month == 1 ? 12 : s.month - 1);
        s.day = static_cast<uint8_t>(DaysInMonth(s.month));
    } else {
        --s.day;
    }
}

// The calendar has exactly 365 days, so only the remainder of a long move matters.
void MoveDays(TGameState& s, int64_t days)
{
    // The remainder keeps the sign of days: -400 gives -35, which is 35 single steps back.
    int64_t n = days % kDaysInYear;
    const int direction = n >= 0 ? 1 : -1;
    for (; n != 0; n -= direction)
        StepDay(s, direction);
}

void StopAtLimit(TGameState& s)
{
    // A clock that went past the limit is put exactly on it, with milliseconds cleared.
    if (!PastLimit(s))
        return;
    s.month = s.limitMonth;
    s.day = s.limitDay;
    s.minute = s.limitMinute;
    SetHour(s, s.limitHour);
    s.millis = 0;
}

void MoveMinutes(TGameState& s, int64_t minutes)
{
    // Example: 23:50 + 20 minutes gives a total of 1430 + 20 = 1450, which is one day and 10
    // minutes, so 00:10 the next day. 00:05 - 10 gives -5, which is day -1 and 1435 minutes, so
    // 23:55 the day before.
    const int64_t total = static_cast<int64_t>(s.hour) * 60 + s.minute + minutes;
    const int64_t days = FloorDiv(total, 1440);
    const int64_t inDay = total - days * 1440;
    SetHour(s, static_cast<int>(inDay / 60));
    s.minute = static_cast<uint8_t>(inDay % 60);
    MoveDays(s, days);
}

} // namespace

int DaysInMonth(int month) { return month >= 1 && month <= 12 ? kDays[month - 1] : 31; }

int32_t TimeOfDay(int hour)
{
    if (hour >= 10 && hour <= 16)
        return 0;
    if (hour >= 17 && hour <= 18)
        return 1;
    if (hour >= 6 && hour <= 9)
        return 3;
    return 2;
}

void SetDateValue(TGameState& s, int32_t mmdd)
{
    // 1231 splits into month 12 and day 31. The day is checked against the month just set.
    const int32_t month = mmdd / 100, day = mmdd % 100;
    if (month >= 1 && month <= 12)
        s.month = static_cast<uint8_t>(month);
    if (day >= 1 && day <= DaysInMonth(s.month))
        s.day = static_cast<uint8_t>(day);
    // When only the month was valid, the old day may not fit it: day 31 with 0230 gives month 2,
    // keeps day 31 because 30 is refused, and is then clamped to 28.
    ClampDay(s);
}

void SetTimeValue(TGameState& s, int32_t hhmm)
{
    const int32_t hour = hhmm / 100, minute = hhmm % 100;
    if (hour >= 0 && hour <= 23)
        SetHour(s, hour);
    // Milliseconds are cleared even when both hour and minute are refused.
    s.millis = 0;
    if (minute >= 0 && minute <= 59)
        s.minute = static_cast<uint8_t>(minute);
}

void SetLimit(TGameState& s, int32_t mmdd, int32_t hhmm)
{
    const int32_t month = mmdd / 100, day = mmdd % 100, hour = hhmm / 100, minute = hhmm % 100;
    if (month >= 1 && month <= 12)
        s.limitMonth = static_cast<uint8_t>(month);
    if (day >= 1 && day <= DaysInMonth(s.limitMonth))
        s.limitDay = static_cast<uint8_t>(day);
    if (hour >= 0 && hour <= 23)
        s.limitHour = static_cast<uint8_t>(hour);
    if (minute >= 0 && minute <= 59)
        s.limitMinute = static_cast<uint8_t>(minute);
    // A limit month of 0 means no limit. Otherwise a day left at 0, or one too large for a newly
    // set month, becomes that month's last day.
    if (s.limitMonth != 0 && (s.limitDay < 1 || s.limitDay > DaysInMonth(s.limitMonth)))
        s.limitDay = static_cast<uint8_t>(DaysInMonth(s.limitMonth));
}

int32_t WeekDay(const TGameState& s)
{
    const int offset = s.month >= 1 && s.month <= 12 ? kWeekOffset[s.month - 1] : 0;
    // The result is always 0..6.
    return (offset + s.day + 1) % 7;
}

bool PastLimit(const TGameState& s)
{
    return s.limitMonth != 0 &&
           Key(s.month, s.day, s.hour, s.minute) > Key(s.limitMonth, s.limitDay, s.limitHour, s.limitMinute);
}

void AddDays(TGameState& s, int32_t days)
{
    // A clock already past the limit stays where it is.
    if (PastLimit(s))
        return;
    MoveDays(s, days);
    StopAtLimit(s);
}

void AddMinutes(TGameState& s, int64_t minutes)
{
    if (PastLimit(s))
        return;
    MoveMinutes(s, minutes);
    StopAtLimit(s);
}

void AddMilliseconds(TGameState& s, int64_t ms)
{
    if (PastLimit(s))
        return;
    // Example: millis 59000 + 2000 gives 61000, which is one minute carried and 1000 ms kept.
    const int64_t total = static_cast<int64_t>(s.millis) + ms;
    const int64_t minutes = FloorDiv(total, 60000);
    s.millis = static_cast<int32_t>(total - minutes * 60000);
    MoveMinutes(s, minutes);
    StopAtLimit(s);
}
