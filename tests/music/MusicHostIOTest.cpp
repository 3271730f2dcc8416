// The music game on the game's own devices: key moments from the keyboard placed on game time,
// the timer read at such a moment, and the silence played after the backing track.
#include "MusicFixture.h"

#include "engine/base/LuFileSystem.h"
#include "engine/sound/TDSound.h"
#include "music/TMusicHostIO.h"
#include "music/TMusicUnit.h"
#include "platform/InputKeyCodes.h"
#include "platform/TDInputUnit.h"
#include "tests/platform/FakeInputBackend.h"
#include "tests/support/TestUnitHost.h"

#include <gtest/gtest.h>

using namespace musictest;

namespace {

// A host whose input clock runs 7 s ahead of game time (its own origin, as the window system's).
class InputClockHost : public TestUnitHost {
public:
    static constexpr int64_t kInputAhead = 7000;
    uint64_t NowMsAtInput(int64_t inputMs) override
    {
        if (inputMs < 0)
            return NowMs();
        return inputMs < kInputAhead ? 0 : static_cast<uint64_t>(inputMs - kInputAhead);
    }
    TDSound* SoundDevice() override { return sound; }
    TDSound* sound = nullptr;
};

TEST(HostMusicClock, TheTimerAtAKeysMomentLiesBetweenTheResetAndNow)
{
    InputClockHost host;
    THostMusicClock clock(host);
    host.nowMs = 1000;
    clock.ResetTimer();
    host.nowMs = 1100;
    ASSERT_EQ(clock.TimerMs(), 100u);
    const struct {
        int64_t inputMs;
        uint32_t timerMs;
    } cases[] = {
        {8060, 60},   // 40 ms before this step
        {8000, 0},    // at the reset
        {7900, 0},    // before the reset (pressed in the previous phase)
        {8100, 100},  // now
        {8250, 100},  // stamped after the reading: counts as now
        {-1, 100},    // unknown moment
    };
    for (const auto& c : cases)
        EXPECT_EQ(clock.TimerMsAt(c.inputMs), c.timerMs) << c.inputMs;
}

TEST(HostMusicInput, KeysCarryTheMomentTheKeyboardStampedThemWith)
{
    InputClockHost host;
    FakeDevices devices;
    TDInputUnit input;
    input.Init(std::make_unique<FakeInputBackend>(devices));
    THostMusicInput keys(host);
    TMusicKey out[4];
    EXPECT_EQ(keys.KeyEvents(out, 4), 0);  // no input unit anywhere

    keys.SetInput(&input);
    input.EnableKeyboard();
    devices.events.push_back(TKeyEvent{kDikA, 1, 8123});
    devices.events.push_back(TKeyEvent{kDikA, 0});
    ASSERT_EQ(keys.KeyEvents(out, 4), 2);
    EXPECT_EQ(out[0].code, kDikA);
    EXPECT_TRUE(out[0].pressed);
    EXPECT_EQ(out[0].atMs, 8123);
    EXPECT_FALSE(out[1].pressed);
    EXPECT_EQ(out[1].atMs, -1);
}

// A note at 1,200 ms of the play's timer; the key is pressed on time and read by a later step.
class HostMusicPlay : public ::testing::Test {
protected:
    static constexpr int32_t kNoteMs = 1200;

    void SetUp() override
    {
        root = TestFolder();
        song.dir = root / "QL01";
        song.chart = {std::to_string(kNoteMs * 882 / 10) + ", 0, A.WAV, a"};
        song.Write();
        WriteGamePictures(root / "game");
        gameFiles.MountFolder(LuStrW::FromUtf8((root / "game").string()));
        host.gameFiles = &gameFiles;
        input.Init(std::make_unique<FakeInputBackend>(devices));
        input.EnableKeyboard();
    }

    // Judges the key pressed at the note but read by the first step at or after readMs; answers
    // the strike's class (-2 when there was none).
    int32_t PressOnTimeReadAt(bool timestamps, uint32_t readMs)
    {
        TMusicUnit unit(host);
        unit.Settings().waveTiming = false;
        unit.Settings().timestampedJudging = timestamps;
        unit.Settings().wordMode = 0;
        unit.SetSongFolder(LuStrW::FromUtf8(song.dir.string()));
        struct Strikes : TMusicPlayListener {
            void OnStrike(uint32_t, int32_t, int32_t judgement, int32_t) override { classes.push_back(judgement); }
            void OnMiss(uint32_t, int32_t) override {}
            void OnAuto(uint32_t, int32_t) override {}
            std::vector<int32_t> classes;
        } strikes;
        unit.SetListener(&strikes);
        EXPECT_TRUE(unit.Init("QL01")) << unit.LoadLog().First();
        unit.Start();
        uint64_t playStart = 0;
        for (int i = 0; i < 200 && unit.Phase() != 3; ++i) {
            host.StepFrame();
            playStart = host.NowMs();
            unit.Keys(1, &input);
        }
        EXPECT_EQ(unit.Phase(), 3);
        auto nextStepMs = [&] { return static_cast<uint64_t>(host.frame + 1) * 1000 / 30; };
        while (nextStepMs() - playStart < readMs) {
            host.StepFrame();
            unit.Keys(1, &input);
        }
        devices.events.push_back(TKeyEvent{kDikA, 1, static_cast<int64_t>(playStart) + kNoteMs + InputClockHost::kInputAhead});
        devices.events.push_back(TKeyEvent{kDikA, 0});
        host.StepFrame();
        unit.Keys(1, &input);
        unit.Finish();
        return strikes.classes.size() == 1 ? strikes.classes[0] : -2;
    }

    std::filesystem::path root;
    SongFolder song;
    InputClockHost host;
    LuFileSystem gameFiles;
    FakeDevices devices;
    TDInputUnit input;
};

TEST_F(HostMusicPlay, AKeyFromTheKeyboardIsJudgedAtTheMomentItWasPressed)
{
    // Read by a step 100 to 133 ms late (a passed note counts from the step before: 67 to 100
    // ms): only fair at the step, the best class at the key's own moment.
    EXPECT_EQ(PressOnTimeReadAt(false, kNoteMs + 100), 1);
    EXPECT_EQ(PressOnTimeReadAt(true, kNoteMs + 100), 3);
}

TEST(HostMusicSound, SilenceAfterTheTrackIsTheDevicesOwnMadeOnce)
{
    InputClockHost host;
    THostMusicClock clock(host);
    {
        THostMusicSound withoutDevice(host, clock);
        withoutDevice.PlaySilence();  // nothing to play it on: nothing happens
    }
    TDSound sound;
    OsAudioConfig config;
    config.output = OsAudioOutput::Offline;
    sound.SetOutput(config);
    int window = 0;
    sound.SetWindow(&window);
    ASSERT_TRUE(sound.InitDevice());
    host.sound = &sound;
    {
        THostMusicSound music(host, clock);
        const int32_t before = sound.BufferCount();
        music.PlaySilence();
        EXPECT_EQ(sound.BufferCount(), before + 1);
        music.PlaySilence();
        EXPECT_EQ(sound.BufferCount(), before + 1);
    }
    EXPECT_EQ(sound.BufferCount(), 1) << "only the primary is left";
    sound.ShutdownDevice();
}

}  // namespace
