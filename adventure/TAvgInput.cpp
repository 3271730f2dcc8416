// The adventure's player actions: keys, clicks and the wheel, hiding the windows, the backlog,
// the system menu, AUTO and SKIP, the confirmation dialog, the configuration and save screens,
// voice replay and rollback.
#include "adventure/TAvgUnit.h"

#include "adventure/TAvgScreenWipe.h"
#include "adventure/TAvgStageLink.h"
#include "engine/ui/LuEvent.h"
#include "game/host/Settings.h"
#include "game/host/TPlayTrace.h"
#include "os/OsDebug.h"
#include "save/TGameState.h"
#include "script/ScriptEngine.h"

#include <algorithm>
#include <cstring>

namespace {

// These are system sound indices passed to PlaySystemSound. The click plays when a menu item is
// chosen, and the close sound plays when the menu shuts, unless a system sound is already playing.
constexpr int32_t kSoundMenuClick = 10;
constexpr int32_t kSoundMenuClose = 13;
// The jump to the next choice is asked for with F7 (logical button 10) during a click wait.
constexpr int32_t kJumpButton = 10;
// OpenDialog turns dialog kind 2 into the jump question, and DialogAnswered turns a yes to it into
// kJump.
constexpr int32_t kJumpQuestion = 2;

} // namespace

// ---- keys ----

void TAvgUnit::InputProc(const TAvgKeys& keys)
{
    if (!started_)
        return;
    // Backspace counts only on the update where it goes down, so holding it steps back one line
    // instead of one per update.
    const bool backspace = keys.backspaceHeld && !backspaceWasHeld_;
    backspaceWasHeld_ = keys.backspaceHeld;
    // The branches are in priority order. An open dialog takes every key; rollback comes before
    // the overlays so it also works while the backlog is open; and only one action happens per
    // call.
    if (dialogState_ == 2) {
        Dialog().KeysProc(keys);
    } else if (backspace && host_.Config().rollback && Rollback()) {
        // Stepped back one line.
    } else if (Overlay() > 0) {
        OverlayInput(keys);
    } else if (waitState_ == kChoosingPlace && stage_->MapKeys(keys.direction, keys.Pressed(0))) {
        // The map took a direction or the confirm key.
    } else if (keys.Pressed(0) || keys.Pressed(4)) {
        if (waitState_ == kChoosing)
            Decide();
        else
            Advance();
    } else if (keys.Pressed(1) || keys.Pressed(5)) {
        CancelAction();
    } else if (keys.Pressed(2)) {
        skipMode_ = autoMode_ = false;
        SetLamps();
        Advance();
    } else if (keys.Pressed(3)) {
        skipMode_ = autoMode_ = false;
        SetLamps();
        HideWindows();
    } else if (keys.Pressed(6)) {
        skipMode_ = !skipMode_;
        autoMode_ = false;
        SetLamps();
    } else if (keys.Pressed(7)) {
        autoMode_ = !autoMode_;
        skipMode_ = false;
        SetLamps();
        // The wait is autoPlayWait milliseconds turned into 30-per-second frames, computed in 64
        // bits: 1500 gives 45 frames, and anything under 34 gives 0, which is raised to 1.
        if (autoMode_ && waitState_ == kKeyWait)
            waitFrames_ = std::max<int64_t>(1, int64_t{host_.Config().autoPlayWait} * 30 / 1000);
    } else if (keys.Pressed(8) || keys.Pressed(9)) {
        // Nothing.
    } else if (keys.Pressed(kJumpButton)) {
        if (waitState_ == kKeyWait)
            OpenDialog(kJumpQuestion);
    } else if (waitState_ == kChoosing && keys.direction == TAvgKeys::kUp) {
        subWin_->ChoiceUp();
    } else if (waitState_ == kChoosing && keys.direction == TAvgKeys::kDown) {
        subWin_->ChoiceDown();
    }
    // This is recomputed on every started call, whatever branch ran, so it is false as soon as
    // neither Control nor keys 6 and 7 together are held.
    ctrlSkip_ = keys.controlHeld || (keys.Held(6) && keys.Held(7));
}

void TAvgUnit::OverlayInput(const TAvgKeys& keys)
{
    const int32_t overlay = Overlay();
    if (overlay == 2) {
        // Keys are ignored while the menu is still opening or closing; only the fully open state 2
        // takes them.
        if (menuState_ != 2)
            return;
        if (keys.Pressed(0))
            subWin_->MenuExecute();
        else if (keys.Pressed(1) || keys.Pressed(8))
            subWin_->MenuCancel();
        else if (keys.direction == TAvgKeys::kUp || keys.direction == TAvgKeys::kDown) {
            if (keys.direction == TAvgKeys::kUp)
                subWin_->MenuUp();
            else
                subWin_->MenuDown();
            // The pointer follows the highlight onto its button, as on the title.
            if (LuDisplayPanel* button = subWin_->MenuButton(subWin_->MenuHighlight())) {
                // The button's centre is converted from its own coordinates to screen coordinates
                // before the pointer is moved there.
                int32_t x = button->Width() / 2, y = button->Height() / 2;
                button->LocalToScreen(x, y);
                host_.MovePointer(x, y);
            }
        }
        return;
    }
    if (overlay != 1)
        return;
    // Overlay level 1 is the hidden-windows or backlog screen; with the windows hidden, several
    // keys bring them back.
    if (hideState_ == 2) {
        if (keys.Pressed(1) || keys.Pressed(2) || keys.Pressed(7) || keys.Pressed(8))
            ShowWindows();
        return;
    }
    if (logState_ != 2)
        return;
    if (keys.Pressed(1) || keys.Pressed(3) || keys.Pressed(8))
        CloseLog();
    else if (keys.Repeat(4))
        ScrollLog(-3);
    else if (keys.Repeat(5))
        ScrollLog(3);
    else if (keys.direction == TAvgKeys::kUp)
        ScrollLog(-1);
    else if (keys.direction == TAvgKeys::kDown)
        ScrollLog(1);
}

void TAvgUnit::AvgPanelMouseWheel(LuMouseWheelEvent* event, bool*)
{
    if (!started_ || event == nullptr)
        return;
    if (event->handled != nullptr)
        *event->handled = true;
    if (logState_ == 2) {
        // Wheeling up when the backlog is already at its top line steps the story back one line,
        // if rollback is configured. Otherwise each notch scrolls one line, with up going toward
        // older lines.
        if (event->delta > 0 && subWin_->LogTop() == 0 && host_.Config().rollback)
            Rollback();
        else
            ScrollLog(event->delta < 0 ? 1 : event->delta > 0 ? -1 : 0);
        return;
    }
    // Outside any screen, any wheel movement opens the backlog.
    if (Overlay() == 0 && event->delta != 0)
        OpenLog();
}

// ---- events from the windows ----

bool TAvgUnit::MesEvent(int32_t code)
{
    switch (code) {
    case subwin_event::kLeftClick:
        // At level 1, Advance closes the hidden-windows or backlog screen; above that, left clicks
        // are swallowed.
        if (Overlay() <= 1)
            Advance();
        return true;
    case subwin_event::kRightClick:
        CancelAction();
        return true;
    case subwin_event::kMiddleClick:
        // HideWindows returns false when it cannot hide, and the click then advances the story
        // instead.
        if (!HideWindows() && Overlay() <= 1)
            Advance();
        return true;
    case subwin_event::kLookClick:
        if (!HideWindows())
            Advance();
        return true;
    case subwin_event::kAutoClick:
        ToggleAuto();
        return true;
    case subwin_event::kSkipClick:
        ToggleSkip();
        return true;
    default:
        return false;
    }
}

bool TAvgUnit::SelEvent(int32_t code)
{
    // A choice is only taken with nothing over the story and while choosing; every other code is
    // handled as a message window event.
    if (code == subwin_event::kChosen) {
        if (Overlay() == 0 && waitState_ == kChoosing)
            Decide();
        return true;
    }
    return MesEvent(code);
}

bool TAvgUnit::LogEvent(int32_t code)
{
    if (code == subwin_event::kCloseLog) {
        if (logState_ == 2)
            CloseLog();
        return true;
    }
    if (code == subwin_event::kLogLineClick) {
        // Returning false leaves the click unhandled when the backlog is not fully open or voice
        // replay is off.
        if (logState_ != 2 || !host_.Config().voiceReplay)
            return false;
        ReplayVoice(subWin_->LogClickedLine());
        return true;
    }
    return MesEvent(code);
}

bool TAvgUnit::MenuEvent(int32_t code)
{
    // Any event from a fully open menu closes it, so the menu also closes on a cancel.
    if (menuState_ != 2)
        return false;
    if (code == subwin_event::kChosen)
        audio_->PlaySystemSound(kSoundMenuClick);
    CloseMenu();
    return true;
}

// ---- actions ----

void TAvgUnit::Advance()
{
    const int32_t overlay = Overlay();
    // At overlay level 1, advancing only uncovers the story; it never moves it on.
    if (overlay == 1) {
        if (hideState_ == 2)
            ShowWindows();
        else if (logState_ == 2)
            CloseLog();
        return;
    }
    if (overlay != 0)
        return;
    // Any advance outside a choice ends AUTO and SKIP, and the lamps show that.
    if (waitState_ != kChoosing && waitState_ != kChoosingPlace) {
        skipMode_ = autoMode_ = false;
        SetLamps();
    }
    // A key wait ends on keyPressed_. During timed and busy waits the click instead asks for the
    // wait to be skipped, unless the game state disables this or a skip request is already set.
    if (waitState_ == kKeyWait)
        keyPressed_ = true;
    else if (!host_.GameState().skipDisabled && waitState_ >= kTimedWait && waitState_ <= kWindowsBusy && clickSkip_ == 0)
        clickSkip_ = 1;
}

void TAvgUnit::CancelAction()
{
    if (Overlay() > 1)
        return;
    // Types 1 to 4 open the hidden-windows, configuration, save or load screen. Any other value
    // opens the menu. In each case the click acts as an advance when that screen cannot be opened.
    switch (host_.Config().rightClickType) {
    case 1:
        if (!HideWindows())
            Advance();
        break;
    case 2:
        if (!OpenConfig())
            Advance();
        break;
    case 3:
        if (!OpenSaveLoad(0))
            Advance();
        break;
    case 4:
        if (!OpenSaveLoad(1))
            Advance();
        break;
    default:
        if (!OpenMenu()) {
            Advance();
            // A skip request raised here is marked 2 instead of the 1 that Advance sets.
            if (clickSkip_ != 0)
                clickSkip_ = 2;
        }
        break;
    }
}

// The message or novel window and the choices, as the hidden-windows and backlog screens cover
// and uncover them.
void TAvgUnit::HideTextWindows()
{
    if (subWin_->MesShown())
        subWin_->HideMes(false);
    if (subWin_->NovelShown())
        subWin_->HideNovel(false);
    if (subWin_->ChoicesShown())
        subWin_->HideChoices(false);
}

void TAvgUnit::ShowTextWindows()
{
    const TGameState& s = host_.GameState();
    if (s.textWindow)
        s.novelMode ? subWin_->ShowNovel(false) : subWin_->ShowMes(false);
    if (waitState_ == kChoosing)
        subWin_->ShowChoices(false);
}

bool TAvgUnit::HideWindows()
{
    if (!allowHide_ || Overlay() != 0)
        return false;
    ctrlSkip_ = false;
    HideTextWindows();
    // The backlog is hidden too, together with the date, time, place and info windows; returning
    // true tells callers the click was used.
    if (subWin_->LogShown())
        subWin_->HideLog(false);
    subWin_->DateWindow(false, false);
    subWin_->TimeWindow(false, false);
    subWin_->HidePlace();
    subWin_->HideInfo();
    // State 1 is the opening step; input waits for state 2, and ShowWindows acts only then.
    hideState_ = 1;
    SetCursor();
    return true;
}

void TAvgUnit::ShowWindows()
{
    if (hideState_ != 2)
        return;
    const TGameState& s = host_.GameState();
    ShowTextWindows();
    // The date and time windows come back only if the game state has them on, not as they were
    // before hiding.
    DateWindow(s.dateWindow != 0, true);
    TimeWindow(s.timeWindow != 0, true);
    hideState_ = 3;
    SetCursor();
}

bool TAvgUnit::OpenLog()
{
    if (!allowLog_ || Overlay() != 0)
        return false;
    ctrlSkip_ = false;
    const TGameState& s = host_.GameState();
    HideTextWindows();
    subWin_->ClearLog();
    // The indices are clamped so a bad saved state cannot index outside the log. The loop walks
    // the ring from logStart to logWrite inclusive, wrapping at kLogLines, so with start 5 and
    // write 2 it visits 5 up to the last line, then 0, 1 and 2.
    const int32_t start = std::clamp(s.logStart, 0, TGameState::kLogLines - 1);
    const int32_t write = std::clamp(s.logWrite, 0, TGameState::kLogLines - 1);
    for (int32_t i = start;; i = (i + 1) % TGameState::kLogLines) {
        const auto& line = s.log[i];
        // strnlen bounds the length by the buffer, so a line that fills its buffer without a
        // terminator is still read safely.
        subWin_->AddLogEntry(std::string(line, strnlen(line, sizeof line)), logVoices_[static_cast<size_t>(i)]);
        if (i == write)
            break;
        // Lines are separated, with none after the last one written.
        subWin_->NewLogLine();
    }
    // The maximum is kept for ScrollLog's clamp, and the view starts at it, so the newest lines
    // show first.
    logMax_ = subWin_->LogMax();
    subWin_->SetLogTop(logMax_);
    subWin_->ShowLog(false);
    logState_ = 1;
    SetCursor();
    return true;
}

void TAvgUnit::CloseLog()
{
    if (logState_ != 2)
        return;
    ShowTextWindows();
    subWin_->HideLog(false);
    logState_ = 3;
    SetCursor();
}

void TAvgUnit::ScrollLog(int32_t delta)
{
    if (logState_ != 2 || delta == 0)
        return;
    subWin_->SetLogTop(std::clamp(subWin_->LogTop() + delta, 0, logMax_));
}

bool TAvgUnit::OpenMenu()
{
    if (!allowMenu_ || Overlay() != 0)
        return false;
    ctrlSkip_ = false;
    UpdateMenuButtons();
    subWin_->ShowMenu();
    menuState_ = 1;
    SetCursor();
    return true;
}

void TAvgUnit::CloseMenu()
{
    if (menuState_ != 2)
        return;
    subWin_->HideMenu(false);
    // When MenuEvent has just played the choice click, this skips the close sound instead of
    // cutting the click off.
    if (!audio_->SystemSoundPlaying())
        audio_->PlaySystemSound(kSoundMenuClose);
    menuState_ = 3;
    SetCursor();
}

void TAvgUnit::MenuAction(int32_t index)
{
    // The indices match the menu buttons enabled in UpdateMenuButtons.
    switch (index) {
    case 0: HideWindows(); break;
    case 1:
        skipMode_ = !skipMode_;
        autoMode_ = false;
        SetLamps();
        break;
    case 2:
        autoMode_ = !autoMode_;
        skipMode_ = false;
        SetLamps();
        if (autoMode_ && waitState_ == kKeyWait)
            waitFrames_ = std::max<int64_t>(1, int64_t{host_.Config().autoPlayWait} * 30 / 1000);
        break;
    case 3: OpenLog(); break;
    case 4: OpenSaveLoad(0); break;
    case 5: OpenSaveLoad(1); break;
    case 6: OpenConfig(); break;
    case 7: OpenDialog(0); break;
    case 8: OpenDialog(1); break;
    default: break;
    }
}

void TAvgUnit::UpdateMenuButtons()
{
    const bool free = hideState_ == 0 && logState_ == 0;
    // AUTO and SKIP are offered only in the same three wait states in which ToggleAuto and
    // ToggleSkip act.
    const bool timed = waitState_ == kTimedWait || waitState_ == kKeyWait || waitState_ == kWindowsBusy;
    const bool below = Overlay() < 3;
    subWin_->SetMenuButtonEnabled(0, allowHide_ && free);
    subWin_->SetMenuButtonEnabled(1, timed && free);
    subWin_->SetMenuButtonEnabled(2, timed && free);
    subWin_->SetMenuButtonEnabled(3, allowLog_ && free);
    subWin_->SetMenuButtonEnabled(4, allowSave_ && below);
    subWin_->SetMenuButtonEnabled(5, allowSave_ && below);
    subWin_->SetMenuButtonEnabled(6, allowConfig_ && below);
    subWin_->SetMenuButtonEnabled(7, true);
    subWin_->SetMenuButtonEnabled(8, true);
}

void TAvgUnit::SetLamps() { subWin_->SetLamps(autoMode_, skipMode_); }

void TAvgUnit::ToggleAuto()
{
    // Outside those waits, the AUTO button acts as an ordinary click.
    if (waitState_ != kTimedWait && waitState_ != kKeyWait && waitState_ != kWindowsBusy) {
        Advance();
        return;
    }
    autoMode_ = !autoMode_;
    skipMode_ = false;
    SetLamps();
    if (autoMode_ && waitState_ == kKeyWait)
        waitFrames_ = std::max<int64_t>(1, int64_t{host_.Config().autoPlayWait} * 30 / 1000);
}

void TAvgUnit::ToggleSkip()
{
    if (waitState_ != kTimedWait && waitState_ != kKeyWait && waitState_ != kWindowsBusy) {
        Advance();
        return;
    }
    skipMode_ = !skipMode_;
    autoMode_ = false;
    SetLamps();
}

// ---- dialog ----

bool TAvgUnit::OpenDialog(int32_t kind)
{
    TDlgUnit& dlg = Dialog();
    // A dialog can open over the hidden-windows or backlog screen, but not over the menu or
    // anything higher, and not while another question is pending.
    if (!allowMenu_ || Overlay() >= 2 || !dlg.IsIdle())
        return false;
    ctrlSkip_ = false;
    dialogKind_ = kind;
    avgPanel_->AddChildPanel(dlg.UnitPanel());
    dialogState_ = 2;
    const int32_t message = kind == 0 ? TDlgUnit::kTitle : kind == 1 ? TDlgUnit::kExit : TDlgUnit::kAskJump;
    dlg.Ask(TDlgUnit::kTwoButtons, message, [this](bool yes) { DialogAnswered(yes); });
    SetCursor();
    return true;
}

void TAvgUnit::NoticeLoadFailed()
{
    TDlgUnit& dlg = Dialog();
    // When the dialog is already busy, the notice cannot be shown, and the adventure ends at once,
    // as it would after the notice.
    if (!dlg.IsIdle()) {
        EndAdventure(kScriptEnded);
        return;
    }
    ctrlSkip_ = false;
    dialogKind_ = kLoadFailedNotice;
    avgPanel_->AddChildPanel(dlg.UnitPanel());
    dialogState_ = 2;
    // The notice is the adventure's screen until it is answered; the story does not run under it.
    runLoop_ = true;
    dlg.Ask(TDlgUnit::kOneButton, TDlgUnit::kLoadFailed, [this](bool yes) { DialogAnswered(yes); });
    SetCursor();
}

void TAvgUnit::DialogAnswered(bool yes)
{
    TDlgUnit& dlg = Dialog();
    dlg.UnitPanel()->Hide();
    avgPanel_->RemoveChildPanel(dlg.UnitPanel());
    dialogState_ = 0;
    SetCursor();
    // Kind 0 is the title question, 1 is the exit question, and anything else is the jump
    // question; a no only closes the dialog.
    if (dialogKind_ == kLoadFailedNotice)
        EndAdventure(kScriptEnded);  // however the notice was closed
    else if (yes)
        EndAdventure(dialogKind_ == 0 ? kToTitle : dialogKind_ == 1 ? kQuit : kJump);
}

// ---- configuration and save screens ----

bool TAvgUnit::OpenConfig()
{
    TOverlayScreen* screen = host_.ConfigScreen();
    if (!allowConfig_ || Overlay() >= 3 || screen == nullptr)
        return false;
    // The sub-states are 1 swirling in, 2 open, 3 swirling out and 0 closed. WipeStep moves 1 to 2
    // and 3 to 0.
    configState_ = 0;
    ctrlSkip_ = false;
    // The screen swirls in over the story (sub-state 1); without the mask it is there at once.
    const bool wipe = Wipe().TakeOldPicture();
    // The rain is the story's sound, not the screen's: it is silent while the screen is up.
    audio_->SetRainSound(-1);
    configState_ = 2;
    screen->SetResultCallback([this](int32_t result) { OverlayResult(false, result); });
    PlayTrace().UnitStart("config");
    screen->Open(0);
    // The old picture is taken before the screen opens, and the wipe begins after it, so the swirl
    // runs from the story to the screen.
    if (wipe && Wipe().Begin())
        configState_ = 1;
    SetCursor();
    return true;
}

bool TAvgUnit::OpenSaveLoad(int32_t mode)
{
    TOverlayScreen* screen = host_.SaveScreen();
    if (!allowSave_ || Overlay() >= 3 || screen == nullptr)
        return false;
    saveState_ = 0;
    ctrlSkip_ = false;
    saveMode_ = mode;
    const bool wipe = Wipe().TakeOldPicture();
    audio_->SetRainSound(-1);
    saveState_ = 2;
    screen->SetResultCallback([this](int32_t result) { OverlayResult(true, result); });
    PlayTrace().UnitStart("save");
    screen->Open(mode);
    if (wipe && Wipe().Begin())
        saveState_ = 1;
    SetCursor();
    return true;
}

void TAvgUnit::OverlayResult(bool save, int32_t result)
{
    // A successful load from the load screen closes it without a wipe, because the adventure ends
    // right away.
    if (save && saveMode_ == 1 && result == 5) {
        CloseOverlay(true, false);
        PlayTrace().UnitEnd("save", result);
        EndAdventure(kLoaded);
        return;
    }
    // Result 6 from either screen, or 5 from the save screen, closes it and brings back the rain
    // sound. Other results leave the screen open.
    if (result == 6 || (save && result == 5)) {
        CloseOverlay(save);
        RestoreWeatherSound();
        PlayTrace().UnitEnd(save ? "save" : "config", result);
    }
}

void TAvgUnit::CloseOverlay(bool save, bool wipe)
{
    TOverlayScreen* screen = save ? host_.SaveScreen() : host_.ConfigScreen();
    int32_t& state = save ? saveState_ : configState_;
    // Closing an already closed screen does nothing, and any running swirl is stopped first.
    if (state == 0)
        return;
    state = 0;
    Wipe().Stop();
    if (screen != nullptr) {
        // The callback is detached first, so no result reaches OverlayResult after this point.
        screen->SetResultCallback(nullptr);
        // The story swirls back in over the screen (sub-state 3).
        const bool wiping = wipe && Wipe().TakeOldPicture();
        screen->Close();
        if (wiping && Wipe().Begin())
            state = 3;
    }
    // The message box transparency is reapplied from the configuration, which the screen may have
    // changed.
    subWin_->SetTransparency(host_.Config().mesBoxTrans);
    SetCursor();
}

void TAvgUnit::WipeStep(int32_t frames)
{
    // While the wipe is still running, the sub-states stay as they are.
    if (Wipe().Step(frames))
        return;
    for (int32_t* state : {&configState_, &saveState_}) {
        if (*state == 1)
            *state = 2;
        else if (*state == 3)
            *state = 0;
    }
    SetCursor();
}

TAvgScreenWipe& TAvgUnit::Wipe()
{
    // The wipe is created on first use and kept for later screens.
    if (!wipe_)
        wipe_ = std::make_unique<TAvgScreenWipe>(host_);
    return *wipe_;
}

// ---- pointer ----

void TAvgUnit::SetCursor()
{
    const TGameState& s = host_.GameState();
    int32_t mode;
    // The pointer is hidden during a movie. It is shown whenever a screen is fully open or a
    // choice is waited on, and otherwise follows the game state's cursor flag. SetCursorMode is
    // called only when the mode actually changes.
    if (movieState_ == 2)
        mode = -1;
    else if (hideState_ == 2 || logState_ == 2 || menuState_ == 2 || dialogState_ == 2 || configState_ == 2 ||
             saveState_ == 2 || waitState_ == kChoosing || waitState_ == kChoosingPlace)
        mode = 0;
    else
        mode = s.cursor ? 0 : -1;
    if (host_.CursorMode() != mode)
        host_.SetCursorMode(mode);
}

// ---- rollback ----

void TAvgUnit::TakeRollbackLine()
{
    // The pending flag is cleared even when rollback is off, so a line is not kept waiting to be
    // taken.
    rollbackPending_ = false;
    if (!host_.Config().rollback)
        return;
    rollback_.Take(host_.GameState(), host_.SceneStartState(), logVoices_);
}

bool TAvgUnit::RollbackAllowed() const
{
    // Rollback needs a wait on a finished line: not while the script runs, not during a movie, and
    // not when the loop has stopped. It is allowed with nothing over the story, or with the
    // backlog fully open.
    if (!started_ || waitState_ == kRunning || waitState_ == kMovie || !runLoop_)
        return false;
    const int32_t overlay = Overlay();
    return overlay == 0 || (overlay == 1 && logState_ == 2);
}

bool TAvgUnit::Rollback()
{
    if (!host_.Config().rollback || !RollbackAllowed())
        return false;
    const TAvgRollback::Line* line = rollback_.StepBack();
    if (line == nullptr)
        return false;
    // Both states are restored by copying raw bytes over them, together with the voices of the log
    // lines taken with them.
    std::memcpy(&host_.GameState(), line->state.get(), sizeof(TGameState));
    std::memcpy(&host_.SceneStartState(), line->sceneStart.get(), sizeof(TGameState));
    logVoices_ = line->logVoices;
    // The current line's voice is stopped so it does not play over the earlier line.
    audio_->StopVoice();
    bool ok = false;
    try {
        ok = engine_->ResumeGame();
    } catch (const std::exception&) {
        // A throwing resume counts as a failure, the same as a false return.
        ok = false;
    }
    if (!ok) {
        os::DebugOut("adventure: the earlier line's script cannot be loaded; back to the title");
        EndAdventure(kScriptEnded);
        return false;
    }
    // The trace records how many lines are still held after this step.
    PlayTrace().Event("rollback", {{"lines", static_cast<int64_t>(rollback_.Depth())}});
    Resume();
    return true;
}
