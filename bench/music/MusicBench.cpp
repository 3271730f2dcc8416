// Music game: the cost of one play step with 256 notes on the staff (the judgement scan, the
// draw list and composing the changed areas of the screen; presenting is not counted), next to
// a full repaint of the screen and the 33 ms of a frame; and how far the backing track's play
// cursor on the offline mixer strays from the exact position, next to the judgement windows.
#include "engine/base/LuFileSystem.h"
#include "engine/base/LuMemoryStream.h"
#include "engine/image/LuPngWrite.h"
#include "engine/sound/TDSound.h"
#include "engine/sound/TDSoundStream.h"
#include "music/TMusicSimIO.h"
#include "music/TMusicUnit.h"
#include "tests/support/TestUnitHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, so a path several folders deep under the song root can be
// written in one call.
void Write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Builds a WAV of the given number of silent frames with 44100 written as the rate and 4 bytes per
// frame, so Wave(441) carries 1,764 data bytes. The RIFF size field counts the 36 header bytes
// after it plus the data.
std::string Wave(uint32_t frames)
{
    std::string out = "RIFF";
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const uint32_t data = frames * 4;
    u32(36 + data);
    out += "WAVEfmt ";
    u32(16);
    out += std::string("\x01\x00\x02\x00", 4);
    u32(44100);
    u32(44100 * 4);
    out += std::string("\x04\x00\x10\x00", 4);
    out += "data";
    u32(data);
    out.append(data, '\0');
    return out;
}

std::string Png(int32_t w, int32_t h)
{
    // A w × h picture with 0xC0 in every byte, encoded as PNG from BGRA rows of w × 4 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0xC0), png;
    LuEncodePngBgra(pixels.data(), w, h, w * 4, png);
    return std::string(png.begin(), png.end());
}

// A song whose 1,023 notes crowd the staff: more than 256 of them on screen at any time.
fs::path MakeSong()
{
    const fs::path root = fs::temp_directory_path() / "lucent-bench-music";
    // The folder is removed first, so each Rig starts from the same tree rather than one left
    // behind by a previous run.
    fs::remove_all(root);
    const char* const pictures[] = {"SongCurtain.png", "SongSheet.png", "SongScoreFrame.png", "SongPopLarge.png",
                                    "SongPopSmall.png", "SongScore.png", "SongFrameLeft.png", "SongFrameRight.png",
                                    "SongFrameTop.png", "SongFrameBottom.png", "SongNote.png", "SongAlphabet.png",
                                    "SongGclef.png", "SongCapAuto.png", "SongCount.png", "SongCountYN.png"};
    // These three pictures get their specific sizes first. The loop then writes every other listed
    // name as 64 × 64, and its exists check keeps it from overwriting these three.
    Write(root / "game" / "SongSheet.png", Png(1013, 270));
    Write(root / "game" / "SongNote.png", Png(205, 198));
    Write(root / "game" / "SongAlphabet.png", Png(410, 105));
    for (const char* name : pictures)
        if (!fs::exists(root / "game" / name))
            Write(root / "game" / name, Png(64, 64));
    Write(root / "game" / "SongHitLamp.bmp", std::string());
    // 246 bytes: a 54-byte header and 8 × 8 pixels of 3 bytes. The first 30 header bytes come from
    // the array and the rest stay zero.
    std::vector<uint8_t> bmp(54 + 8 * 8 * 3, 0);
    const uint8_t header[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 1, 0, 24, 0};
    std::copy(std::begin(header), std::end(header), bmp.begin());
    Write(root / "game" / "SongHitLamp.bmp", std::string(bmp.begin(), bmp.end()));
    const fs::path song = root / "QL01";
    Write(song / "song" / "SONG.ID", "VER3.00\nQL01\n\n-\n-\n-\n-\n-\n");
    Write(song / "song" / "Anime_cn.txt", "[Load]\n[Init]\n[Before]\n[Perform]\n[After]\n");
    std::string chart;
    const char keys[] = "asdfjkl;";
    // Each chart line is a tick, 0, the key sound and one of eight keys in turn. Ticks start at
    // 88200 and are 880 apart, so the last of the 1,023 notes falls at 88200 + 1,022 × 880 =
    // 987,560.
    for (int i = 0; i < 1023; ++i)
        chart += std::to_string(88200 + i * 880) + ", 0, A.WAV, " + keys[i % 8] + "\n";
    Write(song / "song" / "Song.txt", chart);
    Write(song / "key" / "A.WAV", Wave(441));
    Write(song / "song.wav", Wave(44100 * 30));
    return root;
}

class PositionSound : public TSimMusicSound {
public:
    using TSimMusicSound::TSimMusicSound;
    // Returns whatever the benchmark last stored in position, so the track position the unit reads
    // is set by the benchmark.
    uint32_t TrackPositionBytes() override { return position; }
    uint32_t position = 0;
};

struct Rig {
    // sound is built from clock, which works because clock is declared before sound and so is
    // constructed first. unit is declared after the devices it is given, so it is destroyed before
    // them.
    explicit Rig(const fs::path& root) : sound(clock)
    {
        files.MountFolder(LuStrW::FromUtf8((root / "game").string()));
        host.gameFiles = &files;
        unit = std::make_unique<TMusicUnit>(host, TMusicDevices{&sound, &clock, &input});
        unit->Settings().wordMode = 0;
        unit->SetSongFolder(LuStrW::FromUtf8((root / "QL01").string()));
        // A failed Init only prints the first load-log line, and setup carries on.
        if (!unit->Init("QL01"))
            std::fprintf(stderr, "bench: %s\n", unit->LoadLog().First().c_str());
        unit->UnitPanel()->ActivateTree();
        unit->UnitPanel()->Show();
        unit->Start();
        // Steps until the unit reports phase 3, the same phase the play benchmark waits for after
        // each restart.
        while (unit->Phase() != 3)
            Step();
        picture.SetBytesPerPixel(LuScreenBytesPerPixel());
        picture.SetSize(1280, 720);
        picture.Create();
        // One full paint up front, so the picture holds every area and later DrawDirty calls only
        // need to redraw what changed.
        unit->UnitPanel()->PaintAll(picture);
    }
    void Step()
    {
        clock.Advance();
        unit->Keys(1, nullptr);
    }
    TestUnitHost host;
    LuFileSystem files;
    TSimMusicClock clock;
    PositionSound sound;
    TSimMusicInput input;
    std::unique_ptr<TMusicUnit> unit;
    LuImage picture;
};

// The clock walks over one screenful of notes again and again (2,940 ticks a step, 30 steps a
// second), so the staff always holds 256 notes.
void BM_PlayStep256(benchmark::State& state)
{
    Rig rig(MakeSong());
    uint32_t ticks = 88200 + 300000;
    size_t drawn = 0;
    for (auto _ : state) {
        // 2,940 ticks per step at 30 steps a second is 88,200 ticks a second. The byte position
        // ticks × 2 therefore runs at 176,400 bytes a second, which is 44100 frames of 4 bytes.
        ticks += 2940;
        // Once play passes 400,000 ticks beyond the start at 88200 + 300000, the song is restarted
        // with timing paused and ticks set back. The timed steps therefore always fall in the same
        // stretch of about 455 notes, 880 ticks apart.
        if (ticks > 88200 + 700000) {
            state.PauseTiming();
            rig.unit->Finish();
            rig.unit->Init("QL01");
            rig.unit->Start();
            while (rig.unit->Phase() != 3)
                rig.Step();
            ticks = 88200 + 300000;
            state.ResumeTiming();
        }
        rig.sound.position = ticks * 2;
        rig.Step();
        // Only the areas this step marked dirty are drawn. The marks are then cleared, so the next
        // step starts from none.
        rig.unit->UnitPanel()->DrawDirty(rig.picture, 0, 0);
        rig.unit->UnitPanel()->ClearDirty();
        // Kept from the last iteration and reported below as a counter.
        drawn = rig.unit->DrawList().size();
    }
    state.counters["notes_drawn"] = static_cast<double>(drawn);
    // 1000 / 30 ≈ 33.3 ms, one frame at 30 steps a second.
    state.counters["frame_budget_ms"] = 1000.0 / 30;
}
BENCHMARK(BM_PlayStep256)->Unit(benchmark::kMicrosecond);

// Reference: repainting the whole screen.
void BM_FullRepaint(benchmark::State& state)
{
    Rig rig(MakeSong());
    for (auto _ : state) {
        rig.unit->UnitPanel()->PaintAll(rig.picture);
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

// The backing track on the offline mixer: the play position the clock reads against the exact
// number of source frames played, over random pulls.
void CursorError()
{
    TDSound sound;
    int window = 1;
    sound.SetWindow(&window);
    OsAudioConfig config;
    config.output = OsAudioOutput::Offline;
    sound.SetOutput(config);
    // The mixer runs at 48000 while the source is 44100. After 48,000 rendered frames, the exact
    // source position is therefore 48,000 × 44100 / 48000 = 44,100 frames.
    sound.sampleRate = 48000;
    if (!sound.InitDevice()) {
        std::printf("cursor: the offline mixer cannot be opened\n");
        return;
    }
    sound.SetPrimaryFormat();
    auto source = std::make_unique<LuMemoryStream>();
    // 120 seconds of source, more than the 100 seconds rendered, so the track does not run out
    // during the measurement.
    const std::string wave = Wave(44100 * 120);
    source->Write(wave.data(), static_cast<int32_t>(wave.size()));
    source->Seek(0, 0);
    std::unique_ptr<TDSoundStream> track = sound.NewWaveStream(std::move(source));
    if (!track || !track->PlayBuffer(false)) {
        std::printf("cursor: the backing track cannot be made\n");
        return;
    }
    std::mt19937 rng(7);
    uint64_t rendered = 0;
    std::vector<double> errors;
    while (rendered < 48000ull * 100) {
        // Pulls of 1 to 4096 frames from a fixed seed, so the run repeats exactly. The loop stops
        // at 4,800,000 rendered frames, which is 100 s at 48000.
        const uint32_t n = 1 + rng() % 4096;
        sound.PumpOffline(n);
        rendered += n;
        const double exact = static_cast<double>(rendered) * 44100 / 48000;
        // The play position is in bytes, and dividing by 4, the bytes per frame that Wave writes,
        // gives source frames.
        const double got = track->GetPlayPosition() / 4.0;
        errors.push_back(std::abs(got - exact));
    }
    // Sorting places the 99th percentile at index size × 99 / 100 and the worst error last. The
    // lambda turns frames into ms at 44100 a second, and errors.back() * 2 turns frames into
    // ticks.
    std::sort(errors.begin(), errors.end());
    double sum = 0;
    for (double e : errors)
        sum += e;
    auto ms = [](double frames) { return frames * 1000 / 44100; };
    std::printf("cursor (offline mixer, %zu pulls over 100 s): mean %.3f ms, p99 %.3f ms, worst %.3f ms "
                "(%.0f ticks); judgement windows: best 13.3 ms (1,176 ticks), good 53.3 ms, fair 106.7 ms\n",
                errors.size(), ms(sum / double(errors.size())), ms(errors[errors.size() * 99 / 100]),
                ms(errors.back()), errors.back() * 2);
    track->StopBuffer();
    track.reset();
    sound.ShutdownDevice();
}

} // namespace

int main(int argc, char** argv)
{
    // Runs before the benchmarks, so its one line is printed ahead of the timing table.
    CursorError();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
