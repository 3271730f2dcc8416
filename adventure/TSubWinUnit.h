// The windows the story draws over the stage: message window (text, wait icon, rain gauge, hide,
// AUTO and SKIP buttons), full-screen novel window, backlog, date and time windows, choices,
// system menu, place name and information line. The adventure feeds them and advances them once
// a frame; they report the player's clicks through event callbacks with the codes below.
#pragma once

#include "adventure/TSubWinLog.h"
#include "adventure/TSubWinText.h"
#include "engine/ui/TStdForm.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LuFileSystem;
class TFontBuf;
struct LuStdDrawParam;

namespace subwin_event {
constexpr int32_t kLeftClick = 1;
constexpr int32_t kRightClick = 2;
constexpr int32_t kMiddleClick = 3;
constexpr int32_t kChosen = 5;
constexpr int32_t kCloseLog = 6;
constexpr int32_t kLookClick = 16;
constexpr int32_t kAutoClick = 17;
constexpr int32_t kSkipClick = 18;
constexpr int32_t kLogLineClick = 20;  // a left click on a backlog line; the line is LogClickedLine()
}  // namespace subwin_event

class TSubWinUnit : public TStdForm {
public:
    using EventCallback = std::function<bool(int32_t code)>;
    static constexpr int32_t kIdle = 1;
    static constexpr int32_t kOpening = 2;
    static constexpr int32_t kClosing = 3;
    static constexpr int32_t kHolding = 4;
    static constexpr int32_t kMenuButtons = 9;

    TSubWinUnit();
    ~TSubWinUnit() override;

    // Prepares fonts, text layers, pictures (from files, which may be null) and the buttons.
    bool Start(LuFileSystem* files);
    // The root windows in drawing order, bottom first (the adventure makes them its children).
    std::vector<LuDisplayPanel*> LowerWindows();  // date, time, place, information
    std::vector<LuDisplayPanel*> UpperWindows();  // message, wait icon, novel, backlog, choices
    LuDisplayPanel* MenuWindow();
    // The system menu's button of an index 0..8 (null out of range).
    LuDisplayPanel* MenuButton(int32_t index) const;

    void SetMesCallback(EventCallback cb) { mesCallback_ = std::move(cb); }
    void SetNovelCallback(EventCallback cb) { novelCallback_ = std::move(cb); }
    void SetLogCallback(EventCallback cb) { logCallback_ = std::move(cb); }
    void SetSelCallback(EventCallback cb) { selCallback_ = std::move(cb); }
    void SetMenuCallback(EventCallback cb) { menuCallback_ = std::move(cb); }

    void SetTransparency(int32_t percent);
    int32_t BackAlpha() const { return backAlpha_; }

    // Message window.
    void ShowMes(bool instant);
    void HideMes(bool instant);
    bool PutText(const std::string& text, int32_t speed);
    void NewLine();
    void ClearPage();
    void MesWaitIcon(bool on);
    void UpdateMes(int32_t frames, bool cut);
    bool MesBusy() const { return mesState_ != kIdle || mes_.Revealing(); }
    bool MesShown() const;
    subwin::TSubWinText& MesText() { return mes_; }

    // Novel window.
    void ShowNovel(bool instant);
    void HideNovel(bool instant);
    bool PutNovelText(const std::string& text, int32_t speed);
    void NewNovelLine();
    void ClearNovelPage();
    void NovelWaitIcon(bool on);
    void UpdateNovel(int32_t frames, bool cut);
    bool NovelBusy() const { return novelState_ != kIdle || novel_.Revealing(); }
    bool NovelShown() const;
    subwin::TSubWinText& NovelText() { return novel_; }

    // Backlog.
    void ClearLog() { log_.Clear(); }
    void AddLogEntry(const std::string& text, int32_t voice = -1) { log_.AddEntry(text, voice); }
    void NewLogLine() { log_.NewLine(); }
    void SetLogTop(int32_t line);
    int32_t LogTop() const { return log_.Top(); }
    int32_t LogMax() const { return log_.MaxTop(); }
    void ShowLog(bool instant);
    void HideLog(bool instant);
    void UpdateLog(int32_t frames, bool cut);
    bool LogBusy() const { return logState_ != kIdle; }
    bool LogShown() const;
    subwin::TSubWinLog& Log() { return log_; }
    int32_t LogClickedLine() const { return logClickedLine_; }

    // Date and time.
    void SetClockTarget(int32_t month, int32_t day, int32_t hour, int32_t minute);
    void DateWindow(bool show, bool instant);
    void TimeWindow(bool show, bool instant);
    void CompleteClock();
    void UpdateClock(int32_t frames, bool cut);
    bool ClockBusy() const;
    int32_t DigitFrame(const char* name) const;
    bool DateShown() const;
    bool TimeShown() const;

    // Choices.
    void ClearChoices();
    void SetChoice(int32_t index, const std::string& text);
    void SetChoiceCursor(int32_t index);
    int32_t ChoiceCursor() const { return selCursor_; }
    bool ChoicePresent(int32_t index) const;
    void ChoiceUp();
    void ChoiceDown();
    void ShowChoices(bool instant);
    void HideChoices(bool instant);
    void UpdateChoices(int32_t frames, bool cut);
    bool ChoicesBusy() const { return selState_ != kIdle; }
    bool ChoicesShown() const;

    // System menu.
    void ShowMenu();
    void HideMenu(bool instant);
    void MenuUp();
    void MenuDown();
    void MenuExecute();
    void MenuCancel();
    void UpdateMenu();
    bool MenuBusy() const { return menuState_ != kIdle; }
    bool MenuShown() const;
    int32_t MenuChosen() const { return menuChosen_; }
    int32_t MenuHighlight() const { return menuHighlight_; }
    void SetMenuButtonEnabled(int32_t index, bool on);
    bool MenuButtonEnabled(int32_t index) const;

    // Place name and information line.
    bool ShowPlace(int32_t number);
    void HidePlace();
    void UpdatePlace(int32_t frames, bool cut);
    bool PlaceShown() const;
    void HideInfo();

    void SetLamps(bool autoOn, bool skipOn);
    bool AutoLamp() const;
    bool SkipLamp() const;
    // Rain gauge width in pixels.
    void SetRainWidth(int32_t width);

private:
    void MakePanels();
    void BindEvents();
    bool MakeFonts();
    bool Send(const EventCallback& cb, int32_t code);

    bool DrawMesBand(const LuStdDrawParam* p, bool background);
    bool DrawDarken(const LuStdDrawParam* p, int32_t state, int32_t counter);
    bool DrawSelBand(const LuStdDrawParam* p);
    int32_t Band(int32_t height, int32_t state, int32_t counter) const;
    void ShowMesParts(bool on);
    void ShowNovelParts(bool on);
    void PlaceNovelWait();
    void PlaceLogBar();
    void PlaceMenuButtons(int32_t counter, bool opening);
    void ShowDigits();
    void StepClock(int32_t frames);
    void PlaceDate();
    void PlaceTime();

    // Mouse listeners.
    void MesMouseDown(LuMouseDownEvent* e, bool*);
    void LookMouseDown(LuMouseDownEvent* e, bool*);
    void LookClick(LuEvent*, bool*);
    void AutoClick(LuEvent*, bool*);
    void SkipClick(LuEvent*, bool*);
    void NovelMouseDown(LuMouseDownEvent* e, bool*);
    void LogWinMouseDown(LuMouseDownEvent* e, bool*);
    void LogBarMouseDown(LuMouseDownEvent* e, bool*);
    void LogBarMouseMove(LuMouseMoveEvent* e, bool*);
    void LogUpClick(LuEvent*, bool*);
    void LogDownClick(LuEvent*, bool*);
    void SelMouseDown(LuMouseDownEvent* e, bool*);
    void SelTextMouseDown(LuMouseDownEvent* e, bool*);
    void SelTextMouseMove(LuMouseMoveEvent* e, bool*);
    void MenuMouseDown(LuMouseDownEvent* e, bool*);
    void MenuBtnClick(LuEvent* e, bool*);
    void MenuBtnEnter(LuEvent* e, bool*);
    int32_t RowAt(int32_t y) const;
    void MenuClicked(int32_t index);

    std::vector<std::unique_ptr<LuDisplayPanel>> owned_;
    std::map<std::string, LuStdPanel*> p_;
    LuStdPanel* P(const char* name) const;
    LuStdButton* B(const char* name) const;

    std::unique_ptr<TFontBuf> font_;
    std::unique_ptr<subwin::TLineFont> lineFont_;
    subwin::TSubWinText mes_;
    subwin::TSubWinText novel_;
    subwin::TSubWinLog log_;
    LuFileSystem* files_ = nullptr;

    EventCallback mesCallback_, novelCallback_, logCallback_, selCallback_, menuCallback_;

    int32_t backAlpha_ = 96;
    int32_t mesState_ = kIdle, mesCounter_ = 0;
    bool mesWaitOn_ = false;
    int32_t novelState_ = kIdle, novelCounter_ = 0;
    bool novelWaitOn_ = false;
    int32_t logState_ = kIdle, logCounter_ = 0;
    int32_t logClickedLine_ = -1;
    bool logDragging_ = false;

    // Date and time: displayed clock, its target, slide counters (4 -> 0) and directions.
    int32_t month_ = 1, day_ = 1, hour_ = 0, minute_ = 0, ticks_ = 0;
    int32_t tMonth_ = 1, tDay_ = 1, tHour_ = 0, tMinute_ = 0;
    int32_t dateCounter_ = 4, timeCounter_ = 4;  // slide position: 0 in place, 4 out of sight
    bool dateShowing_ = false, timeShowing_ = false;
    int32_t sepCounter_ = 0;

    std::array<std::string, 4> choices_;
    std::array<bool, 4> present_{};
    int32_t selCursor_ = 0;
    int32_t selState_ = kIdle, selCounter_ = 0;
    std::unique_ptr<class LuAlpha> choiceMask_;

    int32_t menuState_ = kIdle, menuCounter_ = 0;
    int32_t menuHighlight_ = -1;
    int32_t menuChosen_ = -1;

    int32_t placeState_ = kIdle, placeCounter_ = 0;
};
