// The stage against the 33 ms frame: one step of every transition type, the busiest stage frame
// (animated background, three characters with blinking eyes and features, heavy rain) repainted
// whole, and the time a new background takes from the script's request to its first shown frame,
// with the picture decoded on the frame's thread and on the loader thread. Prints a table of each
// figure next to the frame period and the plain cross-fade measured in the same run.
#include "adventure/TScreenTransition.h"
#include "adventure/TStageUnit.h"
#include "engine/base/LuFileSystem.h"
#include "engine/base/LuRandom.h"
#include "engine/image/LuPngWrite.h"
#include "tests/support/TestUnitHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <time.h>

namespace {

constexpr int32_t kW = 1280;
constexpr int32_t kH = 720;
constexpr double kFrameMs = 1000.0 / 30.0;

// CPU time of the calling thread in milliseconds: what a frame itself costs, whatever else the
// shared machine runs meanwhile.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// ---- pictures ----------------------------------------------------------------------------------

void Paint(LuImage& image, uint32_t seed)
{
    image.SetFormat(kLuFormatX888);
    image.SetSize(kW, kH);
    image.Create();
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW * 4; ++x)
            image.Row(y)[x] = static_cast<uint8_t>((x / 7 + y / 3 + static_cast<int32_t>(rng() % 5)) & 255);
}

// A smooth BGRA picture with an alpha that fades out at the edges, like a portrait.
std::vector<uint8_t> Picture(int32_t w, int32_t h, uint32_t seed, bool edgeAlpha)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>((x + y + static_cast<int32_t>(rng() % 9)) & 255);
            const int32_t edge = std::min({x, y, w - 1 - x, h - 1 - y});
            p[3] = edgeAlpha ? static_cast<uint8_t>(std::min(255, edge * 8)) : 255;
        }
    }
    return px;
}

class GameFolder {
public:
    GameFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lucent-stagebench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        for (const char* sub : {"/game", "/bg", "/chars"})
            std::filesystem::create_directories(path_ + sub);
        Png("/bg/bg010.png", Picture(kW, kH, 1, false), kW, kH);
        Png("/bg/bg020.png", Picture(kW, kH, 2, false), kW, kH);
        Png("/bg/bg014.png", Picture(kW, kH, 3, false), kW, kH);
        Png("/bg/an014d.png", Picture(kW, kH * 2, 4, false), kW, kH * 2);
        for (int32_t c = 1; c <= 3; ++c) {
            char name[64];
            std::snprintf(name, sizeof name, "/chars/chr%03d.png", c);
            Png(name, Picture(420, 640, 10 + c, true), 420, 640);
            std::snprintf(name, sizeof name, "/chars/eye%03d.png", c);
            Png(name, Picture(120, 60, 20 + c, true), 120, 60);
            std::snprintf(name, sizeof name, "/chars/fea%03d.png", c);
            Png(name, Picture(80, 60, 30 + c, true), 80, 60);
        }
        Write("/game/EyeAnime.csv", "ROW,#CHR,#X,#Y\n#,1,150,120\n#,2,150,120\n#,3,150,120\n");
        Write("/game/FeaAnime.csv", "ROW,#CHR,#X,#Y\n#,1,170,200\n#,2,170,200\n#,3,170,200\n");
        Write("/game/BGAnime.csv", "ROW,#PIC,#VAR,#FRAMES,#WAIT\n#,14,d,2,4\n");
        WriteSnow();
    }
    ~GameFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::unique_ptr<LuFileSystem> Mount(const char* sub) const
    {
        auto files = std::make_unique<LuFileSystem>();
        files->MountFolder(LuStrW::FromUtf8(path_ + sub));
        return files;
    }

private:
    // A 24-bit BMP of 44 x 14 grey pixels for the flakes.
    void WriteSnow()
    {
        std::string bmp = "BM";
        auto put32 = [&bmp](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bmp += static_cast<char>((v >> (8 * i)) & 255);
        };
        const uint32_t row = 44 * 3;
        put32(54 + row * 14), put32(0), put32(54), put32(40), put32(44), put32(14);
        bmp += '\1', bmp += '\0', bmp += '\x18', bmp += '\0';
        put32(0), put32(row * 14), put32(2835), put32(2835), put32(0), put32(0);
        bmp.append(static_cast<size_t>(row) * 14, '\x80');
        Write("/game/Snow.bmp", bmp);
    }
    void Png(const std::string& name, const std::vector<uint8_t>& bgra, int32_t w, int32_t h)
    {
        std::vector<uint8_t> png;
        LuEncodePngBgra(bgra.data(), w, h, w * 4, png);
        Write(name, std::string(png.begin(), png.end()));
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(path_ + name, std::ios::binary) << bytes;
    }
    std::string path_;
};

GameFolder& Folder()
{
    static GameFolder folder;
    return folder;
}

// The stage on the folder's sources, shown on a root panel.
struct Stage {
    TestUnitHost host;
    std::unique_ptr<LuFileSystem> game = Folder().Mount("/game");
    TStageUnit stage{host};
    LuRandom random;
    LuImage frame;
    bool started = false;
    Stage()
    {
        stage.SetRandom(&random);
        started = stage.Start(game.get(), Folder().Mount("/bg"), Folder().Mount("/chars"));
        frame.SetFormat(kLuFormatX888);
        frame.SetSize(kW, kH);
        frame.Create();
        host.root.AddChildPanel(stage.StagePanel());
    }
    ~Stage() { host.root.RemoveChildPanel(stage.StagePanel()); }
    void Show(int32_t bg, int32_t extra, int32_t effect)
    {
        TStageDescription& d = stage.Description();
        d.targetBG = bg;
        d.targetChar[0] = 1, d.targetChar[1] = 2, d.targetChar[2] = 3;
        d.weatherExtra = extra;
        d.rainLevel = 4;
        stage.ApplyStage(effect);
    }
    // One frame: the update and a whole repaint of the stage.
    void Frame()
    {
        stage.Update(1, false);
        stage.StagePanel()->PaintAll(frame);
    }
};

// ---- transitions --------------------------------------------------------------------------------

struct Pictures {
    TScreenTransition transition;
    LuImage dest;
    Pictures()
    {
        transition.CreatePictures();
        Paint(transition.OldPicture(), 1);
        Paint(transition.NewPicture(), 2);
        Paint(dest, 3);
        LuAlpha mask;
        mask.SetSize(kW, kH);
        mask.Create();
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                mask.Row(y)[x] = static_cast<uint8_t>((x * 239) / kW);
        transition.SetMask(mask);
        std::vector<uint8_t> dist, wave, amp;
        for (int r = 0; r < 360; ++r)
            for (int c = 0; c < 640; ++c) {
                const auto d = static_cast<uint16_t>(std::lround(std::sqrt(double(r * r + c * c)) / 4));
                dist.push_back(static_cast<uint8_t>(d)), dist.push_back(static_cast<uint8_t>(d >> 8));
            }
        for (int p = 0; p < 256; ++p)
            wave.push_back(static_cast<uint8_t>(127 + std::lround(120 * std::sin(p * 6.2831853 / 256))));
        for (int a = 0; a < 32; ++a)
            for (int s = 0; s < 255; ++s)
                amp.push_back(static_cast<uint8_t>(127 + std::lround((s - 127) / 127.0 * a * 8 / 31)));
        transition.Water().Assign(dist, wave, amp);
    }
};

Pictures& P()
{
    static Pictures pictures;
    return pictures;
}

void BM_CrossFadeReference(benchmark::State& state)
{
    Pictures& p = P();
    for (auto _ : state)
        p.dest.CrossFade(0, 0, p.transition.OldPicture(), 0, 0, p.transition.NewPicture(), 0, 0, kW, kH, 37);
}
BENCHMARK(BM_CrossFadeReference)->Unit(benchmark::kMillisecond);

// One drawn step of a transition type (restarted when it ends; the zooms, water and halo change
// their old picture, so it is painted again at each restart outside the timing).
void BM_TransitionStep(benchmark::State& state)
{
    Pictures& p = P();
    const auto type = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        if (!p.transition.Running()) {
            state.PauseTiming();
            Paint(p.transition.OldPicture(), 1);
            p.transition.Start(type, 100);
            p.transition.Advance(type >= 13 ? 9 : 3);
            state.ResumeTiming();
        }
        p.transition.Advance(1);
        p.transition.Draw(p.dest, 0, nullptr);
    }
}
BENCHMARK(BM_TransitionStep)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);

// ---- the stage ------------------------------------------------------------------------------

// Three characters with overlays over an animated rainy background, rain at its heaviest, the
// whole stage repainted every frame.
void BM_BusiestStageFrame(benchmark::State& state)
{
    Stage s;
    if (!s.started) {
        state.SkipWithError("stage did not start");
        return;
    }
    s.Show(1010, 2, 0);  // night rain: variant 4 of group 10, rain level 4 -> an014d
    s.stage.Update(1, true);
    for (auto _ : state)
        s.Frame();
    state.counters["weather mode"] = s.stage.Weather().Mode();
    state.counters["bg frames"] = s.stage.Background().choice.frames;
}
BENCHMARK(BM_BusiestStageFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The script asks for another background with a cross-fade; the time until the first frame of the
// transition is shown, decode included, with the picture decoded on the frame's own thread.
void BM_NewBackgroundOnFrameThread(benchmark::State& state)
{
    Stage s;
    int32_t bg = 10;
    s.Show(bg, 0, 0);
    double longestCpu = 0;
    for (auto _ : state) {
        bg = bg == 10 ? 20 : 10;
        const double cpu = ThreadCpuMs();
        s.Show(bg, 0, 3);
        s.Frame();
        longestCpu = std::max(longestCpu, ThreadCpuMs() - cpu);
        state.PauseTiming();
        s.stage.Update(1, true);
        state.ResumeTiming();
    }
    state.counters["frame cpu ms"] = longestCpu;
}
BENCHMARK(BM_NewBackgroundOnFrameThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the loader thread: the frames keep running (each one timed) while the picture
// decodes; reports the request-to-first-frame time and the longest frame during the wait.
void BM_NewBackgroundWithLoader(benchmark::State& state)
{
    Stage s;
    s.stage.StartLoaderThread([] { return Folder().Mount("/bg"); }, [] { return Folder().Mount("/chars"); });
    int32_t bg = 10;
    s.Show(bg, 0, 0);
    s.stage.Loader().WaitIdle();
    s.stage.Update(1, true);
    double longest = 0, longestCpu = 0, requestLongest = 0, finishCpu = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        bg = bg == 10 ? 20 : 10;
        const double requestCpu = ThreadCpuMs();
        s.Show(bg, 0, 3);
        requestLongest = std::max(requestLongest, ThreadCpuMs() - requestCpu);
        do {
            const auto start = std::chrono::steady_clock::now();
            const double cpu = ThreadCpuMs();
            const bool waiting = s.stage.Loading();
            s.Frame();
            const double spent = ThreadCpuMs() - cpu;
            if (waiting && s.stage.Loading())
                longestCpu = std::max(longestCpu, spent);
            else
                finishCpu = std::max(finishCpu, spent);
            longest = std::max(longest,
                               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            ++frames;
        } while (s.stage.Loading());
        state.PauseTiming();
        s.stage.Update(1, true);
        state.ResumeTiming();
    }
    state.counters["longest frame ms"] = longest;
    state.counters["longest waiting frame cpu ms"] = longestCpu;
    state.counters["scene put up frame cpu ms"] = finishCpu;
    state.counters["request cpu ms"] = requestLongest;
    state.counters["frames waited"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NewBackgroundWithLoader)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints each figure next to the frame period and the cross-fade.
class FrameReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const bool real = run.run_name.str().find("Stage") != std::string::npos ||
                              run.run_name.str().find("Background") != std::string::npos;
            ms_[run.run_name.str()] = real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            for (const auto& [name, counter] : run.counters)
                counters_[run.run_name.str() + " " + name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double fade = ms_.count("BM_CrossFadeReference") ? ms_["BM_CrossFadeReference"] : 0;
        std::printf("\n| measure | ms | x cross-fade (%.3f ms) | share of the 33.3 ms frame |\n|---|---|---|---|\n", fade);
        for (const auto& [name, ms] : ms_)
            std::printf("| %s | %.3f | %.2f | %.1f %% |\n", name.c_str(), ms, fade > 0 ? ms / fade : 0,
                        100.0 * ms / kFrameMs);
        for (const auto& [name, value] : counters_)
            std::printf("| %s | %.3f | | %.1f %% |\n", name.c_str(), value, 100.0 * value / kFrameMs);
    }

private:
    std::map<std::string, double> ms_;
    std::map<std::string, double> counters_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
