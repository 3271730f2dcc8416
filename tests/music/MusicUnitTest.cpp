/*
 * Drives a TMusicUnit through whole plays with simulated sound, clock and input, and checks the
 * judged strikes, misses, score, gauge, phases and drawing that result. The MusicPlay fixture
 * writes a one-note song folder, and Open builds a fresh unit on the shared devices and starts it.
 * Each Step sets that step's keys, advances the clock and calls Keys once. ToPlay steps through
 * the curtain until phase 3, and StepAt first sets the backing track's byte position so the clock
 * reads the given ticks. A Recorder listener collects strike, miss and auto events in order for
 * comparison.
 */
#include "MusicFixture.h"

#include "engine/base/LuFileSystem.h"
#include "music/TMusicSimIO.h"
#include "music/TMusicUnit.h"
#include "tests/support/TestUnitHost.h"

#include <gtest/gtest.h>

#include <functional>

using namespace musictest;

namespace {

// Key codes the unit reads as lanes; the tests below show kKeyA striking lane 0, kKeyS lane 1 and
// kKeyF lane 3.
constexpr int32_t kKeyA = 0x1E, kKeyS = 0x1F, kKeyD = 0x20, kKeyF = 0x21, kKeyG = 0x22, kKeyL = 0x26, kKeySemicolon = 0x27;
constexpr int32_t kT = 100000;  // the time of the first note in most charts

// The backing track's position set by the test (wave timing), playing for trackMs on the timer.
class PositionSound : public TSimMusicSound {
public:
    using TSimMusicSound::TSimMusicSound;
    // Reports whatever position the test stored, so wave timing follows StepAt rather than a
    // playing buffer.
    uint32_t TrackPositionBytes() override { return position; }
    uint32_t position = 0;
};

// One listener callback as a comparable value; fields the callback does not supply stay -1.
struct Event {
    std::string kind;
    int32_t key = -1, judgement = -1, note = -1;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << e.kind << "(key " << e.key << ", class " << e.judgement << ", note " << e.note << ")";
}

class Recorder : public TMusicPlayListener {
public:
    // The first argument is not recorded, so events compare only on kind, key, class and note.
    void OnStrike(uint32_t, int32_t key, int32_t judgement, int32_t note) override
    {
        events.push_back({"strike", key, judgement, note});
    }
    void OnMiss(uint32_t, int32_t note) override { events.push_back({"miss", -1, -1, note}); }
    void OnAuto(uint32_t, int32_t note) override { events.push_back({"auto", -1, -1, note}); }
    std::vector<Event> events;
};

Event StrikeOf(int32_t key, int32_t judgement, int32_t note) { return {"strike", key, judgement, note}; }

// The members are declared in dependency order: clock before the sound built on it, and unit last
// so it is destroyed before the devices it holds.
class MusicPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestFolder();
        song.dir = root / "QL01";
        // The default chart is a single lane "a" note at kT; tests replace it before calling Open.
        song.chart = {std::to_string(kT) + ", 0, A.WAV, a"};
        WriteGamePictures(root / "game");
        gameFiles.MountFolder(LuStrW::FromUtf8((root / "game").string()));
        host.gameFiles = &gameFiles;
    }

    // Can be called again after Finish on the same fixture, since song.Write and make_unique start
    // each play from a fresh file and unit.
    void Open(const TMusicSettings& settings = TMusicSettings{})
    {
        song.Write();
        unit = std::make_unique<TMusicUnit>(host, TMusicDevices{&sound, &clock, &input});
        unit->Settings() = settings;
        // wordMode is forced to 0 after the copy, so no test's settings can turn it on.
        unit->Settings().wordMode = 0;
        unit->SetSongFolder(LuStrW::FromUtf8(song.dir.string()));
        unit->SetListener(&recorder);
        // On failure the first load log line is printed, and ASSERT leaves Open early before
        // Start.
        ASSERT_TRUE(unit->Init("QL01")) << unit->LoadLog().First();
        unit->Start();
    }

    void Step(std::vector<int32_t> keys = {}, std::array<bool, 8> pads = {})
    {
        input.SetStep(std::move(keys), pads);
        clock.Advance();
        unit->Keys(1, nullptr);
    }

    // Steps until the play begins (curtain and [Before]).
    void ToPlay()
    {
        // The 200-step cap keeps a unit that never reaches phase 3 from hanging the test; the
        // ASSERT then reports it.
        for (int i = 0; i < 200 && unit->Phase() != 3; ++i)
            Step();
        ASSERT_EQ(unit->Phase(), 3);
    }

    // One play step whose clock reads `ticks` (wave timing).
    void StepAt(int64_t ticks, std::vector<int32_t> keys = {}, std::array<bool, 8> pads = {})
    {
        // Position is set at twice the ticks, so for example StepAt(kT) puts 200000 in the track
        // position.
        sound.position = static_cast<uint32_t>(ticks * 2);
        Step(std::move(keys), pads);
    }

    std::vector<Event> Strikes() const
    {
        std::vector<Event> out;
        for (const Event& e : recorder.events)
            if (e.kind == "strike")
                out.push_back(e);
        return out;
    }

    std::filesystem::path root;
    SongFolder song;
    TestUnitHost host;
    LuFileSystem gameFiles;
    TSimMusicClock clock;
    PositionSound sound{clock};
    TSimMusicInput input;
    Recorder recorder;
    std::unique_ptr<TMusicUnit> unit;
};

} // namespace

TEST_F(MusicPlay, WindowsAtTheirEdgesBeforeTheNote)
{
    // Edges seen from before the note: up to 1176 ticks early is class 3, up to 4704 is class 2,
    // up to 9408 is class 1, and at 9409 the strike finds no note (class 0, note -1). At about
    // 88.2 ticks per ms, 1146 ticks is 13 ms and 8820 is 100 ms.
    const std::pair<int64_t, Event> cases[] = {
        {1176, StrikeOf(0, 3, 0)}, {1177, StrikeOf(0, 2, 0)}, {4704, StrikeOf(0, 2, 0)},
        {4705, StrikeOf(0, 1, 0)}, {9408, StrikeOf(0, 1, 0)}, {9409, StrikeOf(0, 0, -1)},
        {1146, StrikeOf(0, 3, 0)} /* 13 ms */, {3528, StrikeOf(0, 2, 0)} /* 40 ms */,
        {8820, StrikeOf(0, 1, 0)} /* 100 ms */, {9702, StrikeOf(0, 0, -1)} /* 110 ms */,
    };
    for (const auto& [early, expected] : cases) {
        recorder.events.clear();
        Open();
        ToPlay();
        StepAt(kT - early, {kKeyA});
        EXPECT_EQ(Strikes(), std::vector<Event>{expected}) << early << " ticks early";
        // The gauge starts at 20; class 3 raises it to 21, class 2 leaves it at 20, and class 1 or
        // a strike on no note lowers it to 19.
        EXPECT_EQ(unit->Result(), expected.judgement <= 1 ? 19 : expected.judgement == 3 ? 21 : 20);
        unit->Finish();
    }
}

TEST_F(MusicPlay, WindowsAtTheirEdgesAfterTheNote)
{
    // The distance of a passed note is judgedTicks - time + 1.
    const std::pair<int64_t, Event> cases[] = {
        {1176, StrikeOf(0, 3, 0)}, {1177, StrikeOf(0, 2, 0)}, {9408, StrikeOf(0, 1, 0)}, {9409, StrikeOf(0, 0, -1)},
    };
    for (const auto& [late, expected] : cases) {
        recorder.events.clear();
        Open();
        ToPlay();
        // The step one tick earlier comes first, so the distance rule above gives the same edges
        // as before the note: 1176 late is class 3 and 9409 late finds nothing.
        StepAt(kT + late - 1);
        StepAt(kT + late, {kKeyA});
        EXPECT_EQ(Strikes(), std::vector<Event>{expected}) << late << " ticks late";
        unit->Finish();
    }
}

TEST_F(MusicPlay, UnstruckNoteIsMissedOnceItPassesTheWindow)
{
    Open();
    ToPlay();
    // Up to 9408 ticks past the note it can still be struck, so nothing is reported until the step
    // at 9409.
    StepAt(kT + 9406);
    StepAt(kT + 9407);
    StepAt(kT + 9408);
    EXPECT_TRUE(recorder.events.empty());
    StepAt(kT + 9409);
    EXPECT_EQ(recorder.events, (std::vector<Event>{{"miss", -1, -1, 0}}));
    EXPECT_EQ(unit->Result(), 19);
    EXPECT_EQ(unit->Mood(), 0);
}

TEST_F(MusicPlay, TwoNotesOfOneKeyTheBetterClassWinsThenTheEarlier)
{
    song.chart = {std::to_string(kT) + ", 0, A.WAV, a", std::to_string(kT + 3000) + ", 0, A.WAV, a"};
    Open();
    ToPlay();
    StepAt(kT + 1999);
    // The first note is 2000 ticks past (class 2) and the second is 1000 ahead (class 3), so the
    // better class wins and note 0 stays unstruck.
    StepAt(kT + 2000, {kKeyA});  // the first note passed by 2000 (class 2), the second 1000 ahead (class 3)
    EXPECT_EQ(Strikes(), std::vector<Event>{StrikeOf(0, 3, 1)});
    EXPECT_EQ(unit->Song().notes[0].state, 0);
    unit->Finish();

    recorder.events.clear();
    song.chart = {std::to_string(kT) + ", 0, A.WAV, a", std::to_string(kT + 100) + ", 0, A.WAV, a"};
    Open();
    ToPlay();
    // At 2000 and 2100 ticks early both notes are class 2, so the tie goes to note 0 and note 1
    // keeps state 0.
    StepAt(kT - 2000, {kKeyA});  // both class 2: the earlier one
    EXPECT_EQ(Strikes(), std::vector<Event>{StrikeOf(0, 2, 0)});
    EXPECT_EQ(unit->Song().notes[1].state, 0);
}

TEST_F(MusicPlay, ASecondStrikeOfTheSameKeyInOneStepDoesNothing)
{
    song.chart = {std::to_string(kT) + ", 0, A.WAV, a", std::to_string(kT + 50) + ", 0, A.WAV, a"};
    Open();
    ToPlay();
    // The first A takes note 0 on time. The second A in the same step is dropped even though note
    // 1 is only 50 ticks away, and S strikes lane 1 with no note.
    StepAt(kT, {kKeyA, kKeyA, kKeyS});
    EXPECT_EQ(Strikes(), (std::vector<Event>{StrikeOf(0, 3, 0), StrikeOf(1, 0, -1)}));
    // 35 is the score of one class 3 strike, as the sum in AGoodStrikeBreaksTheStreak also shows.
    EXPECT_EQ(unit->Score(), 35);
    EXPECT_EQ(unit->Result(), 20);  // +1 for the best strike, -1 for S on no note
}

TEST_F(MusicPlay, EasyRankIgnoresOuterKeysButPadLanesStrike)
{
    TMusicSettings easy;
    easy.rankMode = 2;
    // The only note, lane d at ten times kT, is far away, so each strike below lands on no note.
    song.chart = {std::to_string(kT * 10) + ", 0, A.WAV, d"};
    Open(easy);
    ToPlay();
    // In easy rank the A, S, L and semicolon keys produce no strike at all.
    StepAt(1000, {kKeyA, kKeyS, kKeyL, kKeySemicolon});
    EXPECT_TRUE(Strikes().empty());
    StepAt(2000, {}, {true, true, false, false, false, false, true, true});
    // Pad lanes 0, 1, 6 and 7 still strike, each on no note, so the gauge drops by four from 20 to
    // 16.
    EXPECT_EQ(Strikes(), (std::vector<Event>{StrikeOf(0, 0, -1), StrikeOf(1, 0, -1), StrikeOf(6, 0, -1),
                                             StrikeOf(7, 0, -1)}));
    EXPECT_EQ(unit->Result(), 16);
    // A lane held into the next step is not a new press.
    StepAt(3000, {}, {true});
    EXPECT_EQ(Strikes().size(), 4u);
}

TEST_F(MusicPlay, NormalRankFoldsGToF)
{
    song.chart = {std::to_string(kT) + ", 0, A.WAV, G"};
    Open();
    ToPlay();
    StepAt(kT - 100, {kKeyG});
    EXPECT_TRUE(Strikes().empty());
    StepAt(kT, {kKeyF});
    EXPECT_EQ(Strikes(), std::vector<Event>{StrikeOf(3, 3, 0)});
}

TEST_F(MusicPlay, HardRankKeepsEveryKey)
{
    TMusicSettings hard;
    hard.rankMode = 1;
    song.chart = {std::to_string(kT) + ", 0, A.WAV, G", std::to_string(kT) + ", 0, A.WAV, q"};
    Open(hard);
    ToPlay();
    StepAt(kT, {kKeyG, 0x10});
    EXPECT_EQ(Strikes(), (std::vector<Event>{StrikeOf(8, 3, 0), StrikeOf(10, 3, 1)}));
}

TEST_F(MusicPlay, AutoModePlaysEveryNoteAndScoresNothing)
{
    TMusicSettings automatic;
    automatic.autoMode = true;
    // The lyric line becomes notes[1] and is done silently: the 26 auto events are note 0 plus the
    // 25 lane d notes.
    song.chart.push_back(std::to_string(kT) + ", 0, @CN, , words");
    for (int i = 0; i < 25; ++i)
        song.chart.push_back(std::to_string(kT + 10000 * (i + 1)) + ", 0, B.WAV, d");
    Open(automatic);
    ToPlay();
    // Steps 2940 ticks apart, about 33 ms each, through kT + 300000, pressing D every step. In
    // auto mode none of these presses becomes a strike.
    for (int64_t t = 0; t < kT + 300000; t += 2940)
        StepAt(t, {kKeyD});
    EXPECT_EQ(recorder.events.size(), 26u);
    EXPECT_EQ(recorder.events[0], (Event{"auto", -1, -1, 0}));
    EXPECT_TRUE(Strikes().empty());
    EXPECT_EQ(unit->Score(), 0);
    // Each of the 26 auto notes raises the gauge by one: 20 + 26 = 46, while the score stays 0.
    EXPECT_EQ(unit->Result(), 46);
    EXPECT_EQ(unit->Song().notes[1].state, 1);  // the lyric entry is done
}

TEST_F(MusicPlay, StreakScoresAtGaugeFiftyNine)
{
    TMusicSettings easy;
    easy.rankMode = 2;  // "a" notes play themselves in easy rank
    song.chart.clear();
    for (int i = 0; i < 39; ++i)
        song.chart.push_back(std::to_string(kT + 100 * i) + ", 0, A.WAV, a");
    for (int i = 0; i < 11; ++i)
        song.chart.push_back(std::to_string(2 * kT + 10000 * i) + ", 0, B.WAV, d");
    Open(easy);
    ToPlay();
    StepAt(kT + 5000);
    // The 39 auto "a" notes bring the gauge from 20 to 59 before the lane d strikes.
    EXPECT_EQ(unit->Result(), 59);
    int32_t expected = 0;
    for (int i = 0; i < 11; ++i) {
        StepAt(2 * kT + 10000 * i, {kKeyD});
        // Each on-time strike adds 20 times the streak, capped at 10, plus 111: for example 131
        // for the first and 311 from the tenth on.
        expected += 20 * std::min(i + 1, 10) + 111;
        EXPECT_EQ(unit->Score(), expected) << i;
        EXPECT_EQ(unit->Streak(), std::min(i + 1, 10));
    }
    // Eleven class 3 strikes leave the gauge at 59.
    EXPECT_EQ(unit->Result(), 59);
}

TEST_F(MusicPlay, AGoodStrikeBreaksTheStreak)
{
    song.chart = {std::to_string(kT) + ", 0, A.WAV, a", std::to_string(kT + 20000) + ", 0, A.WAV, a",
                  std::to_string(kT + 40000) + ", 0, A.WAV, a"};
    Open();
    ToPlay();
    StepAt(kT, {kKeyA});
    // 3000 ticks early is class 2, within 4704, which scores 8. After that break the third on-time
    // strike leaves the streak at 1.
    StepAt(kT + 20000 - 3000, {kKeyA});
    StepAt(kT + 40000, {kKeyA});
    EXPECT_EQ(unit->Score(), 35 + 8 + 35);
    EXPECT_EQ(unit->Streak(), 1);
}

namespace {

// Auto notes (easy rank, key "a") that bring the gauge from 20 to 20 + count.
std::vector<std::string> GaugeNotes(int count)
{
    std::vector<std::string> chart;
    for (int i = 0; i < count; ++i)
        chart.push_back(std::to_string(kT + 100 * i) + ", 0, A.WAV, a");
    return chart;
}

} // namespace

TEST_F(MusicPlay, GaugeFortyEndsClearedThirtyNineAsksToContinue)
{
    TMusicSettings easy;
    easy.rankMode = 2;
    easy.waveTiming = false;
    song.trackMs = 5000;
    song.chart = GaugeNotes(20);
    // Timer timing with a 5000 ms track lets the play end on its own, without StepAt positions.
    Open(easy);
    for (int i = 0; i < 1000 && !host.unitDone; ++i)
        Step();
    // Twenty auto notes bring the gauge to 40, and the unit ends cleared with code 0 and no
    // continue prompt.
    EXPECT_EQ(host.endedWith, std::vector<int32_t>{0});
    EXPECT_EQ(unit->Result(), 40);
    unit->Finish();

    host.unitDone = false;
    host.endedWith.clear();
    // Nineteen notes leave the gauge at 39, which stops in phase 6 with system sound 1.
    song.chart = GaugeNotes(19);
    Open(easy);
    for (int i = 0; i < 1000 && unit->Phase() != 6; ++i)
        Step();
    ASSERT_EQ(unit->Phase(), 6);
    EXPECT_EQ(sound.systemSounds, std::vector<int32_t>{1});
    // 60 pulses, ten of 30, then 60: the answer is no.
    for (int i = 0; i < 419; ++i)
        Step();
    EXPECT_EQ(unit->Phase(), 6);
    EXPECT_EQ(unit->SubPhase(), 11);
    Step();
    EXPECT_EQ(unit->Phase(), 5);
    for (int i = 0; i < 30 && !host.unitDone; ++i)
        Step();
    // Ending after the unanswered prompt reports code 1.
    EXPECT_EQ(host.endedWith, std::vector<int32_t>{1});
}

TEST_F(MusicPlay, TheCountdownWaitsForSystemSounds)
{
    TMusicSettings timer;
    timer.waveTiming = false;
    song.trackMs = 1000;
    Open(timer);
    for (int i = 0; i < 1000 && unit->Phase() != 6; ++i)
        Step();
    ASSERT_EQ(unit->Phase(), 6);
    // While a system sound is busy the countdown stays in sub-phase 0 for any number of steps, and
    // it moves on the first step after the sound is free.
    sound.systemSoundBusy = true;
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_EQ(unit->SubPhase(), 0);
    sound.systemSoundBusy = false;
    Step();
    EXPECT_EQ(unit->SubPhase(), 1);
}

TEST_F(MusicPlay, ContinueYesPlaysAgainFromAFreshGauge)
{
    TMusicSettings timer;
    timer.waveTiming = false;
    song.trackMs = 5000;
    // 88200 ticks is 1000 ms at 88.2 ticks per ms, so the note is missed during the 5000 ms timer
    // play and the gauge falls to 19.
    song.chart = {"88200, 0, A.WAV, a"};
    Open(timer);
    for (int i = 0; i < 1000 && unit->Phase() != 6; ++i)
        Step();
    ASSERT_EQ(unit->Phase(), 6);
    EXPECT_EQ(unit->Result(), 19);
    // This key answers yes: the unit goes back to phase 3 with the gauge at 20 and note 0 reset to
    // unstruck.
    Step({0x15});
    EXPECT_EQ(unit->Phase(), 3);
    EXPECT_EQ(unit->Result(), 20);
    EXPECT_EQ(unit->Song().notes[0].state, 0);
    for (int i = 0; i < 1000 && unit->Phase() != 6; ++i)
        Step();
    Step({0x31});  // N
    EXPECT_EQ(unit->Phase(), 5);
    // The note is missed in both plays, one miss event each.
    EXPECT_EQ(recorder.events.size(), 2u);  // missed once in each play
}

TEST_F(MusicPlay, EscapeHeldASecondAborts)
{
    TMusicSettings timer;
    timer.waveTiming = false;
    Open(timer);
    for (int i = 0; i < 1000 && unit->Phase() != 3; ++i)
        Step();
    input.SetEscape(true);
    // Thirty held steps are not enough; the 31st aborts the play into phase 5.
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_EQ(unit->Phase(), 3);
    Step();
    EXPECT_EQ(unit->Phase(), 5);
    EXPECT_TRUE(unit->Aborted());
    for (int i = 0; i < 30 && !host.unitDone; ++i)
        Step();
    // An aborted play ends with code 2.
    EXPECT_EQ(host.endedWith, std::vector<int32_t>{2});
    unit->Finish();

    // During the curtain the game ends at once.
    host.unitDone = false;
    host.endedWith.clear();
    input.SetEscape(false);
    Open(timer);
    Step();
    input.SetEscape(true);
    // Escape held from the second step, still in the curtain, ends the game with code 2 without a
    // play phase.
    for (int i = 0; i < 31; ++i)
        Step();
    EXPECT_EQ(host.endedWith, std::vector<int32_t>{2});
}

TEST_F(MusicPlay, TimerTimingRunsOnWhileAStalledTrackHoldsWaveTiming)
{
    TMusicSettings automatic;
    automatic.autoMode = true;
    automatic.waveTiming = false;
    // stalled is a local declared after the fixture's members, so it is destroyed before them;
    // unit.reset at the end removes the unit first.
    TSimMusicSound stalled(clock);
    stalled.stallAtMs = 0;
    song.Write();
    unit = std::make_unique<TMusicUnit>(host, TMusicDevices{&stalled, &clock, &input});
    unit->Settings() = automatic;
    unit->SetSongFolder(LuStrW::FromUtf8(song.dir.string()));
    unit->SetListener(&recorder);
    ASSERT_TRUE(unit->Init("QL01"));
    unit->Start();
    for (int i = 0; i < 250; ++i)
        Step();
    // On the timer the chart's one auto note plays although the track never advances.
    EXPECT_EQ(recorder.events.size(), 1u);
    unit->Finish();

    recorder.events.clear();
    automatic.waveTiming = true;
    unit = std::make_unique<TMusicUnit>(host, TMusicDevices{&stalled, &clock, &input});
    unit->Settings() = automatic;
    unit->SetSongFolder(LuStrW::FromUtf8(song.dir.string()));
    unit->SetListener(&recorder);
    ASSERT_TRUE(unit->Init("QL01"));
    unit->Start();
    for (int i = 0; i < 250; ++i)
        Step();
    // Wave timing follows the stalled track, so the note is never reached.
    EXPECT_TRUE(recorder.events.empty());
    unit.reset();  // before the sound it plays through
}

TEST_F(MusicPlay, MemorySavingKeepsSixteenSoundsDecoded)
{
    TMusicSettings saving;
    saving.autoMode = true;
    saving.memorySaving = true;
    song.keySounds.clear();
    song.chart.clear();
    for (int i = 0; i < 20; ++i) {
        song.keySounds.push_back("K" + std::to_string(i) + ".WAV");
        song.chart.push_back(std::to_string(kT + 3000 * i) + ", 0, K" + std::to_string(i) + ".WAV, d");
    }
    Open(saving);
    ToPlay();
    // With memory saving no key sound is decoded when play begins.
    EXPECT_EQ(sound.LiveBuffers(), 0);
    for (int i = 0; i < 20; ++i)
        StepAt(kT + 3000 * i);
    EXPECT_EQ(sound.played.size(), 20u);
    // After 20 different sounds have played, 16 stay decoded; Finish releases them all.
    EXPECT_EQ(sound.LiveBuffers(), 16);
    unit->Finish();
    EXPECT_EQ(sound.LiveBuffers(), 0);
}

TEST_F(MusicPlay, AFailedLoadAnswersFalseAndSaysWhy)
{
    song.chart = {"bad, 0, A.WAV, a"};
    song.Write();
    unit = std::make_unique<TMusicUnit>(host, TMusicDevices{&sound, &clock, &input});
    unit->SetSongFolder(LuStrW::FromUtf8(song.dir.string()));
    EXPECT_FALSE(unit->Init("QL01"));
    EXPECT_NE(unit->LoadLog().First().find("song/Song.txt:1"), std::string::npos);
    unit->Finish();
    // A failed Init followed by Finish leaves no sound buffer behind.
    EXPECT_EQ(sound.LiveBuffers(), 0);
}

TEST_F(MusicPlay, DrawListPlacesNotesOnTheStaff)
{
    song.chart = {std::to_string(kT) + ", 0, A.WAV, a", std::to_string(kT) + ", 0, A.WAV, ;"};
    Open();
    ToPlay();
    // 29400 ticks puts the note 100 pixels right of the judgement line at x 124, which is 294
    // ticks per pixel.
    StepAt(kT - 29400);  // 100 pixels ahead of the line
    ASSERT_EQ(unit->DrawList().size(), 2u);
    EXPECT_EQ(unit->DrawList()[0].x, 124 + 100);
    EXPECT_EQ(unit->DrawList()[0].y, 130);
    // The "a" note is drawn on y 130 and the semicolon note on y 48 with sprite 5.
    EXPECT_EQ(unit->DrawList()[1].y, 48);
    EXPECT_EQ(unit->DrawList()[1].sprite, 5);
    StepAt(kT, {kKeyA});
    EXPECT_EQ(unit->DrawList()[0].y, 130 + 16);  // struck: lowered, then it rises back
    LuImage picture;
    EXPECT_TRUE(host.DrawPanelPicture(*unit->UnitPanel(), picture));
}

namespace {

// A note at 1,200 ms; the key is pressed on time but read by a step 100 ms later.
constexpr int32_t kNoteMs = 1200;

} // namespace

TEST_F(MusicPlay, TimestampedKeysAreJudgedWhenTheyWerePressed)
{
    for (bool timestamps : {false, true}) {
        recorder.events.clear();
        // 1200 * 882 / 10 = 105840 ticks, the note's time in ticks.
        song.chart = {std::to_string(kNoteMs * 882 / 10) + ", 0, A.WAV, a"};
        TMusicSettings settings;
        settings.waveTiming = false;
        settings.timestampedJudging = timestamps;
        Open(settings);
        ToPlay();
        // Steps stop once one more step of about 33 ms would reach 1300 ms, so the next step's
        // clock reads roughly 100 ms after the note.
        while (clock.TimerMs() + 33 < kNoteMs + 100)
            Step();
        // The key carries the note's own moment as its press time but is read only by this later
        // step.
        input.SetStepAt({{kKeyA, kNoteMs}});
        clock.Advance();
        unit->Keys(1, nullptr);
        // With timestamps the press counts at 1200 ms (class 3); without them it is judged about
        // 100 ms late (class 1).
        EXPECT_EQ(Strikes(), std::vector<Event>{StrikeOf(0, timestamps ? 3 : 1, 0)}) << timestamps;
        unit->Finish();
    }
}

TEST_F(MusicPlay, AudioOffsetShiftsTheClock)
{
    for (int32_t offset : {0, 100}) {
        recorder.events.clear();
        song.chart = {std::to_string(kNoteMs * 882 / 10) + ", 0, A.WAV, a"};
        TMusicSettings settings;
        settings.waveTiming = false;
        settings.audioOffsetMs = offset;
        Open(settings);
        ToPlay();
        // Press at 1,100 ms on the timer: 100 ms early, or on time with the offset.
        while (clock.TimerMs() + 33 < 1100)
            Step();
        Step({kKeyA});
        // Without the offset the press is about 100 ms early (class 1); the 100 ms offset moves
        // the clock so it is on time (class 3).
        EXPECT_EQ(Strikes(), std::vector<Event>{StrikeOf(0, offset ? 3 : 1, 0)}) << offset;
        unit->Finish();
    }
}

TEST_F(MusicPlay, NotesOutOfOrderInTheChartAreAllPlayed)
{
    TMusicSettings automatic;
    automatic.autoMode = true;
    song.chart.clear();
    for (int i = 0; i < 50; ++i)
        song.chart.push_back(std::to_string(kT + 10000 * i) + ", 0, A.WAV, a");
    // The fourth chart line now holds the latest time in the chart, 700000 ticks.
    song.chart[3] = "700000, 0, B.WAV, a";  // after every other note, still inside the 10-second track
    Open(automatic);
    ToPlay();
    for (int64_t t = 0; t < 720000; t += 2940)
        StepAt(t);
    std::vector<Event> expected;
    for (int32_t i = 0; i < 50; ++i)
        expected.push_back({"auto", -1, -1, i});
    // Notes are numbered in time order, so events run 0 to 49 and the moved line ends up last.
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(unit->Song().notes[49].line, 4);  // the moved note is played last
}

TEST_F(MusicPlay, TheGameRefusesPicturesAndTracksItCannotShowOrPlay)
{
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"a stage picture larger than the stage",
         [&] {
             WriteFile(song.dir / "song" / "big.png", PngHeaderOnly(16384, 16384));
             WriteFile(song.dir / "song" / "Anime_cn.txt", "[Load]\nBGPIC,0,big.png\n[Init]\n[Before]\n[Perform]\n[After]\n");
         },
         "song/Anime_cn.txt:2: the picture \"big.png\" is 16384 x 16384"},
        {"a backing track that decodes to 0 ms",
         [&] { WriteFile(song.dir / "song.wav", WaveFileWith(255, 4294967295u, 64, 0, 4080)); },
         "song.wav: has 255 channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes a good song first and then spoils one file, so the failure comes from
        // that file alone.
        song.Write();
        c.spoil();
        unit = std::make_unique<TMusicUnit>(host, TMusicDevices{&sound, &clock, &input});
        unit->SetSongFolder(LuStrW::FromUtf8(song.dir.string()));
        EXPECT_FALSE(unit->Init("QL01"));
        // rfind with position 0 checks that the first log line starts with the reason.
        EXPECT_EQ(unit->LoadLog().First().rfind(c.reason, 0), 0u) << unit->LoadLog().First();
        unit->Finish();
        EXPECT_EQ(sound.LiveBuffers(), 0);
    }
}
