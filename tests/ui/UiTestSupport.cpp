/*
 * Implements the panel test helpers: an event recorder whose watchers append one line per event,
 * builders for solid-colour cell strips and blank screens, and a count of pixels that differ by
 * 0xRRGGBB colour.
 */
#include "UiTestSupport.h"

void EventLog::Watch(LuDisplayPanel& panel, const std::string& name) {
    // Each Watcher is held by unique_ptr, so its address stays fixed when watchers_ grows; the
    // panel keeps the raw pointer w.
    watchers_.push_back(std::make_unique<Watcher>(Watcher{this, name}));
    Watcher* w = watchers_.back().get();
    panel.Listen(w, &Watcher::OnClick);
    panel.Listen(w, &Watcher::OnDown);
    panel.Listen(w, &Watcher::OnUp);
    panel.Listen(w, &Watcher::OnMove);
    panel.Listen(w, &Watcher::OnEnter);
    panel.Listen(w, &Watcher::OnLeave);
    panel.Listen(w, &Watcher::OnKey);
    panel.Listen(w, &Watcher::OnWheel);
}

std::unique_ptr<LuImage> MakeCells(int32_t width, int32_t cellHeight, const std::vector<uint32_t>& colours,
                                   int32_t format) {
    auto image = std::make_unique<LuImage>();
    image->SetFormat(format);
    // The height is one cell per colour; 16-wide cells 20 rows high with ten colours make a 16x200
    // picture.
    image->SetSize(width, cellHeight * static_cast<int32_t>(colours.size()));
    image->Create();
    for (size_t i = 0; i < colours.size(); ++i) {
        int32_t top = static_cast<int32_t>(i) * cellHeight;
        // The alpha byte is forced to 0xFF so every cell is opaque.
        uint32_t pixel = LuArgbToPixel(0xFF000000u | colours[i], format);
        image->FillRect(0, top, width - 1, top + cellHeight - 1, pixel);
    }
    return image;
}

uint32_t PixelRgb(LuBaseImage& image, int32_t x, int32_t y) {
    // The alpha is masked off, so comparisons look only at colour.
    return LuPixelToArgb(image.GetPixel(x, y), image.Format()) & 0xFFFFFF;
}

std::unique_ptr<LuImage> MakeScreen(int32_t width, int32_t height) {
    auto image = std::make_unique<LuImage>();
    image->SetFormat(kLuFormatX888);
    image->SetSize(width, height);
    image->Create();
    return image;
}

int64_t CountDifferences(LuBaseImage& a, LuBaseImage& b) {
    int64_t n = 0;
    // Only a's size is walked, so b must be at least as large.
    for (int32_t y = 0; y < a.Height(); ++y) {
        for (int32_t x = 0; x < a.Width(); ++x) {
            if (PixelRgb(a, x, y) != PixelRgb(b, x, y)) ++n;
        }
    }
    return n;
}
