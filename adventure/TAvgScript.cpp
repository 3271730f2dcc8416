// The adventure as the script machine's host: text, windows, waits, voices and effects, the stage,
// choices and the requests for other screens.
#include "adventure/TAvgUnit.h"

#include "adventure/TAvgStageLink.h"
#include "adventure/TMovieUnit.h"
#include "engine/base/LuFileSystem.h"
#include "game/audio/GameAudio.h"
#include "game/host/Settings.h"
#include "game/host/TPlayTrace.h"
#include "os/OsDebug.h"
#include "save/TGameState.h"
#include "script/ScriptEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Writes nothing unless OS debug output is enabled; each line is prefixed with "adventure: ".
void Debug(const std::string& line)
{
    if (os::DebugEnabled())
        os::DebugOut("adventure: " + line);
}

// State text fields are fixed char arrays that may lack a terminator; strnlen stops at the first
// NUL or at size, so a full field gives exactly size characters.
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Milliseconds become 30-per-second frames, rounded down but never below one: 1000 ms gives 30, 50
// ms gives 1 (1.5 truncated), and 0 or negative gives 1.
int32_t FramesOf(int64_t ms)
{
    const int64_t frames = ms * 30 / 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(frames, 1, INT32_MAX));
}

// UTF-8 lead and continuation bytes are all 0x80 or above, so only single-byte characters other
// than space can count as part of a Latin word.
bool AsciiWordByte(char c) { return static_cast<unsigned char>(c) < 0x80 && c != ' '; }

// Splits a message into speaker and text: "【Name】" + line mark starts a dialogue line; line and
// page marks become spaces between Latin words and nothing between other characters.
void SplitMessage(const std::string& message, std::string& speaker, std::string& text)
{
    static const std::string open = "\xE3\x80\x90", close = "\xE3\x80\x91";
    std::string body = message;
    speaker.clear();
    // Only a message starting with the open bracket can have a speaker; with no close bracket
    // after it, the whole message stays as text.
    if (body.compare(0, open.size(), open) == 0) {
        const size_t end = body.find(close);
        if (end != std::string::npos) {
            speaker = body.substr(open.size(), end - open.size());
            body = body.substr(end + close.size());
            // The line mark right after the speaker's closing bracket is dropped so the text does
            // not begin with a gap.
            if (body.compare(0, 2, "\\n") == 0)
                body = body.substr(2);
        }
    }
    text.clear();
    for (size_t i = 0; i < body.size(); ++i) {
        // A mark is a backslash followed by n or p; a backslash before anything else, or at the
        // very end, is kept as text.
        if (body[i] == '\\' && i + 1 < body.size() && (body[i + 1] == 'n' || body[i + 1] == 'p')) {
            // For "Hello\nworld" the mark sits between 'o' and 'w', both Latin bytes, so one space
            // goes in; between two Japanese characters, or at the start or end of the text, the
            // mark just vanishes.
            const bool latin = !text.empty() && AsciiWordByte(text.back()) && i + 2 < body.size() && AsciiWordByte(body[i + 2]);
            if (latin)
                text += ' ';
            // Skips the mark's letter as well as its backslash.
            ++i;
            continue;
        }
        text += body[i];
    }
}

} // namespace

// ---- text and windows ----

void TAvgUnit::TraceText(const char* /*piece*/)
{
    const TGameState& s = host_.GameState();
    // Traced once per message number, whatever piece is passed; KeyWait resets lastTracedMessage_
    // to -1, so the next message is traced even if its number repeats.
    if (s.messageNumber == lastTracedMessage_)
        return;
    lastTracedMessage_ = s.messageNumber;
    std::string speaker, text;
    SplitMessage(Field(s.message, sizeof s.message), speaker, text);
    PlayTrace().Text(speaker, text);
}

void TAvgUnit::PutText(const char* piece, int32_t speed)
{
    if (!started_ || piece == nullptr)
        return;
    TGameState& s = host_.GameState();
    const TGameConfig& cfg = host_.Config();
    TraceText(piece);
    // The voice now current is stored against the log ring line being written, so the log can
    // replay it later; a write index outside the ring is ignored.
    if (s.logWrite >= 0 && s.logWrite < TGameState::kLogLines)
        logVoices_[static_cast<size_t>(s.logWrite)] = currentVoice_;
    // Read-only SKIP stops at the first line not read before; its withheld voice plays now.
    if (skipMode_ && !cfg.allTextSkip && cfg.skipMode == 0 && !s.readBefore) {
        skipMode_ = false;
        SetLamps();
        // PlayVoice kept this voice pending while SKIP ran; it is cleared first and, with
        // skipMode_ now off, PlayVoice does not store it as pending again.
        if (pendingVoice_ >= 0) {
            const int32_t voice = pendingVoice_;
            pendingVoice_ = -1;
            PlayVoice(voice, pendingVoiceX_, pendingVoiceY_);
        }
    }
    // While skipping the piece appears at once (speed 0) and the clock jumps to its target; in
    // SKIP mode any withheld voice is dropped as well.
    if (Skipping()) {
        subWin_->CompleteClock();
        speed = 0;
        if (skipMode_)
            pendingVoice_ = -1;
    }
    // A positive script speed is scaled by the user's percentage: speed 40 at 50 gives 20, at 1
    // gives max(1, 0) = 1; a user speed of 0 or less makes text instant. With skipDisabled the
    // script's speed stands.
    if (speed > 0 && !s.skipDisabled)
        speed = cfg.userTextSpeed <= 0 ? 0 : std::max<int32_t>(1, static_cast<int32_t>(int64_t{cfg.userTextSpeed} * speed / 100));
    // True means the window is still drawing the piece, so the script waits in kWindowsBusy with
    // only the menu allowed.
    const bool busy = s.novelMode ? subWin_->PutNovelText(piece, speed) : subWin_->PutText(piece, speed);
    if (busy) {
        waitState_ = kWindowsBusy;
        allowHide_ = allowLog_ = allowConfig_ = allowSave_ = false;
        allowMenu_ = true;
    }
    // CheckWeather always runs so a weather change reaches the stage, but it only turns a running
    // script into kStageBusy, never overriding a window wait already set.
    if (CheckWeather() && waitState_ == kRunning)
        waitState_ = kStageBusy;
}

void TAvgUnit::NewLine(bool novel)
{
    if (!started_)
        return;
    if (novel)
        subWin_->NewNovelLine();
    else
        subWin_->NewLine();
    const TGameState& s = host_.GameState();
    // A new line starts with no voice in the log ring; NewPage and Locate clear the entry the same
    // way.
    if (s.logWrite >= 0 && s.logWrite < TGameState::kLogLines)
        logVoices_[static_cast<size_t>(s.logWrite)] = -1;
}

void TAvgUnit::NewPage()
{
    if (!started_)
        return;
    const TGameState& s = host_.GameState();
    if (s.novelMode)
        subWin_->ClearNovelPage();
    else
        subWin_->ClearPage();
    if (s.logWrite >= 0 && s.logWrite < TGameState::kLogLines)
        logVoices_[static_cast<size_t>(s.logWrite)] = -1;
}

void TAvgUnit::Locate()
{
    if (!started_)
        return;
    // The window takes the page as the game state holds it now: after a move back only the new
    // line's padding, after a move forward the lines so far and the padding on the new line.
    RedrawPage();
    const TGameState& s = host_.GameState();
    if (s.logWrite >= 0 && s.logWrite < TGameState::kLogLines)
        logVoices_[static_cast<size_t>(s.logWrite)] = -1;
}

void TAvgUnit::ShowTextWindow(bool show)
{
    if (!started_)
        return;
    const TGameState& s = host_.GameState();
    // While skipping, the window shows or hides without animating.
    const bool instant = Skipping();
    if (s.novelMode) {
        show ? subWin_->ShowNovel(instant) : subWin_->HideNovel(instant);
    } else {
        show ? subWin_->ShowMes(instant) : subWin_->HideMes(instant);
    }
    // An animated show or hide keeps the script waiting until every window is idle.
    if (!AllWindowsIdle()) {
        waitState_ = kWindowsBusy;
        allowHide_ = allowLog_ = allowConfig_ = allowSave_ = false;
        allowMenu_ = true;
    }
}

void TAvgUnit::SetNovelMode(bool on)
{
    if (!started_)
        return;
    const TGameState& s = host_.GameState();
    // Both pages are cleared so neither mode's window keeps text from before the switch.
    subWin_->ClearPage();
    subWin_->ClearNovelPage();
    const bool instant = Skipping();
    // Windows swap only when the text window is on; date and time are re-evaluated afterwards
    // because those windows are hidden in novel mode.
    if (s.textWindow) {
        if (on) {
            subWin_->HideMes(instant);
            subWin_->ShowNovel(instant);
        } else {
            subWin_->HideNovel(instant);
            subWin_->ShowMes(instant);
        }
    }
    DateWindow(s.dateWindow != 0, true);
    TimeWindow(s.timeWindow != 0, true);
    if (!AllWindowsIdle()) {
        waitState_ = kWindowsBusy;
        allowHide_ = allowLog_ = allowConfig_ = allowSave_ = false;
        allowMenu_ = true;
    }
}

void TAvgUnit::SetWaitIcon(bool on)
{
    // Only the active mode's window gets the icon; the other's is always switched off, so a mode
    // change leaves no stray icon.
    if (host_.GameState().novelMode) {
        subWin_->NovelWaitIcon(on);
        subWin_->MesWaitIcon(false);
    } else {
        subWin_->MesWaitIcon(on);
        subWin_->NovelWaitIcon(false);
    }
}

void TAvgUnit::StartWait(int64_t ms)
{
    // Even a 0 ms wait lasts one frame, since FramesOf never returns less; skipping also cuts any
    // wait to one frame.
    waitFrames_ = FramesOf(ms);
    if (Skipping()) {
        waitFrames_ = 1;
        subWin_->CompleteClock();
    }
    waitState_ = kTimedWait;
    allowHide_ = allowLog_ = allowConfig_ = allowSave_ = false;
    allowMenu_ = true;
}

void TAvgUnit::Wait(int32_t ms)
{
    if (started_)
        StartWait(ms);
}

void TAvgUnit::KeyWait()
{
    if (!started_)
        return;
    const TGameConfig& cfg = host_.Config();
    // While skipping, a key wait turns into a one-frame timed wait, so skip runs on without
    // showing the wait icon.
    if (Skipping()) {
        StartWait(1);
    } else {
        SetWaitIcon(true);
        keyPressed_ = false;
        waitState_ = kKeyWait;
        allowHide_ = allowLog_ = allowMenu_ = allowConfig_ = allowSave_ = true;
        // In auto mode the key wait also counts down the configured auto-play wait, converted to
        // frames.
        if (autoMode_)
            waitFrames_ = FramesOf(cfg.autoPlayWait);
    }
    // clickSkip_ is consumed here on both branches; a value of 2 opens the menu at this wait, if
    // the menu is allowed and no overlay is up, and ends Control skipping.
    const int32_t click = clickSkip_;
    clickSkip_ = 0;
    if (click == 2 && allowMenu_ && Overlay() == 0) {
        ctrlSkip_ = false;
        OpenMenu();
    }
    // Each key wait closes a message: the next text is traced afresh, the next line starts with no
    // voice, and rollbackPending_ marks a rollback copy as due.
    lastTracedMessage_ = -1;
    currentVoice_ = -1;
    rollbackPending_ = true;
    SetCursor();
}

void TAvgUnit::EndKeyWait()
{
    subWin_->CompleteClock();
    SetWaitIcon(false);
    keyPressed_ = false;
    // A weather change made during the wait starts a stage change; only then does the menu stay
    // allowed, otherwise everything is closed.
    waitState_ = CheckWeather() ? kStageBusy : kRunning;
    allowHide_ = allowLog_ = allowConfig_ = allowSave_ = false;
    allowMenu_ = waitState_ == kStageBusy;
    SetCursor();
}

void TAvgUnit::UpdateCursor(bool /*shown*/) { SetCursor(); }

void TAvgUnit::ShowPlace(int32_t place)
{
    if (started_ && host_.Config().showPlaceName)
        subWin_->ShowPlace(place);
}

void TAvgUnit::DateWindow(bool /*show*/, bool animated)
{
    if (!started_)
        return;
    const TGameState& s = host_.GameState();
    // The show argument is ignored: the window follows the state, shown only outside novel mode
    // and when the background number modulo 1000 is below 500, so 1234 gives 234 and shows, 1750
    // gives 750 and hides.
    const bool shown = s.dateWindow && !s.novelMode && s.shownBg % 1000 < 500;
    subWin_->DateWindow(shown, !animated || Skipping());
}

void TAvgUnit::TimeWindow(bool /*show*/, bool animated)
{
    if (!started_)
        return;
    const TGameState& s = host_.GameState();
    const bool shown = s.timeWindow && !s.novelMode && s.shownBg % 1000 < 500;
    subWin_->TimeWindow(shown, !animated || Skipping());
}

void TAvgUnit::UpdateDate()
{
    if (!started_)
        return;
    const TGameState& s = host_.GameState();
    // The clock jumps straight to the new date and time instead of running towards it.
    subWin_->SetClockTarget(s.month, s.day, s.hour, s.minute);
    subWin_->CompleteClock();
}

void TAvgUnit::UpdateTime() { UpdateDate(); }

// ---- stage ----

void TAvgUnit::HandWeather()
{
    const TGameState& s = host_.GameState();
    shownWeather_ = s.weather;
    shownRainPower_ = s.rainPower;
    RainGauge(s.rainPower);
}

bool TAvgUnit::CheckWeather()
{
    const TGameState& s = host_.GameState();
    // Compares against the weather last handed to the stage, so the stage is asked only when
    // something changed.
    if (s.weather == shownWeather_ && s.rainPower == shownRainPower_)
        return false;
    HandWeather();
    // Rain power becomes a level of at most 4: 120 gives 2, 255 gives 5 clamped to 4. The answer
    // tells whether a stage change started.
    return stage_->SetWeather(s.weather, 0, std::min(s.rainPower / 50, 4));
}

void TAvgUnit::ApplyStage(int32_t effect)
{
    const TGameState& s = host_.GameState();
    int32_t frames = -1;
    // frames stays -1 unless skipping with skippable effects, when 0 is passed and the clock
    // completes as well.
    if (Skipping() && host_.Config().effectCanSkip) {
        frames = 0;
        subWin_->CompleteClock();
    }
    HandWeather();
    const bool started = stage_->Change(s, effect, frames);
    if (started) {
        waitState_ = kStageBusy;
        allowHide_ = allowLog_ = allowConfig_ = allowSave_ = false;
        allowMenu_ = true;
    } else {
        // A change that did not start still passes through a one-frame timed wait.
        StartWait(0);
    }
    // Every stage change takes down the place and info windows and re-checks date and time against
    // the new background.
    subWin_->HidePlace();
    subWin_->HideInfo();
    DateWindow(s.dateWindow != 0, true);
    TimeWindow(s.timeWindow != 0, true);
}

void TAvgUnit::MoveStage(int32_t kind)
{
    if (!started_)
        return;
    // When skipping with skippable effects, a move becomes a full instant stage change with effect
    // 0.
    if (Skipping() && host_.Config().effectCanSkip) {
        ApplyStage(0);
        return;
    }
    HandWeather();
    if (stage_->Move(host_.GameState(), kind)) {
        waitState_ = kStageBusy;
        allowHide_ = allowLog_ = allowConfig_ = allowSave_ = false;
        allowMenu_ = true;
    }
}

void TAvgUnit::Fade(int32_t effect)
{
    if (started_)
        ApplyStage(effect);
}

void TAvgUnit::ChangeCharacters() { MoveStage(0); }
void TAvgUnit::ShowAllCharacters() { MoveStage(3); }
void TAvgUnit::HideAllCharacters() { MoveStage(4); }
void TAvgUnit::SlideCharacters(int32_t kind) { MoveStage(kind); }

void TAvgUnit::Effect(int32_t effect)
{
    // When skipping with skippable effects, the effect is not played at all.
    if (!started_ || (Skipping() && host_.Config().effectCanSkip))
        return;
    if (stage_->Effect(effect)) {
        waitState_ = kStageBusy;
        allowHide_ = allowLog_ = allowConfig_ = allowSave_ = false;
        allowMenu_ = true;
    }
}

void TAvgUnit::RainGauge(int32_t power)
{
    // Power 0..255 maps to a width from 50 to 900: 0 gives 50, 128 gives 476, 255 gives 900;
    // anything outside that range leaves the gauge alone.
    if (started_ && power >= 0 && power < 256)
        subWin_->SetRainWidth(power * 850 / 255 + 50);
}

// ---- sound ----

void TAvgUnit::PlayBgm(int32_t track, bool loop, bool fadeOld)
{
    // Channels() may be null; each music and volume call is then dropped.
    if (GameAudio* a = audio_->Channels())
        a->PlayBgm(track, loop, fadeOld);
}

void TAvgUnit::StopBgm(bool fade)
{
    if (GameAudio* a = audio_->Channels())
        a->StopBgm(fade);
}

void TAvgUnit::BgmVolume(int32_t volume)
{
    if (GameAudio* a = audio_->Channels())
        a->SetBgmVolume(volume);
}

void TAvgUnit::VoiceVolume(int32_t volume)
{
    if (GameAudio* a = audio_->Channels())
        a->SetChannelVolume(GameAudio::kVoice, volume);
}

void TAvgUnit::SeVolume(int32_t volume)
{
    if (GameAudio* a = audio_->Channels())
        a->SetChannelVolume(GameAudio::kEffect, volume);
}

void TAvgUnit::EnvVolume(int32_t volume)
{
    if (GameAudio* a = audio_->Channels())
        a->SetChannelVolume(GameAudio::kEnvironment, volume);
}

void TAvgUnit::RainVolume(int32_t volume)
{
    if (GameAudio* a = audio_->Channels())
        a->SetRainVolume(volume);
}

void TAvgUnit::RainSound(int32_t /*oldSound*/, int32_t newSound) { audio_->SetRainSound(newSound); }

void TAvgUnit::PlaySe(int32_t se, int32_t x, int32_t y)
{
    // Sound effects are not played at all while skipping, unlike ambience.
    if (!started_ || se < 0 || Skipping())
        return;
    char name[32];
    // Effect and ambience files are named by a three-digit number: 7 gives "se007".
    std::snprintf(name, sizeof name, "se%03d", static_cast<int>(se));
    if (!audio_->PlayEffect(name, seFiles_.get(), x, y))
        Debug(std::string("sound effect ") + name + ".ogg not played");
}

void TAvgUnit::StopSe() { audio_->StopEffect(); }

void TAvgUnit::PlayEnv(int32_t sound, bool fadeIn, int32_t x, int32_t y)
{
    GameAudio* a = audio_->Channels();
    if (!started_ || a == nullptr || sound < 0)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "se%03d", static_cast<int>(sound));
    if (!a->PlayEnvironment(name, seFiles_.get(), fadeIn, x, y))
        Debug(std::string("ambience ") + name + ".ogg not played");
}

void TAvgUnit::StopEnv(bool fade)
{
    if (GameAudio* a = audio_->Channels())
        a->StopChannel(GameAudio::kEnvironment, fade);
}

void TAvgUnit::PlayVoice(int32_t voice, int32_t x, int32_t y)
{
    if (!started_)
        return;
    // Set before anything can return, so PutText records this voice against the log line even when
    // it is withheld or fails to play.
    currentVoice_ = voice;
    // With no overlay and skipping allowed, SKIP keeps the voice pending for PutText to play at
    // the first unread line, and either skip mode withholds it now.
    if (Overlay() == 0 && !host_.GameState().skipDisabled) {
        if (skipMode_) {
            pendingVoice_ = voice;
            pendingVoiceX_ = x;
            pendingVoiceY_ = y;
        }
        if (skipMode_ || ctrlSkip_)
            return;
    }
    if (voice < 0) {
        Debug("voice " + std::to_string(voice) + " has no pack; nothing played");
        return;
    }
    // A voice number splits into pack and entry: 12345 gives pack 12 (Voice\ev012.pak) and entry
    // file 012345.
    const int32_t pack = voice / 1000;
    const uint32_t entry = static_cast<uint32_t>(voice) % 1000000u;
    // Only the pack last mounted is kept; another pack number mounts the new one, and a failed
    // mount keeps the old pack and its number.
    if (pack != voicePackNo_) {
        char path[48];
        std::snprintf(path, sizeof path, "Voice\\ev%03d.pak", static_cast<int>(pack));
        auto files = std::make_unique<LuFileSystem>();
        if (!files->MountPack(LuStrW::FromUtf8(path))) {
            Debug(std::string("voice pack ") + path + " missing; voice " + std::to_string(voice) + " not played");
            return;
        }
        voiceFiles_ = std::move(files);
        voicePackNo_ = pack;
    }
    char name[24];
    std::snprintf(name, sizeof name, "%06u", static_cast<unsigned>(entry));
    if (!audio_->PlayVoice(name, voiceFiles_.get(), x, y))
        Debug(std::string("voice ") + name + ".ogg not played");
}

void TAvgUnit::ReplayVoice(int32_t line)
{
    const int32_t voice = subWin_->Log().VoiceAt(line);
    if (voice < 0 || !host_.Config().voiceReplay)
        return;
    // Skip flags and the pending and current voices are saved and put back, so a replay from the
    // log plays even while skipping and leaves the story's voice bookkeeping unchanged.
    const int32_t savedPending = pendingVoice_;
    const int32_t savedCurrent = currentVoice_;
    const bool savedSkip = skipMode_, savedCtrl = ctrlSkip_;
    skipMode_ = ctrlSkip_ = false;
    // Any voice already playing stops first.
    audio_->StopVoice();
    PlayVoice(voice, 0, 0);
    skipMode_ = savedSkip;
    ctrlSkip_ = savedCtrl;
    pendingVoice_ = savedPending;
    currentVoice_ = savedCurrent;
    PlayTrace().Event("voicereplay", {{"voice", voice}});
}

void TAvgUnit::RestoreSound()
{
    const TGameState& s = host_.GameState();
    if (GameAudio* a = audio_->Channels()) {
        a->SetBgmVolume(s.bgmVol);
        // Music restarts only when the state names a track that is not already playing, so a
        // restore keeps a running track going.
        if (s.bgm >= 0 && (a->BgmTrack() != s.bgm || !a->IsBgmPlaying()))
            a->PlayBgm(s.bgm, true, true);
        a->SetChannelVolume(GameAudio::kVoice, s.voiceVol);
        a->SetChannelVolume(GameAudio::kEffect, s.seVol);
        a->SetChannelVolume(GameAudio::kEnvironment, s.envVol);
        // Ambience is replayed with a fade-in at its saved position, or stopped at once when the
        // state has none.
        if (s.env >= 0)
            PlayEnv(s.env, true, s.envPos[0], s.envPos[1]);
        else
            a->StopChannel(GameAudio::kEnvironment, false);
        a->SetRainVolume(s.rainVol);
    }
    RestoreWeatherSound();
}

void TAvgUnit::RestoreWeatherSound() { audio_->SetRainSound(host_.GameState().rainSound); }

// ---- choices, map and other screens ----

void TAvgUnit::ShowChoices()
{
    if (!started_)
        return;
    const TGameState& s = host_.GameState();
    subWin_->ClearChoices();
    std::vector<std::string> offered;
    // All four slots are filled from the state; only those the window reports present are traced
    // as offered.
    for (int32_t i = 0; i < 4; ++i) {
        const std::string text = Field(s.choices[i], sizeof s.choices[i]);
        subWin_->SetChoice(i, text);
        if (subWin_->ChoicePresent(i))
            offered.push_back(text);
    }
    subWin_->SetChoiceCursor(0);
    subWin_->ShowChoices(false);
    PlayTrace().ChoiceShown(offered);
    // While the choices still animate in, the script waits in kChoiceOpening with only the menu
    // allowed; otherwise choosing starts with everything allowed.
    if (!subWin_->ChoicesBusy()) {
        waitState_ = kChoosing;
        allowHide_ = allowLog_ = allowMenu_ = allowConfig_ = allowSave_ = true;
    } else {
        waitState_ = kChoiceOpening;
        allowHide_ = allowLog_ = allowConfig_ = allowSave_ = false;
        allowMenu_ = true;
    }
    // A choice, like a key wait, marks a rollback copy as due.
    rollbackPending_ = true;
    SetCursor();
}

void TAvgUnit::Decide()
{
    const int32_t chosen = subWin_->ChoiceCursor();
    // Only a choice that was offered can be taken.
    if (!subWin_->ChoicePresent(chosen))
        return;
    // The engine gets the answer only while the state says the script is waiting; the choice is
    // still traced and closed either way.
    if (host_.GameState().waiting)
        engine_->Answer(chosen);
    PlayTrace().ChoiceTaken(chosen);
    subWin_->HideChoices(false);
    waitState_ = subWin_->ChoicesBusy() ? kChoiceClosing : kRunning;
    allowHide_ = allowLog_ = allowConfig_ = allowSave_ = false;
    allowMenu_ = true;
    SetCursor();
}

void TAvgUnit::OpenMap()
{
    if (!started_)
        return;
    const TGameState& s = host_.GameState();
    if (!stage_->HasMap()) {
        // Without a map the first destination is taken and the story goes on.
        const int32_t first = FirstMapDestination();
        Debug("no map to show; destination " + std::to_string(first) + " taken");
        engine_->Answer(first);
        return;
    }
    // The text windows go away and the stage shows in map mode before the map opens.
    subWin_->HideMes(false);
    subWin_->HideNovel(false);
    stage_->Show(s, true);
    stage_->OpenMap(s.mapFlags);
    // Choosing a place starts once windows and map are idle; until then kMapOpening allows the
    // menu.
    if (AllWindowsIdle() && !stage_->MapBusy()) {
        waitState_ = kChoosingPlace;
        allowConfig_ = allowSave_ = allowMenu_ = true;
    } else {
        waitState_ = kMapOpening;
        allowMenu_ = true;
    }
}

int32_t TAvgUnit::FirstMapDestination() const
{
    const TGameState& s = host_.GameState();
    // Returns the lowest of the ten destinations whose flag is set; with flags only at 3 and 7 it
    // gives 3.
    for (int32_t i = 0; i < 10; ++i)
        if (s.mapFlags[i])
            return i;
    return 0;  // with none enabled the map offers the first
}

void TAvgUnit::MapChosen(int32_t destination)
{
    const TGameState& s = host_.GameState();
    if (s.waiting)
        engine_->Answer(destination);
    stage_->CloseMap();
    stage_->Show(s, false);
    if (s.textWindow)
        s.novelMode ? subWin_->ShowNovel(false) : subWin_->ShowMes(false);
    // The script resumes once windows and map are idle, otherwise it waits in kMapClosing with the
    // menu allowed.
    waitState_ = AllWindowsIdle() && !stage_->MapBusy() ? kRunning : kMapClosing;
    allowHide_ = allowLog_ = allowConfig_ = allowSave_ = false;
    allowMenu_ = waitState_ != kRunning;
}

// The code, like the ending number below, is unused; EndAdventure is told only which screen
// follows.
void TAvgUnit::StartMusicGame(int32_t /*code*/)
{
    if (started_)
        EndAdventure(kMusicGame);
}

void TAvgUnit::StartEnding(int32_t /*ending*/)
{
    if (started_)
        EndAdventure(kEnding);
}

void TAvgUnit::ShowOpening()
{
    // Nothing happens before start or when Overlay() is 3 or more.
    if (!started_ || Overlay() >= 3)
        return;
    if (movie_ == nullptr) {
        Debug("no movie unit; the opening movie is not shown");
        return;
    }
    movie_->SetSkippable(!host_.GameState().skipDisabled);
    if (!movie_->Open(TMovieUnit::kOpeningMovie))
        return;  // a movie that cannot be opened changes nothing
    // Story sounds stop for the movie; MovieStep puts them back from the game state through
    // RestoreSound.
    if (GameAudio* a = audio_->Channels())
        a->StopStorySounds();
    avgPanel_->AddChildPanel(movie_->UnitPanel());
    movie_->UnitPanel()->Activate();
    movie_->UnitPanel()->Show();
    movie_->Play();
    PlayTrace().UnitStart("movie");
    movieState_ = 2;
    waitState_ = kMovie;
    allowHide_ = allowLog_ = allowConfig_ = allowSave_ = false;
    allowMenu_ = true;
    SetCursor();
}

void TAvgUnit::MovieStep(int32_t frames)
{
    // Each call advances the movie; once it stops, its panel comes off, the movie closes, sound is
    // restored and the script runs on with nothing allowed.
    movie_->UpdateMovie(frames);
    if (movie_->IsRunning())
        return;
    movie_->UnitPanel()->Hide();
    avgPanel_->RemoveChildPanel(movie_->UnitPanel());
    movie_->Close();
    PlayTrace().UnitEnd("movie", 0);
    RestoreSound();
    movieState_ = 0;
    waitState_ = kRunning;
    allowHide_ = allowLog_ = allowConfig_ = allowSave_ = allowMenu_ = false;
    SetCursor();
}

void TAvgUnit::SceneChanged()
{
    const TGameState& s = host_.GameState();
    PlayTrace().Scene(Field(s.sceneName, sizeof s.sceneName));
}

void TAvgUnit::UnlockAchievement(int32_t number) { host_.UnlockAchievement(number); }

void TAvgUnit::DebugNotice(const char* text)
{
    if (text != nullptr)
        os::DebugOut(text);
}

// ---- restoring the screen ----

void TAvgUnit::RedrawPage()
{
    const TGameState& s = host_.GameState();
    std::vector<std::string> lines;
    for (const auto& line : s.page)
        lines.push_back(Field(line, sizeof line));
    // Both pages are cleared and only the active mode's page is rebuilt, so the other stays empty.
    subWin_->MesText().ClearPage();
    subWin_->NovelText().ClearPage();
    // The saved line is clamped into 0..kPageLines before the page is rebuilt.
    const int32_t current = std::clamp(s.line, 0, TGameState::kPageLines);
    if (s.novelMode)
        subWin_->NovelText().RestorePage(lines, current);
    else
        subWin_->MesText().RestorePage(lines, current);
}

void TAvgUnit::RestorePresentation()
{
    const TGameState& s = host_.GameState();
    // A wait of kind 3 that is not halted reopens the map (if the stage has one) instead of
    // bringing back the text window.
    const bool mapStop = s.waitKind == 3 && !s.halted && stage_->HasMap();
    stage_->Show(s, mapStop);
    HandWeather();
    // Both windows are hidden instantly first, so only the one the state names returns, also
    // without animation.
    subWin_->HideMes(true);
    subWin_->HideNovel(true);
    if (!mapStop && s.textWindow)
        s.novelMode ? subWin_->ShowNovel(true) : subWin_->ShowMes(true);
    RedrawPage();
    SetWaitIcon(false);
    subWin_->HideLog(true);
    subWin_->SetClockTarget(s.month, s.day, s.hour, s.minute);
    subWin_->CompleteClock();
    DateWindow(s.dateWindow != 0, false);
    TimeWindow(s.timeWindow != 0, false);
    SetLamps();
    // A wait of kind 2 that is not halted puts the saved choices back at once with the cursor on
    // the first.
    if (s.waitKind == 2 && !s.halted) {
        subWin_->ClearChoices();
        for (int32_t i = 0; i < 4; ++i)
            subWin_->SetChoice(i, Field(s.choices[i], sizeof s.choices[i]));
        subWin_->SetChoiceCursor(0);
        subWin_->ShowChoices(true);
    } else {
        subWin_->HideChoices(true);
    }
    if (mapStop)
        stage_->OpenMap(s.mapFlags);
    else
        stage_->HideMap();
    subWin_->HidePlace();
    subWin_->HideInfo();
    subWin_->HideMenu(true);
    // A dialog left on the story panel is taken off it.
    if (dialog_ != nullptr && dialog_->UnitPanel()->ParentPanel() == avgPanel_.get())
        avgPanel_->RemoveChildPanel(dialog_->UnitPanel());
}
