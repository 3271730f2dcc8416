// Panel painting: a button changing its cell on a full 1280 x 720 screen, drawn through the dirty
// rectangles, against the reference of repainting the whole screen; and building a large form.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/image/LuImage.h"
#include "engine/ui/LuDisplayButton.h"
#include "engine/ui/TStdForm.h"

namespace {

// An X888 image filled with one colour from corner to corner, with the far corner given as w - 1,
// h - 1.
std::unique_ptr<LuImage> Picture(int32_t w, int32_t h, uint32_t rgb) {
    auto image = std::make_unique<LuImage>();
    image->SetFormat(kLuFormatX888);
    image->SetSize(w, h);
    image->Create();
    image->FillRect(0, 0, w - 1, h - 1, LuColourToPixel(rgb, kLuFormatX888));
    return image;
}

// A title-like screen: a full background and eight 3-cell buttons.
struct Screen {
    std::unique_ptr<LuImage> back = Picture(1280, 720, 0x203040);
    // Cell sheet shared by all eight buttons.
    std::unique_ptr<LuImage> cells = Picture(240, 120, 0x808080);
    std::unique_ptr<LuImage> dest = Picture(1280, 720, 0);
    LuStdPanel root;
    std::vector<std::unique_ptr<LuStdButton>> buttons;

    Screen() {
        root.SetImage(back.get());
        for (int i = 0; i < 8; ++i) {
            auto b = std::make_unique<LuStdButton>();
            b->SetPatNormal(3);
            b->SetImage(cells.get());
            // Buttons are 60 pixels apart from y 46, so the eighth sits at y 466.
            b->SetPosition(105, 46 + 60 * i);
            root.AddChildPanel(b.get());
            buttons.push_back(std::move(b));
        }
        // Activated and fully painted once, so dest starts complete and only later changes are
        // dirty.
        root.ActivateTree();
        root.PaintAll(*dest);
    }
};

void BM_ButtonStepDirty(benchmark::State& state) {
    Screen s;
    int32_t cell = 0;
    for (auto _ : state) {
        // Cycles through cells 0, 1 and 2, so every iteration really changes the button.
        cell = (cell + 1) % 3;
        s.buttons[3]->SetBlockIndex(cell);
        s.root.DrawDirty(*s.dest, 0, 0);
    }
}
BENCHMARK(BM_ButtonStepDirty);

void BM_ButtonStepFullRepaint(benchmark::State& state) {  // the reference
    Screen s;
    int32_t cell = 0;
    for (auto _ : state) {
        cell = (cell + 1) % 3;
        s.buttons[3]->SetBlockIndex(cell);
        // Repaints the whole screen for the same change.
        s.root.PaintAll(*s.dest);
    }
}
BENCHMARK(BM_ButtonStepFullRepaint);

void BM_BuildLargestForm(benchmark::State& state) {
    for (auto _ : state) {
        TStdForm form("MusicUnit");
        std::vector<std::unique_ptr<LuDisplayPanel>> panels;
        // All panels are created, in childOrder, before LinkParents is called; the vector owns
        // them for the iteration.
        for (const std::string& name : form.childOrder) panels.push_back(form.CreatePanel(name));
        form.LinkParents();
        // The first panel in childOrder is activated as the root of the tree.
        panels.front()->ActivateTree();
        benchmark::DoNotOptimize(panels.data());
    }
}
BENCHMARK(BM_BuildLargestForm);

}  // namespace

BENCHMARK_MAIN();
