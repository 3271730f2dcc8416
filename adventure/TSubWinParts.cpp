// The sub-windows' backlog, date and time, choices, system menu, place name, lamps and rain gauge.
#include "adventure/TSubWinUnit.h"

#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/ui/LuPanelLoad.h"
#include "os/OsDebug.h"

#include <algorithm>
#include <cstdio>

namespace {

// This is the number of frames an opening or closing of the backlog and of the choices window
// takes.
constexpr int32_t kSteps = 5;
// This is the row pitch of the choice list; RowAt treats only the first 32 pixels of each row as
// the row.
constexpr int32_t kChoicePitch = 40;
// February has 28 days, so StepClock knows no leap year.
constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Days from 1 November to the first of each month, January first.
constexpr int32_t kWeekOffset[12] = {61, 92, 120, 151, 181, 212, 242, 273, 304, 334, 0, 30};

// Makes times comparable across the year's turn: months before November count 12 higher, so 31
// December 23:59 gives 12312359 and 1 January 0:00 gives 13010000, the larger.
int64_t ClockKey(int32_t month, int32_t day, int32_t hour, int32_t minute)
{
    const int32_t m = month < 11 ? month + 12 : month;
    return ((static_cast<int64_t>(m) * 100 + day) * 100 + hour) * 100 + minute;
}

// A null panel is ignored.
void SetShown(LuDisplayPanel* panel, bool on)
{
    if (panel == nullptr)
        return;
    if (on)
        panel->Show();
    else
        panel->Hide();
}

} // namespace

// ---- backlog ----

bool TSubWinUnit::LogShown() const { return P("LogWin")->IsVisible(); }

void TSubWinUnit::SetLogTop(int32_t line)
{
    log_.SetTop(line);
    PlaceLogBar();
}

void TSubWinUnit::PlaceLogBar()
{
    const int32_t highest = log_.MaxTop();
    // The bar, thumb and arrows appear only when there are more than 16 lines to scroll.
    const bool bar = highest > 0;
    for (const char* name : {"LogBar", "LogPos", "LogUp", "LogDown"})
        SetShown(P(name), bar);
    if (!bar)
        return;
    LuDisplayPanel* track = P("LogBar");
    LuDisplayPanel* thumb = P("LogPos");
    const int32_t room = std::max(0, track->Height() - thumb->Height());
    // The thumb's y is top * room / MaxTop, computed in 64 bits; for example room 360, MaxTop 30
    // and top 15 give 180.
    thumb->SetPosition(thumb->X(), static_cast<int32_t>(static_cast<int64_t>(log_.Top()) * room / highest));
}

void TSubWinUnit::ShowLog(bool instant)
{
    P("LogWin")->Show();
    PlaceLogBar();
    // When instant, the text shows at once; otherwise it stays hidden until UpdateLog has counted
    // kSteps frames down.
    logState_ = instant ? kIdle : kOpening;
    logCounter_ = instant ? 0 : kSteps;
    SetShown(P("LogText"), instant);
    P("LogWin")->InvalidateAll();
}

void TSubWinUnit::HideLog(bool instant)
{
    P("LogText")->Hide();
    logDragging_ = false;
    // The text hides at once; a slow close starts only while the window is visible, otherwise the
    // state is left unchanged.
    if (instant) {
        P("LogWin")->Hide();
        logState_ = kIdle;
    } else if (P("LogWin")->IsVisible()) {
        logState_ = kClosing;
        logCounter_ = kSteps;
    }
    P("LogWin")->InvalidateAll();
}

void TSubWinUnit::UpdateLog(int32_t frames, bool cut)
{
    if (frames <= 0 || (logState_ != kOpening && logState_ != kClosing))
        return;
    // A cut ends the opening or closing at once, and the window is repainted on every step.
    logCounter_ = cut ? 0 : std::max(0, logCounter_ - frames);
    P("LogWin")->InvalidateAll();
    if (logCounter_ > 0)
        return;
    if (logState_ == kOpening)
        P("LogText")->Show();
    else
        P("LogWin")->Hide();
    logState_ = kIdle;
}

void TSubWinUnit::LogBarMouseDown(LuMouseDownEvent* e, bool*)
{
    // Button 1 asks the owner to close the log.
    if (e->button == 1) {
        Send(logCallback_, subwin_event::kCloseLog);
        return;
    }
    if (e->button != 0)
        return;
    logDragging_ = true;
    const int32_t room = std::max(1, P("LogBar")->Height() - P("LogPos")->Height());
    // Button 0 picks the top from the click's share of the track, e.g. y 180 of room 360 with
    // MaxTop 30 gives 15; room is at least 1, so there is no division by zero.
    SetLogTop(static_cast<int32_t>(static_cast<int64_t>(log_.MaxTop()) * e->y / room));
}

void TSubWinUnit::LogBarMouseMove(LuMouseMoveEvent* e, bool*)
{
    // Dragging follows the pointer only while bit 0 of the buttons is held; a y above the track
    // counts as 0, and SetTop clamps the other end.
    if ((e->buttons & 1) == 0) {
        logDragging_ = false;
        return;
    }
    const int32_t room = std::max(1, P("LogBar")->Height() - P("LogPos")->Height());
    SetLogTop(static_cast<int32_t>(static_cast<int64_t>(log_.MaxTop()) * std::max(0, e->y) / room));
}

// SetTop clamps, so the arrows stop at the first and the last top.
void TSubWinUnit::LogUpClick(LuEvent*, bool*) { SetLogTop(log_.Top() - 1); }
void TSubWinUnit::LogDownClick(LuEvent*, bool*) { SetLogTop(log_.Top() + 1); }

// ---- date and time ----

void TSubWinUnit::SetClockTarget(int32_t month, int32_t day, int32_t hour, int32_t minute)
{
    // Only the ranges are clamped; a day is not checked against the length of its month.
    tMonth_ = std::clamp(month, 1, 12);
    tDay_ = std::clamp(day, 1, 31);
    tHour_ = std::clamp(hour, 0, 23);
    tMinute_ = std::clamp(minute, 0, 59);
}

void TSubWinUnit::CompleteClock()
{
    // Jumps the shown time to the target and drops the partial minute.
    month_ = tMonth_, day_ = tDay_, hour_ = tHour_, minute_ = tMinute_, ticks_ = 0;
    ShowDigits();
}

void TSubWinUnit::StepClock(int32_t frames)
{
    if (month_ == tMonth_ && day_ == tDay_ && hour_ == tHour_ && minute_ == tMinute_)
        return;
    // One shown minute passes per 1800 frames, carrying into hours, days and months, with December
    // wrapping to January; e.g. ticks 1700 plus 200 frames advance one minute and leave 100.
    ticks_ += frames;
    while (ticks_ >= 1800) {
        ticks_ -= 1800;
        if (++minute_ < 60)
            continue;
        minute_ = 0;
        if (++hour_ < 24)
            continue;
        hour_ = 0;
        if (++day_ <= kMonthDays[(month_ - 1) % 12])
            continue;
        day_ = 1;
        month_ = month_ % 12 + 1;
    }
    // Once the shown time reaches the target in ClockKey order it snaps to it, so a target earlier
    // in that order than the shown time is taken at once.
    if (ClockKey(month_, day_, hour_, minute_) >= ClockKey(tMonth_, tDay_, tHour_, tMinute_))
        CompleteClock();
}

int32_t TSubWinUnit::DigitFrame(const char* name) const
{
    const LuStdPanel* panel = P(name);
    return panel == nullptr ? -1 : panel->BlockIndex();
}

void TSubWinUnit::ShowDigits()
{
    // The weekday index is (kWeekOffset[month - 1] + day + 1) % 7; for example, 1 November gives
    // 2, and 1 January gives 63 % 7 = 0.
    const std::pair<const char*, int32_t> digits[] = {
        {"Month1", month_ / 10}, {"Month2", month_ % 10}, {"Day1", day_ / 10},    {"Day2", day_ % 10},
        {"Hour1", hour_ / 10},   {"Hour2", hour_ % 10},   {"Min1", minute_ / 10}, {"Min2", minute_ % 10},
        {"Week", (kWeekOffset[(month_ + 11) % 12] + day_ + 1) % 7}};
    for (auto [name, value] : digits) {
        LuStdPanel* panel = P(name);
        // Digit panels get at least 10 frames and the weekday at least 7, so every index has a
        // frame; a frame is set only when it changes.
        if (panel->NumBlock() < 10 && std::string(name) != "Week")
            panel->SetNumBlock(10);
        if (std::string(name) == "Week" && panel->NumBlock() < 7)
            panel->SetNumBlock(7);
        if (panel->BlockIndex() != value)
            panel->SetBlockIndex(value);
    }
}

bool TSubWinUnit::DateShown() const { return P("DateWin")->IsVisible(); }
bool TSubWinUnit::TimeShown() const { return P("TimeWin")->IsVisible(); }

bool TSubWinUnit::ClockBusy() const
{
    // A window that is showing is busy until its counter reaches 0, and one that is hiding stays
    // busy while it is visible with a counter below 4.
    const bool dateMoving = dateShowing_ ? dateCounter_ > 0 : (DateShown() && dateCounter_ < 4);
    const bool timeMoving = timeShowing_ ? timeCounter_ > 0 : (TimeShown() && timeCounter_ < 4);
    return dateMoving || timeMoving;
}

void TSubWinUnit::PlaceDate()
{
    LuDisplayPanel* w = P("DateWin");
    // Counter 0 puts the window on screen at the top left and 4 puts it fully above and left of
    // it; for example, width 200 at counter 2 gives x -100.
    w->SetPosition(-w->Width() * dateCounter_ / 4, -w->Height() * dateCounter_ / 4);
}

void TSubWinUnit::PlaceTime()
{
    LuDisplayPanel* w = P("TimeWin");
    // The window stays flush with the right edge of the 1280-wide screen and slides out to the
    // right and up as the counter grows.
    w->SetPosition(1280 - w->Width() + w->Width() * timeCounter_ / 4, -w->Height() * timeCounter_ / 4);
}

void TSubWinUnit::DateWindow(bool show, bool instant)
{
    dateShowing_ = show;
    // Instant puts the window at its end position; a slow show starts from 4 only when the window
    // is hidden, so one already sliding continues, and a slow hide only clears dateShowing_ and
    // leaves the slide to UpdateClock.
    if (instant) {
        dateCounter_ = show ? 0 : 4;
        SetShown(P("DateWin"), show);
    } else if (show) {
        if (!DateShown())
            dateCounter_ = 4;
        P("DateWin")->Show();
    }
    PlaceDate();
    ShowDigits();
}

void TSubWinUnit::TimeWindow(bool show, bool instant)
{
    timeShowing_ = show;
    if (instant) {
        timeCounter_ = show ? 0 : 4;
        SetShown(P("TimeWin"), show);
    } else if (show) {
        if (!TimeShown())
            timeCounter_ = 4;
        P("TimeWin")->Show();
    }
    PlaceTime();
    ShowDigits();
}

void TSubWinUnit::UpdateClock(int32_t frames, bool cut)
{
    if (frames <= 0)
        return;
    if (cut)
        CompleteClock();
    else
        StepClock(frames);
    ShowDigits();
    const int32_t before = sepCounter_;
    // The separator's counter runs from 0 to 29, and TimeSep is repainted whenever it crosses 15,
    // which happens twice every 30 frames.
    sepCounter_ = (sepCounter_ + frames) % 30;
    if ((before < 15) != (sepCounter_ < 15))
        P("TimeSep")->InvalidateAll();
    // Moves a window's counter toward 0 while it is showing and toward 4 while it is hiding, and
    // hides the panel when it reaches 4.
    auto slide = [&](int32_t& k, bool showing, const char* name) {
        if (showing && k > 0)
            k = cut ? 0 : std::max(0, k - frames);
        else if (!showing && P(name)->IsVisible()) {
            k = cut ? 4 : std::min(4, k + frames);
            if (k == 4)
                P(name)->Hide();
        }
    };
    slide(dateCounter_, dateShowing_, "DateWin");
    slide(timeCounter_, timeShowing_, "TimeWin");
    PlaceDate();
    PlaceTime();
}

// ---- choices ----

bool TSubWinUnit::ChoicesShown() const { return P("SelWin")->IsVisible(); }

void TSubWinUnit::ClearChoices()
{
    for (auto& c : choices_)
        c.clear();
    // The first choice always counts as present, even when it is empty.
    present_ = {true, false, false, false};
    if (LuBaseAlpha* mask = P("SelText")->Mask())
        mask->Clear();
    P("SelText")->InvalidateAll();
}

void TSubWinUnit::SetChoice(int32_t index, const std::string& text)
{
    if (index < 0 || index >= 4)
        return;
    // Each row is cut to kLineBytes, drawn into choiceMask_ and copied at 40 pixels per row,
    // clipped to the layer's mask.
    choices_[static_cast<size_t>(index)] = subwin::CutBytes(text, subwin::kLineBytes);
    present_[static_cast<size_t>(index)] = index == 0 || !choices_[static_cast<size_t>(index)].empty();
    LuStdPanel* layer = P("SelText");
    LuBaseAlpha* mask = layer->Mask();
    if (mask == nullptr || choiceMask_ == nullptr)
        return;
    std::vector<int32_t> widths;
    lineFont_->Draw(choices_[static_cast<size_t>(index)], *choiceMask_, widths);
    const int32_t y = index * kChoicePitch;
    const int32_t h = std::min(subwin::kGlyphRows, mask->Height() - y);
    if (h > 0)
        mask->CopyFrom(0, y, *choiceMask_, 0, 0, std::min(subwin::kLineWidth, mask->Width()), h);
    layer->InvalidateAll();
}

bool TSubWinUnit::ChoicePresent(int32_t index) const
{
    return index >= 0 && index < 4 && (index == 0 || present_[static_cast<size_t>(index)]);
}

void TSubWinUnit::SetChoiceCursor(int32_t index)
{
    selCursor_ = std::clamp(index, 0, 3);
    P("SelCur")->SetPosition(P("SelCur")->X(), P("SelText")->Y() + selCursor_ * kChoicePitch);
}

void TSubWinUnit::ChoiceUp()
{
    // Rows that are not present are skipped; with none above, the cursor stays where it is.
    for (int32_t i = selCursor_ - 1; i >= 0; --i) {
        if (ChoicePresent(i)) {
            SetChoiceCursor(i);
            return;
        }
    }
}

void TSubWinUnit::ChoiceDown()
{
    for (int32_t i = selCursor_ + 1; i < 4; ++i) {
        if (ChoicePresent(i)) {
            SetChoiceCursor(i);
            return;
        }
    }
}

void TSubWinUnit::ShowChoices(bool instant)
{
    P("SelWin")->Show();
    SetShown(P("SelText"), instant);
    SetShown(P("SelCur"), instant);
    // As with the log, instant shows the text and cursor at once; otherwise UpdateChoices shows
    // them after kSteps frames.
    selState_ = instant ? kIdle : kOpening;
    selCounter_ = instant ? 0 : kSteps;
    P("SelWin")->InvalidateAll();
}

void TSubWinUnit::HideChoices(bool instant)
{
    P("SelText")->Hide();
    P("SelCur")->Hide();
    if (instant) {
        P("SelWin")->Hide();
        selState_ = kIdle;
    } else if (P("SelWin")->IsVisible()) {
        selState_ = kClosing;
        selCounter_ = kSteps;
    }
    P("SelWin")->InvalidateAll();
}

void TSubWinUnit::UpdateChoices(int32_t frames, bool cut)
{
    if (frames <= 0 || (selState_ != kOpening && selState_ != kClosing))
        return;
    selCounter_ = cut ? 0 : std::max(0, selCounter_ - frames);
    P("SelWin")->InvalidateAll();
    if (selCounter_ > 0)
        return;
    if (selState_ == kOpening) {
        P("SelText")->Show();
        P("SelCur")->Show();
    } else {
        P("SelWin")->Hide();
    }
    selState_ = kIdle;
}

int32_t TSubWinUnit::RowAt(int32_t y) const
{
    // Rows are 40 pixels with 32 of them to hit; y 75 falls in a gap (75 % 40 = 35) and gives -1,
    // while y 85 gives row 2.
    if (y < 0 || y >= 4 * kChoicePitch || y % kChoicePitch >= 32)
        return -1;
    return y / kChoicePitch;
}

void TSubWinUnit::SelMouseDown(LuMouseDownEvent* e, bool*)
{
    // Clicks are ignored while the window opens or closes; buttons 1 and 2 are sent as 2 and 3.
    if (selState_ != kIdle)
        return;
    if (e->button == 1 || e->button == 2)
        Send(selCallback_, e->button + 1);
}

void TSubWinUnit::SelTextMouseDown(LuMouseDownEvent* e, bool*)
{
    if (selState_ != kIdle)
        return;
    if (e->button == 1 || e->button == 2) {
        Send(selCallback_, e->button + 1);
        return;
    }
    const int32_t row = RowAt(e->y);
    if (e->button != 0 || row < 0)
        return;
    // A button-0 click moves the cursor to any row, but only a present row is chosen.
    SetChoiceCursor(row);
    if (ChoicePresent(row))
        Send(selCallback_, subwin_event::kChosen);
}

void TSubWinUnit::SelTextMouseMove(LuMouseMoveEvent* e, bool*)
{
    const int32_t row = RowAt(e->y);
    if (selState_ == kIdle && row >= 0 && row != selCursor_)
        SetChoiceCursor(row);
}

// ---- system menu ----

bool TSubWinUnit::MenuShown() const { return P("MenuWin")->IsVisible(); }

void TSubWinUnit::PlaceMenuButtons(int32_t counter, bool opening)
{
    for (int32_t i = 0; i < kMenuButtons; ++i) {
        LuStdButton* b = B(("MenuBtn" + std::to_string(i + 1)).c_str());
        const int32_t home = 380 + 20 * i;
        // Each button's home x is 380 + 20 i; when opening, button i leaves -340 and reaches home
        // at counter i + 4 (button 0 at counter 2 sits at 380 - 400 = -20), and when closing it
        // leaves home after counter 8 - i.
        const int32_t shift = opening ? (counter - i - 4) * 200 : (8 - counter - i) * 200;
        b->SetPosition(std::max(-340, home + std::min(0, shift)), b->Y());
    }
}

void TSubWinUnit::ShowMenu()
{
    // Every button starts parked at x -340 and unselected, with nothing highlighted or chosen.
    menuHighlight_ = -1;
    menuChosen_ = -1;
    for (int32_t i = 0; i < kMenuButtons; ++i) {
        LuStdButton* b = B(("MenuBtn" + std::to_string(i + 1)).c_str());
        b->SetPosition(-340, b->Y());
        b->SetSelected(false);
    }
    P("MenuWin")->Show();
    menuState_ = kOpening;
    menuCounter_ = 0;
}

void TSubWinUnit::HideMenu(bool instant)
{
    if (instant) {
        P("MenuWin")->Hide();
        menuState_ = kIdle;
        return;
    }
    PlaceMenuButtons(0, false);
    menuState_ = kClosing;
    menuCounter_ = 0;
}

void TSubWinUnit::UpdateMenu()
{
    if (menuState_ != kOpening && menuState_ != kClosing)
        return;
    // This counts calls, not frames: twelve updates finish an opening or a closing.
    ++menuCounter_;
    PlaceMenuButtons(menuCounter_, menuState_ == kOpening);
    if (menuCounter_ < 12)
        return;
    if (menuState_ == kClosing)
        P("MenuWin")->Hide();
    menuState_ = kIdle;
}

void TSubWinUnit::SetMenuButtonEnabled(int32_t index, bool on)
{
    if (index >= 0 && index < kMenuButtons)
        B(("MenuBtn" + std::to_string(index + 1)).c_str())->SetEnabled(on);
}

bool TSubWinUnit::MenuButtonEnabled(int32_t index) const
{
    return index >= 0 && index < kMenuButtons && B(("MenuBtn" + std::to_string(index + 1)).c_str())->Enabled();
}

void TSubWinUnit::MenuUp()
{
    // With nothing highlighted, Up behaves like Down; otherwise the nearest enabled button above
    // is highlighted, the highlight stays if there is none, and then only the highlighted button
    // shows as selected.
    int32_t i = menuHighlight_ < 0 ? 0 : menuHighlight_ - 1;
    if (menuHighlight_ < 0) {
        MenuDown();
        return;
    }
    for (; i >= 0; --i) {
        if (MenuButtonEnabled(i)) {
            menuHighlight_ = i;
            break;
        }
    }
    for (int32_t k = 0; k < kMenuButtons; ++k)
        B(("MenuBtn" + std::to_string(k + 1)).c_str())->SetSelected(k == menuHighlight_);
}

void TSubWinUnit::MenuDown()
{
    // With nothing highlighted, the search starts at the second button; if no enabled button lies
    // below, the highlight stays.
    for (int32_t i = menuHighlight_ < 0 ? 1 : menuHighlight_ + 1; i < kMenuButtons; ++i) {
        if (MenuButtonEnabled(i)) {
            menuHighlight_ = i;
            break;
        }
    }
    for (int32_t k = 0; k < kMenuButtons; ++k)
        B(("MenuBtn" + std::to_string(k + 1)).c_str())->SetSelected(k == menuHighlight_);
}

void TSubWinUnit::MenuClicked(int32_t index)
{
    // menuChosen_ holds the button's tag, not its position.
    menuChosen_ = index;
    Send(menuCallback_, subwin_event::kChosen);
}

void TSubWinUnit::MenuExecute()
{
    // Nothing is executed while no enabled button is highlighted.
    if (menuState_ != kIdle || menuHighlight_ < 0 || !MenuButtonEnabled(menuHighlight_))
        return;
    MenuClicked(B(("MenuBtn" + std::to_string(menuHighlight_ + 1)).c_str())->Tag());
}

void TSubWinUnit::MenuCancel()
{
    menuChosen_ = -1;
    Send(menuCallback_, subwin_event::kRightClick);
}

void TSubWinUnit::MenuBtnClick(LuEvent* e, bool*)
{
    auto* b = dynamic_cast<LuStdButton*>(e->currentTarget);
    // A click counts only when the menu is idle and the button is enabled.
    if (menuState_ == kIdle && b != nullptr && b->Enabled())
        MenuClicked(b->Tag());
}

void TSubWinUnit::MenuBtnEnter(LuEvent* e, bool*)
{
    auto* b = dynamic_cast<LuStdButton*>(e->currentTarget);
    if (b == nullptr)
        return;
    for (int32_t k = 0; k < kMenuButtons; ++k) {
        LuStdButton* other = B(("MenuBtn" + std::to_string(k + 1)).c_str());
        // The pointer moves the highlight only onto an enabled button, and every button, the
        // entered one included, loses its selected look.
        if (other == b && other->Enabled())
            menuHighlight_ = k;
        other->SetSelected(false);
    }
}

void TSubWinUnit::MenuMouseDown(LuMouseDownEvent* e, bool*)
{
    // Button 1 on the menu window cancels the menu, but only when it is idle.
    if (e->button == 1 && menuState_ == kIdle)
        MenuCancel();
}

// ---- place, information, lamps, rain ----

bool TSubWinUnit::PlaceShown() const { return P("PlaceWin")->IsVisible(); }

bool TSubWinUnit::ShowPlace(int32_t number)
{
    LuStdPanel* win = P("PlaceWin");
    char name[32];
    // The picture name carries the number in two digits, e.g. 7 gives AvgPlace07.png; if it cannot
    // be set, the name goes to the debug output, the window hides, and the method answers false.
    std::snprintf(name, sizeof name, "AvgPlace%02d.png", number);
    if (files_ == nullptr || !SetPanelImageFile(*win, LuStrA(name), *files_)) {
        if (os::DebugEnabled())
            os::DebugOut(std::string("subwin: place picture missing: ") + name);
        HidePlace();
        return false;
    }
    win->SetPosition(0, 97);
    win->Show();
    placeState_ = kOpening;
    // The window opens for 8 frames, holds for 60 and closes for 8 before UpdatePlace hides it.
    placeCounter_ = 8;
    return true;
}

void TSubWinUnit::HidePlace()
{
    P("PlaceWin")->Hide();
    placeState_ = kIdle;
}

void TSubWinUnit::UpdatePlace(int32_t frames, bool cut)
{
    if (placeState_ == kIdle || frames <= 0)
        return;
    // A cut ends only the current phase, so opening, holding and closing take one call each.
    placeCounter_ = cut ? 0 : placeCounter_ - frames;
    if (placeCounter_ > 0)
        return;
    if (placeState_ == kOpening) {
        placeState_ = kHolding;
        placeCounter_ = 60;
    } else if (placeState_ == kHolding) {
        placeState_ = kClosing;
        placeCounter_ = 8;
    } else {
        HidePlace();
    }
}

void TSubWinUnit::HideInfo() { P("InfoWin")->Hide(); }

void TSubWinUnit::SetLamps(bool autoOn, bool skipOn)
{
    // The lamps are the buttons' selected state.
    B("MesAuto")->SetSelected(autoOn);
    B("MesSkip")->SetSelected(skipOn);
}

bool TSubWinUnit::AutoLamp() const { return B("MesAuto")->Selected(); }
bool TSubWinUnit::SkipLamp() const { return B("MesSkip")->Selected(); }

void TSubWinUnit::SetRainWidth(int32_t width)
{
    LuDisplayPanel* rain = P("MesRain");
    // A negative width is taken as 0.
    rain->SetSize(std::max(0, width), rain->Height());
}
