// One adventure frame step with a full message window (keys, frame, and the composition of the
// screen into a 1280 x 720 picture; no presentation), next to a full-screen cross-fade step.
#include "adventure/TAvgUnit.h"
#include "bench/image/RatioReporter.h"
#include "engine/base/LuFileSystem.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuPngWrite.h"
#include "engine/ui/LuPanelLoad.h"
#include "script/ScriptCompiler.h"
#include "script/ScriptFormat.h"
#include "script/ScriptSource.h"
#include "tests/support/TestUnitHost.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace {

// Four full lines a page, revealed at the normal speed, then a click; the scene repeats.
const char* const kStory = R"(script 1
scene s1:
    TextSpeed 100
    "The rain had not stopped since the morning, and the street lamps came on early.\nShe walked past the closed shops, counting the puddles and the lit windows above.\nSomewhere a radio played an old song about the sea, slow and a little out of tune.\nAt the corner she stopped, listened for a while, and then went on towards home."
    jump s1
)";

// This serves the compiled story from memory: the scene table as "Scene.tbl" and each script under
// its script file name.
class CompiledSource : public ScriptSource {
public:
    CompiledSource()
    {
        script::CompiledProject project = script::CompileProject({{"story/bench.lus", kStory}});
        files_["Scene.tbl"] = project.sceneTable;
        for (auto& [number, bytes] : project.scripts)
            files_[script::ScriptFileName(number)] = bytes;
    }
    // An unknown name gives nullopt. A known one returns a copy of its bytes.
    std::optional<std::vector<uint8_t>> Load(const std::string& name) override
    {
        auto it = files_.find(name);
        if (it == files_.end())
            return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, std::vector<uint8_t>> files_;
};

// A folder with the message window's pictures: a half-transparent background, a frame with a
// transparent middle, the wait icon.
class WindowPictures {
public:
    WindowPictures()
    {
        // The process id in the folder name keeps runs that happen at the same time from sharing a
        // folder.
        dir_ = std::filesystem::temp_directory_path() / ("lucent-avg-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // Colours are given as ARGB, and Write turns them into BGRA bytes.
        Write("MesBack.png", 902, 201, [](int, int) { return 0xC0302040u; });
        Write("MesFrame.png", 940, 201, [](int x, int y) {
            // Pixels with x or y below 4, x from 898, or y from 197 are opaque. All the others are
            // fully transparent.
            const bool edge = x < 4 || y < 4 || x >= 898 || y >= 197;
            return edge ? 0xFFE0C090u : 0x00000000u;
        });
        Write("MesWait.png", 44, 38 * 7, [](int, int) { return 0xFFF0D0A0u; });
        // The folder is mounted only after all three pictures are written into it.
        files.MountFolder(LuStrW::FromUtf8(dir_.string()));
    }
    ~WindowPictures()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    LuFileSystem files;

private:
    template <class F>
    void Write(const char* name, int w, int h, F argb)
    {
        std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = argb(x, y);
                uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
                // The bytes go in the order blue, green, red, alpha. For example, 0xC0302040
                // becomes 0x40, 0x20, 0x30, 0xC0.
                p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF, p[3] = c >> 24;
            }
        std::vector<uint8_t> png;
        LuEncodePngBgra(bgra.data(), w, h, w * 4, png);
        std::FILE* f = std::fopen((dir_ / name).string().c_str(), "wb");
        // A file that cannot be opened is skipped without an error, and the picture is then simply
        // missing from the folder.
        if (f != nullptr) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
    }
    std::filesystem::path dir_;
};

// Member order matters. The pictures, host and source are built before the unit, and since
// destruction runs in reverse, the unit goes before all of them.
struct Adventure {
    Adventure()
    {
        // A full-screen picture under the story's windows, as the stage's background.
        CreatePanelImage(background, 1280, 720, false);
        background.Image()->FillRect(0, 0, 1279, 719, 0x5080B0);
        background.SetPosition(0, 0);
        background.SetSize(1280, 720);
        host.root.AddChildPanel(&background);
        background.Activate();
        // The host's game files must point at the pictures before the unit is made and
        // initialised.
        host.gameFiles = &pictures.files;
        unit = std::make_unique<TAvgUnit>(host, &source);
        unit->Initialize();
        host.root.AddChildPanel(unit->UnitPanel());
        unit->UnitPanel()->Activate();
        unit->UnitPanel()->Show();
        unit->StartScene("s1");
        screen.SetFormat(kLuFormatX888);
        screen.SetSize(1280, 720);
        screen.Create();
    }
    ~Adventure()
    {
        // Both panels leave the root before the unit finishes.
        host.root.RemoveChildPanel(unit->UnitPanel());
        host.root.RemoveChildPanel(&background);
        unit->Finish();
    }
    // One frame: a click whenever the page waits for one, the frame step, and the composition.
    void Step(bool whole)
    {
        TAvgKeys keys;
        // The only key pressed is a click, and only while the page waits for one. Every other
        // frame runs with no keys.
        keys.pressed[0] = unit->WaitState() == TAvgUnit::kKeyWait;
        host.StepFrame();
        unit->InputProc(keys);
        unit->Update(1);
        // A whole step repaints every panel. Otherwise only the dirty areas are drawn, and
        // clearing them afterwards keeps each frame's dirty area to that frame's own changes.
        if (whole)
            host.root.PaintAll(screen);
        else
            host.root.DrawDirty(screen, 0, 0);
        host.root.ClearDirty();
    }
    WindowPictures pictures;
    TestUnitHost host;
    LuStdPanel background;
    CompiledSource source;
    std::unique_ptr<TAvgUnit> unit;
    LuImage screen;
};

void BM_AdventureStepWholeCompose(benchmark::State& state)
{
    Adventure a;
    // 200 untimed steps come first, so the timing starts in the middle of the story's running
    // pages.
    for (int i = 0; i < 200; ++i)
        a.Step(true);
    for (auto _ : state)
        a.Step(true);
}
BENCHMARK(BM_AdventureStepWholeCompose)->Unit(benchmark::kMillisecond);

void BM_AdventureStepDirtyCompose(benchmark::State& state)
{
    Adventure a;
    for (int i = 0; i < 200; ++i)
        a.Step(false);
    for (auto _ : state)
        a.Step(false);
}
BENCHMARK(BM_AdventureStepDirtyCompose)->Unit(benchmark::kMillisecond);

void BM_CrossFade(benchmark::State& state)
{
    LuImage a, b, dst;
    for (LuImage* p : {&a, &b, &dst}) {
        p->SetFormat(kLuFormatX888);
        p->SetSize(1280, 720);
        p->Create();
    }
    a.FillRect(0, 0, 1279, 719, 0x204060);
    b.FillRect(0, 0, 1279, 719, 0xC08040);
    for (auto _ : state)
        dst.CrossFade(0, 0, a, 0, 0, b, 0, 0, 1280, 720, 64);
}
BENCHMARK(BM_CrossFade)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Each adventure step benchmark is reported against the cross-fade measured in the same run.
    RatioReporter reporter({
        {"BM_AdventureStepWholeCompose", "BM_CrossFade"},
        {"BM_AdventureStepDirtyCompose", "BM_CrossFade"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
