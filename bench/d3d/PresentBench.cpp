// Frame cost: composing and presenting a whole frame and a frame with a small changed area,
// against a plain copy of the 1280 x 720 picture measured in the same run. Runs on the headless
// drivers (software renderer), on the main thread, so no pacing applies.
#include "app/DisplayState.h"
#include "app/GameLocks.h"
#include "app/Presenter.h"
#include "os/OsWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// This is the picture size used by Source's rectangles and by both plain-copy measurements (1280 ×
// 720 × 4 = 3,686,400 bytes per copy).
constexpr int kW = 1280;
constexpr int kH = 720;

struct Source : TPresentSource {
    // These return fixed answers: menu state, cursor mode 0 and a pointer held at 400, 300.
    int32_t DisplayState() override { return kStateMenu; }
    int32_t CursorMode() override { return 0; }
    os::PointerState Pointer() override { return {400, 300, true}; }
    void DrawPanels(LuBaseImage& image) override
    {
        // The colour changes on every call, so each whole frame differs from the previous one; the
        // alpha byte is forced to FF.
        image.FillRect(0, 0, kW - 1, kH - 1, 0xFF000000u | colour++);
    }
    void DrawPanelChanges(LuBaseImage& image, LuRectSet& changed) override
    {
        // x stays within 0..1199 and y within 0..649, so the 64-pixel square fits: x+63 is at most
        // 1262 and y+63 at most 712. For colour=1, x is 37 and y is 53.
        const int x = int(colour * 37 % 1200), y = int(colour * 53 % 650);
        image.FillRect(x, y, x + 63, y + 63, 0xFF000000u | colour++);
        changed.Add({x, y, x + 64, y + 64});
    }
    uint32_t colour = 1;
};

// Nanoseconds per plain copy of the picture, measured once.
double MemcpyNs()
{
    // The static lambda runs once, on the first Report call, and averages 200 copies.
    static const double ns = [] {
        std::vector<uint32_t> a(size_t(kW) * kH, 1), b(size_t(kW) * kH);
        const int rounds = 200;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            std::memcpy(b.data(), a.data(), a.size() * 4);
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
        }
        const auto t1 = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::nano>(t1 - t0).count() / rounds;
    }();
    return ns;
}

struct Screen {
    os::AppWindow window;
    TGameLocks locks;
    Source source;
    // It is declared after window, locks and source, so those are built before the presenter and
    // destroyed after it.
    std::unique_ptr<TPresenter> presenter;
    Screen()
    {
        window.Create("bench", os::kScreenWindowed, kH);
        presenter = std::make_unique<TPresenter>(window, locks, source);
        presenter->ShowMode(2, kH, false);
        presenter->CreateResources(nullptr);
    }
};

void Report(benchmark::State& state, double totalNs)
{
    // For example, a 1.8 ms frame against a 0.6 ms copy gives x_memcpy = 3.
    const double perFrame = totalNs / double(state.iterations());
    state.counters["x_memcpy"] = perFrame / MemcpyNs();
}

void BM_PlainCopyOfThePicture(benchmark::State& state)
{
    std::vector<uint32_t> a(size_t(kW) * kH, 1), b(size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_memcpy"] = 1.0;
}

void BM_WholeFrame(benchmark::State& state)
{
    Screen s;
    // t0 is taken after Screen is built, so window and resource setup stay outside the measured
    // total.
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        s.presenter->RenderFrame();
    Report(state, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
}

void BM_SmallChangedArea(benchmark::State& state)
{
    Screen s;
    // One whole frame is rendered first, so each incremental frame starts from a composed picture.
    s.presenter->RenderFrame();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        s.presenter->RenderIncremental(1);
    Report(state, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
}

BENCHMARK(BM_PlainCopyOfThePicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallChangedArea)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // The platform is brought up before benchmark::Initialize and shut down after
    // benchmark::Shutdown; if it fails, main returns 1 and runs nothing.
    if (!os::InitPlatform(true))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    os::ShutdownPlatform();
    return 0;
}
