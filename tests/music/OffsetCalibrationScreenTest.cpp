// The audio offset calibration screen driven by simulated time and keys: taps on the clicks give
// the proposal, OK stores it, Escape and Cancel leave the setting alone.
#include "engine/image/LuImage.h"
#include "engine/image/LuPixelFormat.h"
#include "engine/sound/TDSound.h"
#include "game/host/Settings.h"
#include "music/ClickTrack.h"
#include "music/TMusicSimIO.h"
#include "music/TOffsetCalibrationScreen.h"
#include "engine/base/LuMemoryStream.h"
#include "platform/InputKeyCodes.h"
#include "platform/TDInputUnit.h"
#include "tests/platform/FakeInputBackend.h"
#include "tests/support/TestUnitHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Screen = TOffsetCalibrationScreen;

// Key moments are stamped on an input clock running 5 s ahead of game time.
class CalibrationHost : public TestUnitHost {
public:
    // Key stamps below kInputAhead are treated as unstamped and take the current time. Others are
    // shifted back by 5 s, for example a stamp of 15025 reads as 10025.
    static constexpr int64_t kInputAhead = 5000;
    uint64_t NowMsAtInput(int64_t inputMs) override
    {
        return inputMs < kInputAhead ? NowMs() : static_cast<uint64_t>(inputMs - kInputAhead);
    }
    TDSound* SoundDevice() override { return sound; }
    TDSound* sound = nullptr;
};

class CalibrationScreen : public ::testing::Test {
protected:
    static constexpr uint64_t kOpenMs = 10000;

    CalibrationScreen()
    {
        input.Init(std::make_unique<FakeInputBackend>(devices));
        input.EnableKeyboard();
        host.input = &input;
        // 7 is a value the tests expect to find unchanged whenever nothing is stored.
        host.config.musicAudioOffset = 7;
        screen.Attach(host.root);
        screen.SetClosedCallback([this](bool stored) { closes.push_back(stored); });
    }

    void Open()
    {
        // Every StepAt time is counted from this opening moment.
        host.nowMs = kOpenMs;
        screen.Open();
    }
    // One frame step at ms after the screen opened, with the keys pressed since the last one.
    void StepAt(int64_t ms, std::vector<TKeyEvent> keys = {})
    {
        for (const TKeyEvent& k : keys) {
            devices.events.push_back(k);
            // Each key is queued as a press followed at once by a release.
            devices.events.push_back(TKeyEvent{k.key, 0});
        }
        host.nowMs = kOpenMs + static_cast<uint64_t>(ms);
        screen.Frame(1);
    }
    // Taps the key at `lag` ms after every click (read by a step at that moment).
    void TapEveryClick(int32_t lag, int32_t key = kDikSpace)
    {
        for (int32_t i = 0; i < Screen::kClicks; ++i) {
            const int32_t click = screen.Calibration().ClickMs(i);
            // A negative lag taps in a step before the click's own step; otherwise the tap comes
            // in a step after it.
            if (lag < 0)
                StepAt(click + lag, {TKeyEvent{key, 1}});
            StepAt(click);
            if (lag >= 0)
                StepAt(click + lag, {TKeyEvent{key, 1}});
        }
    }
    // One interval past the last click, the listening period is over.
    void ToTheEnd() { StepAt(screen.Calibration().ClickMs(Screen::kClicks - 1) + Screen::kIntervalMs); }

    CalibrationHost host;
    FakeDevices devices;
    TDInputUnit input;
    Screen screen{host};
    std::vector<bool> closes;
};

TEST_F(CalibrationScreen, TapsFortyMillisecondsLateProposeMinusFortyAndOkStoresIt)
{
    Open();
    EXPECT_TRUE(screen.ScreenPanel()->IsShown());
    EXPECT_EQ(screen.CurrentState(), Screen::State::kListening);
    TapEveryClick(40);
    EXPECT_EQ(screen.Calibration().TapCount(), Screen::kClicks);
    // Taps 40 ms after each click propose an offset of -40.
    EXPECT_EQ(screen.Calibration().ProposedOffsetMs(), -40);
    EXPECT_EQ(host.config.musicAudioOffset, 7) << "nothing is stored before OK";
    EXPECT_EQ(screen.ClicksHeard(), Screen::kClicks);

    ToTheEnd();
    EXPECT_EQ(screen.CurrentState(), Screen::State::kDone);
    EXPECT_TRUE(screen.OkButton()->Enabled());
    // Return after the track has finished acts as OK, storing the proposal and closing the screen
    // with true.
    StepAt(screen.Calibration().ClickMs(Screen::kClicks - 1) + Screen::kIntervalMs + 500, {TKeyEvent{kDikReturn, 1}});
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_FALSE(screen.ScreenPanel()->IsShown());
    EXPECT_EQ(host.config.musicAudioOffset, -40);
    EXPECT_EQ(closes, std::vector<bool>{true});
}

TEST_F(CalibrationScreen, EscapeOrCancelLeavesTheSettingAlone)
{
    for (bool button : {false, true}) {
        closes.clear();
        Open();
        // Taps 30 ms before each click propose +30.
        TapEveryClick(-30);
        ASSERT_EQ(screen.Calibration().ProposedOffsetMs(), 30);
        if (button) {
            // The Cancel button's centre is turned into screen coordinates so the mouse events
            // land on it.
            int32_t x = screen.CancelButton()->Width() / 2, y = screen.CancelButton()->Height() / 2;
            screen.CancelButton()->LocalToScreen(x, y);
            host.root.MouseMove(0, x, y);
            host.root.MouseDown(0, 0, x, y);
            host.root.MouseUp(0, 0, x, y);
        } else {
            StepAt(9000, {TKeyEvent{kDikEscape, 1}});
        }
        EXPECT_FALSE(screen.IsOpen()) << button;
        EXPECT_EQ(host.config.musicAudioOffset, 7) << button;
        EXPECT_EQ(closes, std::vector<bool>{false}) << button;
    }
}

TEST_F(CalibrationScreen, StampedKeysCountAtTheirOwnMomentAndOnlyTapKeysCount)
{
    Open();
    // Steps every 1000/30 ms as the game runs them; each key is stamped 25 ms before its click.
    int32_t next = 0;
    for (int64_t frame = 0; next < Screen::kClicks; ++frame) {
        // Frames fall every 33 or 34 ms, so most taps are read by a step later than their stamp.
        const int64_t ms = frame * 1000 / 30;
        std::vector<TKeyEvent> keys;
        const int32_t tapMs = screen.Calibration().ClickMs(next) - 25;
        if (tapMs <= ms) {
            // Lane keys and the confirming keys tap; F1 and the arrows do not.
            const int32_t kinds[] = {kDikSpace, kDikReturn, kDikA, kDikSlash, kDikQ, kDikF1, kDikLeft};
            const int32_t key = kinds[next % 7];
            // The stamp is written in input-clock time; the host maps it back to 25 ms before the
            // click.
            keys.push_back(TKeyEvent{key, 1, static_cast<int64_t>(kOpenMs) + tapMs + CalibrationHost::kInputAhead});
            ++next;
        }
        StepAt(ms, keys);
    }
    EXPECT_EQ(screen.Calibration().TapCount(), Screen::kClicks - 2) << "the F1 and Left keys do not tap";
    // Every counted tap keeps its own stamp, so the proposal is exactly 25 whatever frame read it.
    EXPECT_EQ(screen.Calibration().ProposedOffsetMs(), 25);
}

TEST_F(CalibrationScreen, TooFewTapsGiveNoProposalAndAgainStartsOver)
{
    Open();
    StepAt(screen.Calibration().ClickMs(0) + 10, {TKeyEvent{kDikSpace, 1}});
    StepAt(screen.Calibration().ClickMs(1) + 10, {TKeyEvent{kDikSpace, 1}});
    ToTheEnd();
    ASSERT_EQ(screen.CurrentState(), Screen::State::kDone);
    EXPECT_FALSE(screen.OkButton()->Enabled());
    StepAt(20000, {TKeyEvent{kDikReturn, 1}});
    // With only two taps OK stays disabled, Return does nothing and the setting keeps 7.
    EXPECT_TRUE(screen.IsOpen()) << "OK needs three taps";
    EXPECT_EQ(host.config.musicAudioOffset, 7);

    screen.Again();
    EXPECT_EQ(screen.CurrentState(), Screen::State::kListening);
    EXPECT_EQ(screen.Calibration().TapCount(), 0);
    EXPECT_EQ(screen.ClicksHeard(), 0) << "the track starts again from this step";
}

TEST_F(CalibrationScreen, KeysPressedBeforeItOpenedAreNotTaps)
{
    for (int i = 0; i < 40; ++i)
        devices.events.push_back(TKeyEvent{kDikSpace, i % 2 == 0 ? 1 : 0});
    Open();
    StepAt(screen.Calibration().ClickMs(0));
    EXPECT_EQ(screen.Calibration().TapCount(), 0);
}

TEST_F(CalibrationScreen, WithoutTheHeldKeyboardTheSystemKeyStateTaps)
{
    // With the keyboard released, the taps come from the system key state that Poll reads, not
    // from queued events.
    input.ReleaseKeyboard();
    Open();
    for (int32_t i = 0; i < 3; ++i) {
        devices.PressSystem(' ');
        input.Poll(1);
        StepAt(screen.Calibration().ClickMs(i) + 60);
        devices.PressSystem(' ', false);
        input.Poll(1);
        // The key goes up again before the next step, so each press is seen as one new tap.
        StepAt(screen.Calibration().ClickMs(i) + 100);
    }
    // Presses seen 60 ms after each click propose -60.
    EXPECT_EQ(screen.Calibration().ProposedOffsetMs(), -60);
    // This system key closes the screen without storing.
    devices.PressSystem(0x1B);
    input.Poll(1);
    StepAt(5000);
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_EQ(host.config.musicAudioOffset, 7);
}

TEST_F(CalibrationScreen, ShowsItsBoxOverTheParentDimmed)
{
    // In the screen's layout, as the game composes its frames.
    LuImage grey;
    ASSERT_TRUE(grey.SetBytesPerPixel(LuScreenBytesPerPixel()) && grey.SetSize(1280, 720) && grey.Create());
    grey.FillRect(0, 0, 1279, 719, LuColourToPixel(0x808080, grey.Format()));
    host.root.SetImage(&grey);
    Open();
    StepAt(100);
    LuImage picture;
    ASSERT_TRUE(picture.SetBytesPerPixel(LuScreenBytesPerPixel()) && picture.SetSize(1280, 720) && picture.Create());
    ASSERT_TRUE(host.CapturePicture(picture));
    // The 760 x 440 box is centred on the 1280 x 720 screen, so its corner is at (260, 140).
    const int32_t boxX = (1280 - 760) / 2, boxY = (720 - 440) / 2;
    EXPECT_EQ(picture.GetPixel(boxX, boxY) & 0xFFFFFF, LuColourToPixel(0x7078B0, picture.Format()) & 0xFFFFFF)
        << "the box's frame";
    EXPECT_EQ(picture.GetPixel(0, 0) & 0xFFFFFF, LuColourToPixel(0x464646, picture.Format()) & 0xFFFFFF)
        << "the screen below, darkened";
    screen.Cancel();
    host.root.SetImage(nullptr);
}

TEST_F(CalibrationScreen, TheClickTrackPlaysOnTheDeviceAndGoesWithTheScreen)
{
    TDSound sound;
    OsAudioConfig config;
    config.output = OsAudioOutput::Offline;
    sound.SetOutput(config);
    int window = 0;
    sound.SetWindow(&window);
    ASSERT_TRUE(sound.InitDevice());
    host.sound = &sound;
    const int32_t idle = sound.BufferCount();
    Open();
    // While the screen is open one extra sound buffer holds the click track; Cancel frees it.
    EXPECT_EQ(sound.BufferCount(), idle + 1);
    screen.Cancel();
    EXPECT_EQ(sound.BufferCount(), idle);
    Open();
    screen.Again();
    EXPECT_EQ(sound.BufferCount(), idle + 1) << "Again replays the same track";
    screen.Cancel();
    host.sound = nullptr;
    sound.ShutdownDevice();
}

TEST(ClickTrack, EveryTickStartsOnTheSampleOfItsMoment)
{
    const std::vector<uint8_t> wave = ClickTrackWave(1500, 750, 4, 44100);
    LuMemoryStream stream;
    ASSERT_EQ(stream.Write(wave.data(), static_cast<int32_t>(wave.size())), static_cast<int32_t>(wave.size()));
    stream.Rewind();
    uint32_t frames = 0, rate = 0;
    ASSERT_TRUE(DecodeSound(stream, kSoundWave, &frames, &rate));
    EXPECT_EQ(rate, 44100u);
    // 1500 + 750 * 4 = 4500 ms, and at 44100 Hz that is 198450 frames.
    EXPECT_EQ(frames, (1500u + 750u * 4) * 44100 / 1000);
    // Samples are read as 16-bit little-endian values after a 44-byte wave header.
    auto sample = [&](size_t i) { return static_cast<int16_t>(wave[44 + 2 * i] | (wave[45 + 2 * i] << 8)); };
    for (uint32_t tick = 0; tick < 4; ++tick) {
        // Tick 0 starts at sample 66150 (1500 ms), and each later tick 33075 samples after the one
        // before.
        const size_t at = (1500 + 750 * tick) * 44100 / 1000;
        EXPECT_EQ(sample(at - 1), 0) << tick;
        EXPECT_GT(sample(at), 15000) << tick;
    }
}

}  // namespace
