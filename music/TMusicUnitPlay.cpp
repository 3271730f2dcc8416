// Music game: the step, its phases and the judgement of strikes.
#include "music/TMusicUnit.h"

#include "engine/base/LuStream.h"
#include "engine/ui/LuPanelLoad.h"
#include "music/MusicScore.h"

#include <algorithm>

namespace {

constexpr int64_t kBestWindow = 1176;   // 13.3 ms
constexpr int64_t kGoodWindow = 4704;   // 53.3 ms
constexpr int64_t kFairWindow = 9408;   // 106.7 ms
// All three tables have ten entries. kRowY and kSprite are indexed by a note's lane (key % 10) and
// give its row and sprite. kRowKeys turns a code's position within its run of ten into a key.
constexpr int32_t kRowY[10] = {130, 114, 98, 82, 96, 80, 64, 48, 82, 96};
constexpr int32_t kSprite[10] = {0, 1, 2, 3, 8, 7, 6, 5, 3, 8};
constexpr int32_t kRowKeys[10] = {0, 1, 2, 3, 8, 9, 4, 5, 6, 7};
// Each call drains at most 64 batches of 32 events, that is 2048 events.
constexpr int32_t kMaxKeyBatches = 64;  // a keyboard that never runs dry cannot hold the step

// d is a distance in ticks, never negative, and smaller is better. Example: 1000 gives 3 (best),
// 2000 gives 2, 9000 gives 1, and 10000 gives -1, outside every window.
int32_t ClassOf(int64_t d)
{
    return d <= kBestWindow ? 3 : d <= kGoodWindow ? 2 : d <= kFairWindow ? 1 : -1;
}

} // namespace

// Restarting the timer and zeroing every clock field puts all phase timings back at zero.
// BeforeStep and AfterStep compare command times against TimerMs, and PlayStep measures against
// nowTicks_.
void TMusicUnit::ChangePhase(int32_t phase)
{
    phase_ = phase;
    subPhase_ = 0;
    phaseCounter_ = 0;
    clock_->ResetTimer();
    nowTicks_ = 0;
    nowMs_ = 0;
    phaseClockMs_ = 0;
}

// Time is counted in ticks at 88.2 per ms. With wave timing the ticks are half the track's byte
// position, and ms = ticks * 5 / 441, widened to 64 bits so the product cannot overflow (88200
// ticks gives 1000 ms). With timer timing, TicksOfMs goes the other way: 1000 ms gives 88000 + 200
// = 88200 ticks.
void TMusicUnit::ReadClock(uint32_t& ticks, uint32_t& ms)
{
    if (settings_.waveTiming) {
        ticks = sound_->TrackPositionBytes() / 2;
        ms = static_cast<uint32_t>(uint64_t{ticks} * 5 / 441);
    } else {
        ms = clock_->TimerMs();
        ticks = TicksOfMs(ms);
    }
    // The offset moves both values by the same time, at 882/10 ticks per ms, and clamps each at
    // zero. Example: offset -50 with ms 30 gives ms 0 and ticks reduced by 4410, or 0 if fewer.
    if (settings_.audioOffsetMs != 0) {
        const int64_t shifted = std::max<int64_t>(0, int64_t{ms} + settings_.audioOffsetMs);
        ticks = static_cast<uint32_t>(std::max<int64_t>(0, int64_t{ticks} + int64_t{settings_.audioOffsetMs} * 882 / 10));
        ms = static_cast<uint32_t>(shifted);
    }
}

void TMusicUnit::Step(int32_t n)
{
    // A negative pulse count is treated as zero. A zero-pulse step still dispatches the phase, so
    // the play phase can pick up a moved clock.
    n = std::max(n, 0);
    // The abort is tested before dispatch, so an abort in this step already decides which phase
    // runs.
    AbortTest(n);
    // With character animation off, characters are frozen only while play (phase 3) runs. The
    // background is handled the same way below.
    if (phase_ != 0 && n > 0 && (settings_.characterAnimation || phase_ != 3))
        stage_.StepCharacters(n);
    switch (phase_) {
    case 1: CurtainStep(n); break;
    case 2: BeforeStep(); break;
    case 3: PlayStep(n); break;
    case 4: AfterStep(); break;
    case 5: EndingStep(n); break;
    case 6: ContinueStep(n); break;
    default: break;
    }
    UpdateVisuals(n);
    stage_.SortCharacters();
    if (phase_ != 0 && n > 0 && (settings_.backgroundAnimation || phase_ != 3))
        stage_.StepBackground(n);
    // In auto mode the caption alternates between blocks 0 and 1 once the counter passes 15
    // pulses. At 16 the counter drops to 1, keeping the extra pulse.
    if (settings_.autoMode) {
        captionCounter_ += n;
        if (captionCounter_ > 15) {
            captionCounter_ -= 15;
            captionFrame_ ^= 1;
            caption_->SetBlockIndex(captionFrame_);
        }
    }
}

void TMusicUnit::AbortTest(int32_t n)
{
    // Releasing escape resets the count. Holding it for more than 30 pulses aborts, and aborted_
    // makes this happen only once.
    abortCounter_ = input_->EscapeHeld() ? abortCounter_ + n : 0;
    if (abortCounter_ <= 30 || aborted_)
        return;
    aborted_ = true;
    const int32_t was = phase_;
    Stop();
    lyric_.Hide();
    SetMood(2);
    moodCounter_ = 0;
    // An abort during play goes through the ending phase, which closes the curtain and then ends
    // with action 2. From any other phase the game ends at once.
    if (was == 3)
        ChangePhase(5);
    else
        EndGame(2);
}

void TMusicUnit::CurtainStep(int32_t n)
{
    // Pulses run one at a time and stop as soon as the phase changes, so leftover pulses are not
    // spent on the curtain.
    for (int32_t pulse = 0; pulse < n && phase_ == 1; ++pulse) {
        if (subPhase_ == 0) {
            // Sub-phase 0 holds the closed curtain for 60 pulses.
            if (phaseCounter_ > 59) {
                subPhase_ = 1;
                phaseCounter_ = 0;
            }
        } else {
            // At counter c, strip 18-c takes block 1, strip 19-c block 2, and strip 20-c is
            // hidden. Each strip therefore passes through blocks 1 and 2 and disappears over three
            // pulses, from strip 18 down. The lambda returns null for indices outside 0..18.
            const int32_t c = phaseCounter_;
            auto strip = [&](int32_t i) { return i >= 0 && i < 19 ? curtain_[static_cast<size_t>(i)].get() : nullptr; };
            if (settings_.level == 0) {
                if (LuStdPanel* s = strip(18 - c))
                    s->SetBlockIndex(1);
                if (LuStdPanel* s = strip(19 - c))
                    s->SetBlockIndex(2);
                if (LuStdPanel* s = strip(20 - c))
                    s->Hide();
            }
            // The title rises 24 per pulse from y 113 (c = 15 puts it at -247) and is hidden at c
            // = 16.
            if (c < 16)
                titlePanel_->SetPosition(titlePanel_->X(), 113 - 24 * c);
            else if (c == 16)
                titlePanel_->Hide();
        }
        ++phaseCounter_;
        // Strip 0 is hidden at c = 20, the last counter value before the change to phase 2.
        if (subPhase_ == 1 && phaseCounter_ > 20) {
            ChangePhase(2);
            // The index is -1 when the before-play section is empty, so BeforeStep starts play on
            // its first call.
            commandIndex_ = song_.performStart > song_.beforeStart ? song_.beforeStart : -1;
        }
    }
}

void TMusicUnit::BeforeStep()
{
    // Commands are run against the timer read by the previous step, so the first call only runs
    // commands timed at 0 or earlier. Each command runs one step after its time has passed.
    RunCommands(1, phaseClockMs_, true);
    phaseClockMs_ = clock_->TimerMs();
    // Play starts only once RunCommands has exhausted the section and set the index to -1.
    if (commandIndex_ < 0)
        StartPlay();
}

void TMusicUnit::StartPlay()
{
    ChangePhase(3);
    sound_->PlayTrack();
    // Both pad arrays are cleared. ReadPad copies padNow_ into padBefore_ before reading, so a
    // lane already held when play starts counts as a press on the first pad read.
    padBefore_.fill(0);
    padNow_.fill(0);
    judgedTicks_ = 0;
    firstVisible_ = 0;
    firstPending_ = 0;
    drawList_.clear();
    // The same rule as for the before-play section: -1 when the play section is empty.
    commandIndex_ = song_.afterStart > song_.performStart ? song_.performStart : -1;
}

void TMusicUnit::PlayStep(int32_t n)
{
    if (n > 0) {
        moodCounter_ += n;
        // Mood moves one step toward 2 every 4 pulses. Example: mood 6 becomes 3 after 12 pulses.
        while (moodCounter_ >= 4) {
            moodCounter_ -= 4;
            mood_ += mood_ < 2 ? 1 : mood_ > 2 ? -1 : 0;
        }
    }
    uint32_t ticks = 0, ms = 0;
    ReadClock(ticks, ms);
    // A step with no pulses whose clock has not moved does nothing at all.
    if (n == 0 && ticks == nowTicks_)
        return;
    stepMs_ = ms;
    staffRects_.clear();
    // The old places of the drawn notes are queued for redraw first. RebuildDrawList then adds the
    // new places.
    for (const DrawEntry& e : drawList_)
        staffRects_.push_back({e.x, e.y, e.x + 41, e.y + 99});
    // Every key starts at class 0. A strike of a key with no note in its window is therefore
    // judged 0 and penalised, and -1 marks a key already struck this step.
    bestClass_.fill(0);
    bestNote_.fill(-1);
    // Judge must run before the key reads so that strikes use this step's classes. Misses are
    // judged only on steps with pulses.
    Judge(n, ticks);
    if (n > 0)
        ReadKeys(ticks);
    if (n > 0 && input_->JoypadPresent())
        ReadPad();
    RebuildDrawList(n, ticks);
    if (hitLampCounter_ > 0) {
        hitLamp_->Show();
        --hitLampCounter_;
    } else {
        hitLamp_->Hide();
    }
    // nowMs_ still holds the previous step's clock here, so play commands run one step behind the
    // clock.
    RunCommands(2, nowMs_, true);
    // judgedTicks_ advances only on steps with pulses, the same steps that judge late notes.
    if (n > 0)
        judgedTicks_ = ticks;
    nowTicks_ = ticks;
    nowMs_ = ms;
    // The end of the track, or a track that was never created, moves the game to the after-play
    // section.
    if (!sound_->TrackCreated() || !sound_->TrackPlaying()) {
        lyric_.Hide();
        SetMood(2);
        commandIndex_ = song_.commandEnd > song_.afterStart ? song_.afterStart : -1;
        ChangePhase(4);
    }
}

void TMusicUnit::Judge(int32_t n, uint32_t nowTicks)
{
    bool allDone = true;
    const int64_t judged = judgedTicks_, now = nowTicks;
    // The scan starts at the lower of the two indices. firstPending_ moves up to the first note
    // whose predecessors are all resolved (state not 0). Notes before it are only checked for the
    // hit lamp.
    for (int32_t i = std::min(firstVisible_, firstPending_); i < song_.noteCount; ++i) {
        TNoteRecord& note = song_.notes[static_cast<size_t>(i)];
        if (i > firstPending_ && allDone)
            firstPending_ = i;
        const int64_t time = note.time;
        // A note at or before the previous judged point gets lateness + 1, so it is never 0. A
        // note beyond now gets its distance ahead, and a note in between gets 0, meaning it falls
        // in this step. Example: judged 1000 and now 2000 give 101 for time 900, 0 for time 1500
        // and 500 for time 2500.
        const int64_t d = time <= judged ? judged - time + 1 : time > now ? time - now : 0;
        // Any sounding note within the best window lights the lamp for three steps, resolved notes
        // included.
        if (note.sound >= 0 && d <= kBestWindow)
            hitLampCounter_ = 3;
        if (i < firstPending_)
            continue;
        // The scan ends at the first note more than 9408 ticks ahead.
        if (d > kFairWindow && time > now)
            break;
        // Only at d == 0 does a note sound in auto play or show its lyric. Silent notes are
        // resolved here.
        if (d == 0) {
            if (note.sound >= 0 && note.autoPlayed && note.state == 0) {
                PlayKeySound(note.sound);
                lastKeySound_ = note.sound;
                AddGauge(1);
                note.state = 5;
                if (listener_)
                    listener_->OnAuto(stepMs_, i);
            }
            if (note.lyric >= 0) {
                lyric_.ShowLyric(song_.Lyric(note.lyric));
                note.state = 1;
            } else if (note.sound < 0) {
                note.state = 1;
            }
        }
        // A pending player note that is later than the fair window counts as class 0, a miss. One
        // that is early by more than the window is left alone. Each key keeps its best-class note,
        // and on a tie the earlier note stays.
        if (n > 0 && note.sound >= 0 && !note.autoPlayed && note.state == 0) {
            int32_t judgement = ClassOf(d);
            if (judgement < 0 && time <= judged)
                judgement = 0;
            if (judgement == 0) {
                Miss(i);
            } else if (judgement > 0 && judgement > bestClass_[static_cast<size_t>(note.key)]) {
                bestClass_[static_cast<size_t>(note.key)] = judgement;
                bestNote_[static_cast<size_t>(note.key)] = i;
            }
        }
        if (note.state == 0)
            allDone = false;
    }
}

// States: 0 pending, 1 resolved, above 1 struck and still sinking. A miss resets the streak.
// lastKeySound_ takes the missed note's sound, so a following strike with no note replays it.
void TMusicUnit::Miss(int32_t i)
{
    TNoteRecord& note = song_.notes[static_cast<size_t>(i)];
    SetMood(0);
    AddGauge(-1);
    streak_ = 0;
    lastKeySound_ = note.sound;
    if (settings_.characterAnimation)
        stage_.StartMissEffect();
    note.state = 1;
    if (listener_)
        listener_->OnMiss(stepMs_, i);
}

int32_t TMusicUnit::StrikeKeyOf(int32_t code) const
{
    int32_t key = -1;
    // The three runs of ten codes map to keys 0–9, 10–19 and 20–29. Example: 0x20 gives
    // kRowKeys[2] = 2, and 0x12 gives 2 + 10 = 12.
    if (code >= 0x1E && code <= 0x27)
        key = kRowKeys[code - 0x1E];
    else if (code >= 0x10 && code <= 0x19)
        key = kRowKeys[code - 0x10] + 10;
    else if (code >= 0x2C && code <= 0x35)
        key = kRowKeys[code - 0x2C] + 20;
    if (key < 0)
        return -1;
    // Every mode but hard (1) keeps only keys 0–7. Easy (2) keeps only keys 2–5.
    if (settings_.rankMode != 1 && key >= 8)
        return -1;
    if (settings_.rankMode == 2 && (key < 2 || key > 5))
        return -1;
    return key;
}

void TMusicUnit::ReadKeys(uint32_t nowTicks)
{
    TMusicKey events[32];
    for (int32_t batch = 0; batch < kMaxKeyBatches; ++batch) {
        const int32_t count = input_->KeyEvents(events, 32);
        if (count <= 0)
            return;
        for (int32_t e = 0; e < count; ++e) {
            // Releases, and every event in auto mode, are still drained but never strike.
            if (!events[e].pressed || settings_.autoMode)
                continue;
            const int32_t key = StrikeKeyOf(events[e].code);
            if (key < 0)
                continue;
            // Keys already struck this step (class -1) are not searched again. The press's age is
            // converted to ticks back from now. Example: age 10 ms gives 882 ticks earlier.
            if (settings_.timestampedJudging && events[e].atMs >= 0 && bestClass_[static_cast<size_t>(key)] >= 0) {
                const int64_t age = std::max<int64_t>(0, int64_t{clock_->TimerMs()} - clock_->TimerMsAt(events[e].atMs));
                FindAt(key, int64_t{nowTicks} - TicksOfMs(static_cast<uint32_t>(age)));
            }
            Strike(key);
        }
    }
}

// Unlike Judge, the distance is the plain absolute gap. The result is class 0 with note -1 when no
// note of the key is in any window, so the strike that follows is penalised.
void TMusicUnit::FindAt(int32_t key, int64_t atTicks)
{
    // The note of this key nearest the moment of the press, as the step's scan would have
    // judged it had it run then.
    int32_t best = 0, bestNote = -1;
    for (int32_t i = std::min(firstVisible_, firstPending_); i < song_.noteCount; ++i) {
        const TNoteRecord& note = song_.notes[static_cast<size_t>(i)];
        if (int64_t{note.time} > atTicks + kFairWindow)
            break;
        if (note.key != key || note.sound < 0 || note.autoPlayed || note.state != 0)
            continue;
        const int32_t judgement = ClassOf(std::abs(int64_t{note.time} - atTicks));
        if (judgement > best) {
            best = judgement;
            bestNote = i;
        }
    }
    bestClass_[static_cast<size_t>(key)] = best;
    bestNote_[static_cast<size_t>(key)] = bestNote;
}

void TMusicUnit::ReadPad()
{
    // Pad lanes 0–7 strike keys 0–7, and only on the pulse where a lane goes from up to down.
    padBefore_ = padNow_;
    for (int32_t k = 0; k < 8; ++k)
        padNow_[static_cast<size_t>(k)] = input_->PadLane(k) ? 1 : 0;
    if (settings_.autoMode)
        return;
    for (int32_t k = 0; k < 8; ++k)
        if (padNow_[static_cast<size_t>(k)] && !padBefore_[static_cast<size_t>(k)])
            Strike(k);
}

void TMusicUnit::Strike(int32_t key)
{
    // A class of -1 means the key has already been struck this step, so any further strike is
    // dropped.
    if (key < 0 || key >= kKeys || bestClass_[static_cast<size_t>(key)] < 0)
        return;
    const int32_t noteIndex = bestNote_[static_cast<size_t>(key)];
    // The struck note's state is set to 5 and it sinks in the draw list. With no note, the last
    // key sound is replayed so the key still makes a sound.
    if (noteIndex >= 0) {
        TNoteRecord& note = song_.notes[static_cast<size_t>(noteIndex)];
        PlayKeySound(note.sound);
        lastKeySound_ = note.sound;
        note.state = 5;
    } else if (lastKeySound_ >= 0) {
        PlayKeySound(lastKeySound_);
    }
    const int32_t judgement = bestClass_[static_cast<size_t>(key)];
    if (listener_)
        listener_->OnStrike(stepMs_, key, judgement, noteIndex);
    // Classes 0 and 1 cost gauge and streak, even when they struck a note. Class 2 scores 8 and
    // breaks the streak. Class 3 raises the streak to at most 10, scores by streak and gauge, and
    // gains gauge.
    if (judgement <= 1) {
        SetMood(0);
        AddGauge(-1);
        streak_ = 0;
        if (settings_.characterAnimation)
            stage_.StartMissEffect();
    } else if (judgement == 2) {
        SetMood(4);
        streak_ = 0;
        AddScore(8);
    } else {
        SetMood(6);
        streak_ = std::min(streak_ + 1, 10);
        AddScore(BestStrikePoints(streak_, gauge_));
        AddGauge(1);
    }
    bestClass_[static_cast<size_t>(key)] = -1;
}

void TMusicUnit::RebuildDrawList(int32_t n, uint32_t nowTicks)
{
    drawList_.clear();
    // Time is divided by 294 ticks per pixel, about 3.33 ms, with the strike line at x 124.
    // Example: a note 29400 ticks ahead sits at x 224.
    const int64_t now = nowTicks / 294;
    for (int32_t i = firstVisible_; i < song_.noteCount; ++i) {
        TNoteRecord& note = song_.notes[static_cast<size_t>(i)];
        if (note.sound < 0)
            continue;
        const int64_t x = note.time / 294 - now + 124;
        // firstVisible_ moves to the last note found past the left edge at -30. Drawing stops at x
        // 1013.
        if (x <= -30) {
            firstVisible_ = i;
            continue;
        }
        if (x >= 1013)
            break;
        // The list is capped at 256 entries, but notes past the cap still count down their state.
        if (static_cast<int32_t>(drawList_.size()) < kDrawListSize) {
            const int32_t lane = note.key % 10;
            // A struck note is drawn (state - 1) * 4 pixels lower: 16 at state 5. It rises back by
            // one state per pulse until it rests at state 1.
            const int32_t y = kRowY[lane] + (note.state > 1 ? (note.state - 1) * 4 : 0);
            int32_t sprite = kSprite[lane];
            if (note.hiddenStyle)
                sprite = sprite >= 5 ? 9 : 4;
            drawList_.push_back({static_cast<int32_t>(x), y, sprite, note.key});
            staffRects_.push_back({static_cast<int32_t>(x), y, static_cast<int32_t>(x) + 41, y + 99});
        }
        if (note.state > 1)
            note.state = std::max(note.state - n, 1);
    }
    InvalidateStaff();
}

void TMusicUnit::InvalidateStaff()
{
    // Each note's old and new place; a crowded staff is redrawn as the one area they span, which
    // costs less than hundreds of small areas each drawn on its own.
    constexpr size_t kMaxSeparateRects = 48;
    // Up to 48 rectangles are invalidated one by one. Above that, their bounding rectangle is
    // used. The list is emptied either way.
    if (staffRects_.size() <= kMaxSeparateRects) {
        for (const LuRect& r : staffRects_)
            sheetPanel_->InvalidateRect(r);
    } else {
        LuRect all = staffRects_.front();
        for (const LuRect& r : staffRects_) {
            all.left = std::min(all.left, r.left);
            all.top = std::min(all.top, r.top);
            all.right = std::max(all.right, r.right);
            all.bottom = std::max(all.bottom, r.bottom);
        }
        sheetPanel_->InvalidateRect(all);
    }
    staffRects_.clear();
}

void TMusicUnit::PlayKeySound(int32_t sound)
{
    // Sound indices outside the key list are ignored.
    if (sound < 0 || sound >= static_cast<int32_t>(song_.keyNames.size()))
        return;
    if (!settings_.memorySaving) {
        sound_->PlayBuffer(song_.keyBuffers[static_cast<size_t>(sound)]);
        return;
    }
    // The least recently used of 16 decoded sounds makes room for the one asked for.
    size_t at = cacheOrder_.size() - 1;
    for (size_t i = 0; i < cacheOrder_.size(); ++i) {
        const int32_t slot = cacheOrder_[i];
        if (cacheSound_[static_cast<size_t>(slot)] < 0 || cacheSound_[static_cast<size_t>(slot)] == sound) {
            at = i;
            break;
        }
    }
    const int32_t slot = cacheOrder_[at];
    // Rotating moves the chosen slot to the front. Example: [3, 1, 0, …] with at = 2 becomes [0,
    // 3, 1, …].
    std::rotate(cacheOrder_.begin(), cacheOrder_.begin() + static_cast<std::ptrdiff_t>(at),
                cacheOrder_.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    auto& held = cacheSound_[static_cast<size_t>(slot)];
    auto& buffer = cacheBuffer_[static_cast<size_t>(slot)];
    // A slot holding another sound has its buffer released before reuse.
    if (held != sound && held >= 0) {
        if (buffer >= 0)
            sound_->ReleaseBuffer(buffer);
        buffer = -1;
        held = -1;
    }
    if (held < 0) {
        LuStream* stream = song_.keyStreams[static_cast<size_t>(sound)].get();
        const int32_t kind = song_.keyKinds[static_cast<size_t>(sound)];
        // A stream of kind kSoundAdp is never decoded into the cache.
        if (stream && kind != kSoundAdp && stream->Rewind())
            buffer = sound_->MakeBuffer(*stream, kind, -1);
        held = buffer >= 0 ? sound : -1;  // a sound that cannot be made leaves the slot empty
    }
    if (buffer >= 0)
        sound_->PlayBuffer(buffer);
}

void TMusicUnit::AddGauge(int32_t delta)
{
    // The gauge stays within 0–59. 40 or more at the end of play counts as cleared in AfterStep
    // and EndingStep.
    gauge_ = std::clamp(gauge_ + delta, 0, 59);
    DrawLamps();
}

void TMusicUnit::AddScore(int32_t delta)
{
    score_ = AddScoreCapped(score_, delta);
    // The check word is recomputed from the capped score each time the score changes here.
    checkWord_ = (static_cast<uint32_t>(score_) * 2654435761u) ^ 0x4C55u;
    DrawScore();
}

void TMusicUnit::SetMood(int32_t mood)
{
    // The drift counter restarts only when the mood really changes.
    if (mood != mood_)
        moodCounter_ = 0;
    mood_ = mood;
}

void TMusicUnit::AfterStep()
{
    RunCommands(3, phaseClockMs_, true);
    phaseClockMs_ = clock_->TimerMs();
    if (commandIndex_ >= 0)
        return;
    // With no commands left, a gauge of 40 or more goes straight to the ending. Below 40 the
    // player is asked to continue.
    if (gauge_ >= 40)
        ChangePhase(5);
    else
        AskContinue();
}

void TMusicUnit::AskContinue()
{
    sound_->PlaySystemSound(1);
    LuFileSystem* files = host_.GameFiles();
    // The countdown pictures are loaded only when the host gives game files. The panels are shown
    // either way.
    if (files) {
        SetPanelImageFile(*continueCount_, "SongCount.png", *files);
        SetPanelImageFile(*continueInfo_, "SongCountYN.png", *files);
    }
    continueCount_->SetBlockIndex(0);
    continueCount_->Show();
    continueInfo_->Show();
    ChangePhase(6);
}

void TMusicUnit::ContinueStep(int32_t n)
{
    int32_t answer = -1;
    TMusicKey events[32];
    for (int32_t batch = 0; batch < kMaxKeyBatches; ++batch) {
        const int32_t count = input_->KeyEvents(events, 32);
        if (count <= 0)
            break;
        // Of the drained presses, the last one that answers decides. Keys are ignored once the
        // countdown has run out (sub-phase above 10).
        for (int32_t e = 0; e < count && subPhase_ <= 10; ++e) {
            if (!events[e].pressed)
                continue;
            const int32_t code = events[e].code;
            if (code == 0x01 || code == 0x31)
                answer = 0;
            else if (code == 0x15 || code == 0x1C || code == 0x39)
                answer = 1;
        }
    }
    if (answer >= 0) {
        AnswerContinue(answer == 1);
        return;
    }
    phaseCounter_ += n;
    if (subPhase_ == 0) {
        // The count starts after 60 pulses and the end of the first system sound. Sub-phases 1–10
        // then last 30 pulses each and show blocks 1–11. Sub-phase 11 waits 60 pulses and for the
        // sound to finish before answering no, at least 420 pulses in all.
        if (phaseCounter_ >= 60 && !sound_->IsSystemSoundPlaying()) {
            subPhase_ = 1;
            phaseCounter_ = 0;
            continueCount_->SetBlockIndex(1);
            sound_->PlaySystemSound(4);
        }
    } else if (subPhase_ <= 10) {
        if (phaseCounter_ >= 30) {
            ++subPhase_;
            phaseCounter_ = 0;
            continueCount_->SetBlockIndex(subPhase_);
        }
    } else if (phaseCounter_ >= 60 && !sound_->IsSystemSoundPlaying()) {
        AnswerContinue(false);
    }
}

void TMusicUnit::AnswerContinue(bool yes)
{
    continueCount_->Hide();
    continueInfo_->Hide();
    // Both pictures are released whatever the answer.
    ReleasePanelImage(*continueCount_);
    ReleasePanelImage(*continueInfo_);
    if (!yes) {
        ChangePhase(5);
        return;
    }
    // Continuing resets the play state, sets every note back to pending, redraws the gauge and
    // score, and restarts the track through StartPlay.
    ResetPlay();
    captionCounter_ = 0;
    for (int32_t i = 0; i < song_.noteCount; ++i)
        song_.notes[static_cast<size_t>(i)].state = 0;
    DrawLamps();
    DrawScore();
    StartPlay();
}

void TMusicUnit::EndingStep(int32_t n)
{
    for (int32_t pulse = 0; pulse < n && phase_ == 5; ++pulse) {
        const int32_t c = phaseCounter_;
        // The curtain closes from strip 0 upward. At counter c, strip c appears with block 2,
        // strip c-1 takes block 1 and strip c-2 block 0, the reverse of the opening.
        if (settings_.level == 0) {
            auto strip = [&](int32_t i) { return i >= 0 && i < 19 ? curtain_[static_cast<size_t>(i)].get() : nullptr; };
            if (LuStdPanel* s = strip(c)) {
                s->Show();
                s->SetBlockIndex(2);
            }
            if (LuStdPanel* s = strip(c - 1))
                s->SetBlockIndex(1);
            if (LuStdPanel* s = strip(c - 2))
                s->SetBlockIndex(0);
        }
        ++phaseCounter_;
        if (phaseCounter_ > 20) {
            Stop();
            // After 21 pulses the result is action 2 if aborted, 1 if the gauge is below 40, and 0
            // otherwise.
            EndGame(aborted_ ? 2 : gauge_ < 40 ? 1 : 0);
        }
    }
}

void TMusicUnit::RunCommands(int32_t section, uint32_t limitMs, bool byTime)
{
    // Sections 0–3 end at beforeStart, performStart, afterStart and commandEnd. Commands are
    // records in one flat int array: [0] length, [1] time in ms, [2] operation, [3] onward
    // arguments.
    const int32_t end = section == 0 ? song_.beforeStart
                        : section == 1 ? song_.performStart
                        : section == 2 ? song_.afterStart
                                       : song_.commandEnd;
    // The guard caps one call at kCommandWords commands.
    for (int32_t guard = 0; guard < kCommandWords && commandIndex_ >= 0 && commandIndex_ < end; ++guard) {
        const int32_t* record = song_.commands.data() + commandIndex_;
        // With byTime set, the loop stops at the first command whose time, with negatives taken as
        // 0, is later than the limit. Later commands wait for another call.
        if (byTime && static_cast<uint32_t>(std::max(record[1], 0)) > limitMs)
            return;
        ExecuteCommand(section);
    }
    if (commandIndex_ >= end)
        commandIndex_ = -1;
}

void TMusicUnit::ExecuteCommand(int32_t section)
{
    const int32_t end = section == 0 ? song_.beforeStart
                        : section == 1 ? song_.performStart
                        : section == 2 ? song_.afterStart
                                       : song_.commandEnd;
    // An index outside the current section does nothing.
    if (commandIndex_ < 0 || commandIndex_ >= end)
        return;
    const int32_t* r = song_.commands.data() + commandIndex_;
    const int32_t length = r[0];
    const bool playing = phase_ == 3;
    switch (r[2]) {
    case kOpBgPic:
    case kOpBgAnim:
        // Stage commands skipped during play because the animation setting is off still advance
        // the index, so they are lost rather than delayed.
        if (!(playing && !settings_.backgroundAnimation)) {
            if (r[2] == kOpBgPic)
                stage_.ShowBackgroundPicture(r[3], r[4]);
            else
                stage_.ShowBackgroundAnimation(r[3], r[4]);
        }
        break;
    case kOpChar:
    case kOpCharInt:
    case kOpPos:
        if (!(playing && !settings_.characterAnimation)) {
            if (r[2] == kOpChar)
                stage_.SetCharacterSet(r[3], r[4]);
            else if (r[2] == kOpCharInt)
                stage_.InterruptCharacter(r[3], r[4]);
            else
                stage_.PlaceCharacter(r[3], r[4], r[5], r[6]);
        }
        break;
    case kOpWave:
        // An extra sound plays only when its index is in range and its buffer was made (not -1).
        if (r[3] >= 0 && r[3] < kExtraSounds && song_.extraSounds[static_cast<size_t>(r[3])] >= 0)
            sound_->PlayBuffer(song_.extraSounds[static_cast<size_t>(r[3])]);
        break;
    case kOpEnd:
        // kOpEnd ends the section at once, skipping any commands left in it.
        commandIndex_ = -1;
        return;
    default:
        break;
    }
    // The index advances by at least 3 words, so a length below 3 cannot stall the scan.
    commandIndex_ += std::max(length, 3);
    if (commandIndex_ >= end)
        commandIndex_ = -1;
}
