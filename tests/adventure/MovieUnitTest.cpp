// The movie unit: opening failures, pictures paced by frame steps, the skip rules, the window's
// movie mode and the sound, on small movies written by the test.
#include "EndingTestSupport.h"

#include "adventure/TMovieUnit.h"
#include "engine/image/LuRect.h"
#include "engine/sound/TDSound.h"
#include "os/OsInput.h"
#include "os/OsMovie.h"
#include "tests/support/TestUnitHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using endingtest::FakeKeys;
using endingtest::TempFolder;

namespace {

// Every picture of frame i is one flat grey level, so the picture tells which frame is shown.
int32_t LevelOf(int32_t frame)
{
    // Levels sit seven apart, so a picture whose grey has drifted by up to three still maps back
    // to its frame in FrameShown; frame 0 gives 20, frame 1 gives 27, frame 19 (the last of the
    // 20-picture movies) gives 153.
    return 20 + 7 * frame;
}

void FlatFrames(int32_t frame, uint8_t* bgra, int32_t stride, int32_t w, int32_t h)
{
    const auto v = static_cast<uint8_t>(LevelOf(frame));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Stride is in bytes per row and can exceed 4 * w; the row index is widened to
            // intptr_t before the multiply so the offset is computed at pointer width.
            uint8_t* p = bgra + static_cast<intptr_t>(y) * stride + 4 * x;
            // Blue, green and red get the same level, so any one channel identifies the frame;
            // alpha is opaque.
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
}

// The frame whose grey level is nearest to the picture's centre.
int32_t FrameShown(LuImage& picture)
{
    // Any channel serves because all three are equal; the mask keeps the lowest byte of the packed
    // colour at the centre of a 1280 by 720 picture.
    const int32_t v = static_cast<int32_t>(picture.GetPixel(640, 360) & 0xFF);
    // This inverts LevelOf, rounding to the nearest frame with +3: levels 24 to 30 give frame 1
    // (27 gives 10 / 7 = 1), 23 gives 0 and 31 gives 2.
    return (v - 20 + 3) / 7;
}

// A host that records what the window's movie mode is given.
class MovieHost : public TestUnitHost {
public:
    // The unit hands the window a drawing callback here; tests treat an empty drawer as movie mode
    // off, and the counter records each hand-over.
    void SetMovieDrawing(MovieDrawer drawer) override
    {
        this->drawer = std::move(drawer);
        ++drawerChanges;
    }
    // Stays null unless a test sets it, so by default movies open without a sound device and play
    // silent.
    TDSound* SoundDevice() override { return sound; }
    MovieDrawer drawer;
    int drawerChanges = 0;
    TDSound* sound = nullptr;
};

class MovieFixture : public testing::Test {
protected:
    // Each test gets its own temporary folder named after the test, mounted as the game files the
    // host hands to every unit.
    void SetUp() override
    {
        folder_ = std::make_unique<TempFolder>(
            std::string("movie-") + testing::UnitTest::GetInstance()->current_test_info()->name());
        // The mount takes a wide string, so the path goes through UTF-8.
        files_.MountFolder(LuStrW::FromUtf8(folder_->Path().string()));
        host_.gameFiles = &files_;
    }

    // frames pictures at fps, each a flat grey by its index.
    void WriteMovie(const std::string& name, int32_t frames, int32_t fps, bool sound = false, int32_t w = 160,
                    int32_t h = 96)
    {
        os::MovieWriteSettings settings;
        settings.width = w;
        settings.height = h;
        settings.fps = fps;
        settings.frames = frames;
        settings.sound = sound;
        // Picture i is filled with the flat grey LevelOf(i) over the whole w by h area.
        settings.draw = [w, h](int32_t i, uint8_t* bgra, int32_t stride) { FlatFrames(i, bgra, stride, w, h); };
        std::string error;
        // A failing ASSERT inside a void helper returns only from the helper; the calling test
        // carries on.
        ASSERT_TRUE(os::WriteMovieFile(folder_->File(name), settings, error)) << error;
    }

    void WriteBytes(const std::string& name, const std::string& bytes)
    {
        // The temporary stream writes and closes by the end of the statement; binary mode keeps
        // the bytes unchanged.
        std::ofstream(folder_->File(name), std::ios::binary) << bytes;
    }

    // EXPECT rather than ASSERT, because a helper returning a value cannot use ASSERT; a failure
    // is recorded and the unit is still returned.
    std::unique_ptr<TMovieUnit> Opened(const std::string& name)
    {
        auto unit = std::make_unique<TMovieUnit>(host_);
        EXPECT_TRUE(unit->Initialize());
        EXPECT_TRUE(unit->Open(name));
        return unit;
    }

    // The input unit owns the fake backend; keys_ keeps a raw pointer to it so tests can hold
    // keys, and setting host_.input turns on polling in Step.
    void UseKeys()
    {
        auto backend = std::make_unique<FakeKeys>();
        keys_ = backend.get();
        input_.Init(std::move(backend));
        host_.input = &input_;
    }

    // One frame step as the game thread runs it.
    void Step(TMovieUnit& unit)
    {
        // Order matters: the host frame advances, input is polled, the unit reads keys and then
        // advances its picture, so a key held before Step acts in that same step.
        host_.StepFrame();
        // Polling is skipped while the host has no input unit.
        if (host_.input != nullptr)
            input_.Poll(1);
        unit.Keys(1, host_.input);
        unit.Frame(1);
    }

    // Members are destroyed in reverse order; keys_ points into the backend owned by input_ and
    // must not be used after it.
    std::unique_ptr<TempFolder> folder_;
    LuFileSystem files_;
    MovieHost host_;
    TDInputUnit input_;
    FakeKeys* keys_ = nullptr;
};

TEST_F(MovieFixture, MissingOrUndecodableMoviesAreSkipped)
{
    WriteMovie("good.wmv", 3, 30);
    // A file of 4096 identical bytes that no decoder accepts as a movie.
    WriteBytes("garbage.wmv", std::string(4096, '\x5A'));
    WriteBytes("empty.wmv", "");
    WriteBytes("text.wmv", "this is not a movie at all\n");
    {
        // The first half of a good movie: it may open, but then plays what it has and ends.
        std::ifstream in(folder_->File("good.wmv"), std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only the first half of the good movie's bytes, so its index or data is cut off.
        WriteBytes("cut.wmv", whole.substr(0, whole.size() / 2));
    }
    struct Case {
        const char* name;
        bool opens;
    };
    // A name that climbs out of the mounted folder must not open, even though good.wmv exists
    // inside it.
    const Case cases[] = {
        {"good.wmv", true},   {"missing.wmv", false}, {"garbage.wmv", false},
        {"empty.wmv", false}, {"text.wmv", false},    {"../good.wmv", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMovieUnit unit(host_);
        ASSERT_TRUE(unit.Initialize());
        EXPECT_EQ(unit.Open(c.name), c.opens);
        EXPECT_EQ(unit.IsLoaded(), c.opens);
        // Opening loads the movie but does not start it; only Play does.
        EXPECT_FALSE(unit.IsRunning());
    }
    TMovieUnit cut(host_);
    ASSERT_TRUE(cut.Initialize());
    // The cut file may or may not open; if it plays, the 300-step cap keeps the loop finite and
    // the movie must stop before it.
    if (cut.Open("cut.wmv")) {
        cut.Play();
        for (int i = 0; i < 300 && cut.IsPlaying(); ++i)
            Step(cut);
        EXPECT_FALSE(cut.IsPlaying()) << "a cut movie ends";
    }
    // With no game files mounted, even a movie that exists cannot be opened.
    host_.gameFiles = nullptr;
    TMovieUnit noFiles(host_);
    ASSERT_TRUE(noFiles.Initialize());
    EXPECT_FALSE(noFiles.Open("good.wmv"));
}

// A movie of 10 pictures a second under 30 frame steps a second: each picture stays for three
// steps, whatever the wall clock does, and the movie stops after its last picture's time.
TEST_F(MovieFixture, PicturesFollowTheFrameSteps)
{
    // 20 pictures at 10 a second last 2000 ms, 100 ms each.
    WriteMovie("paced.wmv", 20, 10);
    std::vector<int32_t> firstRun;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The host's end record is cleared so each run's single ending is checked on its own.
        host_.unitDone = false;
        host_.endedWith.clear();
        auto unit = Opened("paced.wmv");
        unit->Play();
        ASSERT_TRUE(unit->IsPlaying());
        ASSERT_TRUE(unit->HasPicture()) << "the first picture is there as soon as playing starts";
        EXPECT_EQ(FrameShown(unit->Player().Picture()), 0);
        std::vector<int32_t> shown;
        int steps = 0;
        while (unit->IsPlaying() && steps < 200) {
            Step(*unit);
            ++steps;
            if (unit->HasPicture())
                shown.push_back(FrameShown(unit->Player().Picture()));
            if (unit->IsPlaying()) {
                // Step time at 30 steps a second, truncated: step 2 is 66 ms (picture 0), step 3
                // is 100 ms (picture 1); the clamp keeps picture 19 through the last 100 ms.
                const int64_t ms = int64_t{steps} * 1000 / 30;
                EXPECT_EQ(shown.back(), std::min<int64_t>(ms / 100, 19)) << "step " << steps;
            }
        }
        EXPECT_EQ(steps, 60) << "20 pictures of 100 ms end at 2000 ms";
        EXPECT_FALSE(unit->IsRunning());
        EXPECT_TRUE(unit->IsLoaded());
        EXPECT_EQ(host_.endedWith, std::vector<int32_t>{0}) << "the frame run ends once";
        // Played to its end, the result is -1; a stopped movie gives 0 instead.
        EXPECT_EQ(unit->Result(), -1);
        if (run == 0)
            firstRun = shown;
        else
            EXPECT_EQ(shown, firstRun) << "the same steps show the same pictures";
    }
}

TEST_F(MovieFixture, SeveralPulsesAtOnceSkipPictures)
{
    WriteMovie("paced.wmv", 20, 10);
    auto unit = Opened("paced.wmv");
    unit->Play();
    // 15 steps at 30 a second are 500 ms, so picture 5 shows directly, skipping 1 to 4.
    unit->UpdateMovie(15);  // 500 ms
    EXPECT_EQ(FrameShown(unit->Player().Picture()), 5);
    EXPECT_EQ(unit->Player().PictureMs(), 500);
    // Three more steps reach 600 ms, picture 6.
    unit->UpdateMovie(3);
    EXPECT_EQ(FrameShown(unit->Player().Picture()), 6);
}

TEST_F(MovieFixture, SkipKeysWorkOnlyAfterThirtyFramesAndNotWhenForbidden)
{
    // 90 pictures at 30 a second, three seconds.
    WriteMovie("long.wmv", 90, 30);
    UseKeys();
    // Return is held for exactly one Step and released afterwards.
    auto press = [&](TMovieUnit& unit) {
        keys_->Hold(os::kVkReturn, true);
        Step(unit);
        keys_->Hold(os::kVkReturn, false);
    };
    for (bool skippable : {true, false}) {
        SCOPED_TRACE(skippable);
        TMovieUnit unit(host_);
        ASSERT_TRUE(unit.Initialize());
        unit.SetSkippable(skippable);
        ASSERT_TRUE(unit.Open("long.wmv"));
        unit.Play();
        for (int i = 0; i < 29; ++i) {
            // Presses fall on odd i, so 14 presses land inside the first 29 steps and none may
            // stop the movie.
            i % 2 ? press(unit) : Step(unit);
        }
        EXPECT_TRUE(unit.IsPlaying()) << "not stopped during the first 30 frames";
        EXPECT_FALSE(unit.MayStop());
        Step(unit);
        EXPECT_TRUE(unit.MayStop());
        press(unit);
        EXPECT_EQ(unit.IsPlaying(), !skippable);
        // 29 steps, one more, and the press: 31 so far.
        int steps = 31;
        while (unit.IsPlaying() && steps < 200) {
            press(unit);
            Step(unit);
            steps += 2;
        }
        if (!skippable) {
            // 90 pictures at one a step need at least 90 steps, so an unskippable movie never
            // leaves the loop early.
            EXPECT_GE(steps, 90) << "a movie that may not be skipped plays to its end";
        }
    }
}

TEST_F(MovieFixture, AClickOnThePanelSkipsAfterThirtyFrames)
{
    WriteMovie("long.wmv", 90, 30);
    auto unit = Opened("long.wmv");
    unit->UnitPanel()->Show();
    unit->Play();
    Step(*unit);
    // One step in, a click on the panel does not stop the movie; after 31 steps the same click
    // does.
    host_.root.MouseDown(1, 0, 100, 100);
    EXPECT_TRUE(unit->IsPlaying());
    for (int i = 0; i < 30; ++i)
        Step(*unit);
    host_.root.MouseDown(1, 0, 100, 100);
    EXPECT_FALSE(unit->IsPlaying());
}

TEST_F(MovieFixture, TheWindowsMovieModeGetsThePicturesWhilePlaying)
{
    WriteMovie("paced.wmv", 20, 10);
    auto unit = std::make_unique<TMovieUnit>(host_, 0);
    ASSERT_TRUE(unit->Initialize());
    ASSERT_TRUE(unit->Open("paced.wmv"));
    // No drawer is handed to the window before Play.
    EXPECT_FALSE(host_.drawer);
    unit->Play();
    ASSERT_TRUE(host_.drawer);
    LuImage frame;
    // The calls are chained so the assert fails if any one of them fails.
    ASSERT_TRUE(frame.SetBytesPerPixel(4) && frame.SetSize(1280, 720) && frame.Create());
    LuRectSet changed;
    EXPECT_TRUE(host_.drawer(frame, &changed));
    EXPECT_FALSE(changed.IsEmpty());
    // A corner carries the picture's grey, so the 160 by 96 movie covers the 1280 by 720 frame.
    EXPECT_NEAR(int32_t(frame.GetPixel(10, 10) & 0xFF), LevelOf(0), 3);
    changed.Clear();
    EXPECT_TRUE(host_.drawer(frame, &changed));
    EXPECT_TRUE(changed.IsEmpty()) << "an unchanged picture is not drawn again";
    // Four steps are 133 ms, past 100 ms, so picture 1 is due.
    for (int i = 0; i < 4; ++i)
        Step(*unit);
    EXPECT_TRUE(host_.drawer(frame, &changed));
    EXPECT_NEAR(int32_t(frame.GetPixel(1279, 719) & 0xFF), LevelOf(1), 3);

    // The panel shows the same picture.
    LuImage shown;
    unit->UnitPanel()->Show();
    ASSERT_TRUE(host_.DrawPanelPicture(*unit->UnitPanel(), shown));
    EXPECT_NEAR(int32_t(shown.GetPixel(640, 360) & 0xFF), LevelOf(1), 3);
    endingtest::SavePicture(shown, "movie-frame.png");

    // Stopping takes the drawer back at once; the end is reported only at the next Step.
    unit->StopMovie();
    EXPECT_FALSE(host_.drawer) << "stopped, the movie gives the window nothing more";
    Step(*unit);
    EXPECT_EQ(host_.endedWith, std::vector<int32_t>{0}) << "the next mode is asked for";
    EXPECT_EQ(unit->Result(), 0);
}

TEST_F(MovieFixture, FramesOf1062RowsShowTheirMiddle)
{
    os::MovieWriteSettings settings;
    settings.width = 64;
    settings.height = 1062;
    settings.frames = 2;
    settings.draw = [](int32_t, uint8_t* bgra, int32_t stride) {
        for (int32_t y = 0; y < 1062; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                uint8_t* p = bgra + static_cast<intptr_t>(y) * stride + 4 * x;
                // If the middle 720 rows are shown they start at (1062 - 720) / 2 = 171, so
                // picture rows 8 and 711 come from source rows 179 and 882, inside this green
                // band.
                const bool middle = y >= 176 && y < 886;  // a margin for the codec's blocks
                p[0] = 0;
                // Bytes are in BGRA order: green inside the band, red outside.
                p[1] = middle ? 200 : 0;
                p[2] = middle ? 0 : 200;
                p[3] = 255;
            }
    };
    std::string error;
    ASSERT_TRUE(os::WriteMovieFile(folder_->File("tall.wmv"), settings, error)) << error;
    auto unit = Opened("tall.wmv");
    unit->Play();
    LuImage& picture = unit->Player().Picture();
    for (int32_t y : {8, 360, 711}) {
        const uint32_t c = picture.GetPixel(32, y);
        EXPECT_GT((c >> 8) & 0xFF, 150u) << "row " << y << " is green";
        EXPECT_LT((c >> 16) & 0xFF, 60u) << "row " << y;
    }
}

TEST_F(MovieFixture, TheSoundDecodesPieceByPieceAtTheAskedRate)
{
    WriteMovie("tone.wmv", 30, 30, true);
    WriteMovie("quiet.wmv", 30, 30, false);
    std::string error;
    auto decoder = os::MovieSoundDecoder::Open(os::FileMovieSource(folder_->File("tone.wmv")), 48000, error);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_EQ(decoder->FramesRead(), 0) << "opening decodes nothing";
    // 30 pictures at 30 a second are one second, about 48000 sample frames, allowed 10% either
    // way.
    EXPECT_NEAR(static_cast<double>(decoder->StatedFrames()), 48000.0, 48000.0 * 0.1);
    // Read in small pieces: each read gives what was asked until the end.
    std::vector<int16_t> samples;
    // Room for 1000 stereo frames, two samples each.
    std::vector<int16_t> piece(2 * 1000);
    int32_t got = 0;
    // Read counts in frames and returns how many it gave; a short read marks the end.
    while ((got = decoder->Read(piece.data(), 1000)) == 1000)
        samples.insert(samples.end(), piece.begin(), piece.end());
    // Only the 2 * got samples of the last short read are valid.
    samples.insert(samples.end(), piece.begin(), piece.begin() + 2 * got);
    EXPECT_TRUE(decoder->Ended());
    EXPECT_EQ(decoder->Read(piece.data(), 1000), 0);
    EXPECT_NEAR(static_cast<double>(samples.size()) / 2, 48000.0, 48000.0 * 0.1) << "one second of stereo";
    int16_t peak = 0;
    for (int16_t v : samples)
        peak = std::max<int16_t>(peak, v);
    EXPECT_GT(peak, 4000) << "the tone is heard";
    // From the start again, the same samples.
    ASSERT_TRUE(decoder->Rewind());
    std::vector<int16_t> again(samples.size());
    // A single read for the whole length returns all of it at once.
    EXPECT_EQ(decoder->Read(again.data(), static_cast<int32_t>(again.size() / 2)), static_cast<int32_t>(again.size() / 2));
    EXPECT_EQ(again, samples);

    // A movie without sound, or a rate of zero, gives no decoder.
    EXPECT_EQ(os::MovieSoundDecoder::Open(os::FileMovieSource(folder_->File("quiet.wmv")), 48000, error), nullptr);
    EXPECT_EQ(os::MovieSoundDecoder::Open(os::FileMovieSource(folder_->File("tone.wmv")), 0, error), nullptr);
    // The movie plays without a sound device.
    auto unit = Opened("tone.wmv");
    // The host has no sound device here, so the player opens without sound.
    EXPECT_FALSE(unit->Player().HasSound());
}

// Opening a long movie decodes none of its sound; playing decodes what the next seconds need,
// and the rest follows as the sound is heard.
TEST_F(MovieFixture, TheSoundIsDecodedAsItPlays)
{
    // 300 pictures at 30 a second, ten seconds of sound.
    WriteMovie("long.wmv", 300, 30, true);  // ten seconds
    TDSound sound;
    OsAudioConfig config;
    // Offline output plays into nothing; PumpOffline stands for the sound being heard.
    config.output = OsAudioOutput::Offline;
    sound.SetOutput(config);
    sound.sampleRate = 48000;
    int window = 0;
    sound.SetWindow(&window);
    ASSERT_TRUE(sound.InitDevice());
    host_.sound = &sound;
    {
        auto unit = Opened("long.wmv");
        ASSERT_TRUE(unit->Player().HasSound());
        EXPECT_EQ(unit->Player().SoundDecodedMs(), 0) << "opening decoded sound";
        unit->Play();
        const int64_t atStart = unit->Player().SoundDecodedMs();
        EXPECT_GT(atStart, 0);
        // Decoding on Play is bounded: some sound, at most three seconds.
        EXPECT_LE(atStart, 3000) << "playing decoded more than the first seconds";
        ASSERT_TRUE(sound.PumpOffline(48000 * 4));  // four seconds heard
        const int64_t later = unit->Player().SoundDecodedMs();
        // After four seconds heard, at least three more seconds are decoded, but not the whole
        // ten.
        EXPECT_GE(later, atStart + 3000);
        EXPECT_LE(later, 8000);
        unit->StopMovie();
        // Stop and Close run inside the block, before the device shuts down.
        unit->Close();
    }
    sound.ShutdownDevice();
}

TEST_F(MovieFixture, TheSoundPlaysWithThePicturesAndStopsWithThem)
{
    WriteMovie("tone.wmv", 30, 30, true);
    TDSound sound;
    OsAudioConfig config;
    config.output = OsAudioOutput::Offline;
    sound.SetOutput(config);
    sound.sampleRate = 48000;
    int window = 0;
    sound.SetWindow(&window);
    ASSERT_TRUE(sound.InitDevice());
    host_.sound = &sound;
    {
        auto unit = Opened("tone.wmv");
        ASSERT_TRUE(unit->Player().HasSound());
        // One buffer is the primary, the other is the movie's sound.
        EXPECT_EQ(sound.BufferCount(), 2) << "the primary and the movie's sound";
        unit->Play();
        for (int i = 0; i < 5; ++i)
            Step(*unit);
        unit->StopMovie();
        unit->Close();
        EXPECT_FALSE(unit->Player().HasSound());
    }
    // Closing releases the movie's buffer, leaving only the primary.
    EXPECT_EQ(sound.BufferCount(), 1);
    sound.ShutdownDevice();
}

}  // namespace
