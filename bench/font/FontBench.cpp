// Glyph and text-line costs, each next to a reference measured in the same run: glyphs through the
// cache against rendering them with FreeType every time, and a copy of the same pixels; the
// message window's line against producing its glyphs alone.
#include "engine/image/LuFont.h"
#include "engine/image/TFontBuf.h"
#include "os/Font.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// 256 distinct common Chinese characters and a Latin set, as one text each.
std::u16string ChineseText() {
    std::u16string text;
    for (char16_t c = 0x4E00; text.size() < 256; c += 3) text += c;
    return text;
}

std::u16string LatinText() {
    std::u16string text;
    for (char16_t c = u'!'; c <= u'~'; ++c) text += c;
    return text;
}

// A full message-window line: Chinese with some Latin, about as wide as the window.
const std::u16string kLine =
    u"\u96e8\u306e\u591c\u3001\u5979\u5728\u6e2f\u53e3\u7b49\u5f85 the last ferry \u4e00\u76f4\u5230"
    u"\u5929\u4eae\uff0c\u6ca1\u6709\u4eba\u6765\u3002";

struct Fonts {
    LuFont messageFont;  // the message window's face at double size, hard-edged
    LuFont latinFont;
    Fonts() {
        LuFontDescription desc;
        desc.charset = 136;
        desc.faceName = "Microsoft YaHei";
        desc.height = 64;
        desc.quality = 3;
        messageFont.SetDescription(desc);
        messageFont.Ensure();
        desc.faceName = "Courier New";
        desc.height = 24;
        desc.quality = 4;
        latinFont.SetDescription(desc);
        latinFont.Ensure();
    }
};

Fonts& TheFonts() {
    static Fonts fonts;
    return fonts;
}

const os::Font& FontFor(int64_t which) {
    return which == 0 ? *TheFonts().messageFont.Handle() : *TheFonts().latinFont.Handle();
}

std::u16string TextFor(int64_t which) { return which == 0 ? ChineseText() : LatinText(); }

// Every glyph of the text produced through the cache, the cache emptied first.
void GlyphsCold(benchmark::State& state) {
    const os::Font& font = FontFor(state.range(0));
    const std::u16string text = TextFor(state.range(0));
    int64_t bytes = 0;
    for (auto _ : state) {
        font.ClearGlyphCache();
        font.VisitGlyphs(text, font.NativeMode(), [&](std::size_t, const os::Glyph& g) { bytes += g.width; });
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The same glyphs found in the cache.
void GlyphsCached(benchmark::State& state) {
    const os::Font& font = FontFor(state.range(0));
    const std::u16string text = TextFor(state.range(0));
    int64_t bytes = 0;
    font.VisitGlyphs(text, font.NativeMode(), [](std::size_t, const os::Glyph&) {});
    for (auto _ : state) {
        font.VisitGlyphs(text, font.NativeMode(), [&](std::size_t, const os::Glyph& g) { bytes += g.width; });
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// Reference: FreeType loads and renders every glyph, no cache.
void GlyphsRawFreeType(benchmark::State& state) {
    const os::Font& font = FontFor(state.range(0));
    const std::u16string text = TextFor(state.range(0));
    std::vector<uint8_t> scratch;
    os::Glyph glyph;
    for (auto _ : state) {
        for (char16_t c : text) {
            font.RenderUncached(c, font.NativeMode(), scratch, &glyph);
            benchmark::DoNotOptimize(glyph.coverage);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// Reference: copying as many coverage bytes as the glyphs hold.
void GlyphsMemcpy(benchmark::State& state) {
    const os::Font& font = FontFor(state.range(0));
    const std::u16string text = TextFor(state.range(0));
    std::vector<std::vector<uint8_t>> glyphs;
    font.VisitGlyphs(text, font.NativeMode(), [&](std::size_t, const os::Glyph& g) {
        glyphs.emplace_back(g.coverage, g.coverage + static_cast<std::size_t>(g.width) * g.height);
    });
    std::vector<uint8_t> out(1 << 16);
    for (auto _ : state) {
        for (const auto& g : glyphs) {
            std::memcpy(out.data(), g.data(), std::min(g.size(), out.size()));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

TFontBuf& MessageBuffer() {
    static TFontBuf buf;
    if (!buf.IsBuilt()) {
        buf.SetWidth(832);
        buf.SetHeight(32);
        buf.SetCapacity(88);
        buf.SetAntiAlias(true);
        buf.Description().charset = 136;
        buf.Description().faceName = "Microsoft YaHei";
        buf.SetFontSize(32);
        buf.Build();
    }
    return buf;
}

// The message window's line: layout, double-size drawing and the 2 x 2 fold.
void MessageLineCached(benchmark::State& state) {
    TFontBuf& buf = MessageBuffer();
    const LuStrW line(kLine);
    buf.SetText(line);
    for (auto _ : state) buf.Render();
    state.counters["chars"] = buf.Count();
    state.SetItemsProcessed(state.iterations() * buf.Count());
}

void MessageLineCold(benchmark::State& state) {
    TFontBuf& buf = MessageBuffer();
    buf.SetText(LuStrW(kLine));
    for (auto _ : state) {
        buf.Font().Handle()->ClearGlyphCache();
        buf.Render();
    }
    state.SetItemsProcessed(state.iterations() * buf.Count());
}

// Reference: FreeType producing the line's glyphs alone, without layout, drawing or folding.
void MessageLineRawGlyphs(benchmark::State& state) {
    TFontBuf& buf = MessageBuffer();
    const os::Font& font = *buf.Font().Handle();
    std::vector<uint8_t> scratch;
    os::Glyph glyph;
    for (auto _ : state) {
        for (char16_t c : kLine) {
            font.RenderUncached(c, font.NativeMode(), scratch, &glyph);
            benchmark::DoNotOptimize(glyph.coverage);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}

BENCHMARK(GlyphsCold)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlyphsRawFreeType)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlyphsCached)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlyphsMemcpy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(MessageLineCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(MessageLineCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(MessageLineRawGlyphs)->Unit(benchmark::kMicrosecond);

// Prints each benchmark next to its reference after the run, from the CPU time per iteration.
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) us_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const std::pair<const char*, const char*> pairs[] = {
            {"GlyphsCold/0", "GlyphsRawFreeType/0"},     {"GlyphsCold/1", "GlyphsRawFreeType/1"},
            {"GlyphsCached/0", "GlyphsRawFreeType/0"},   {"GlyphsCached/1", "GlyphsRawFreeType/1"},
            {"GlyphsCached/0", "GlyphsMemcpy/0"},        {"GlyphsCached/1", "GlyphsMemcpy/1"},
            {"MessageLineCached", "MessageLineRawGlyphs"}, {"MessageLineCold", "MessageLineRawGlyphs"},
        };
        std::printf("\n/0: 256 Chinese glyphs at 64 px, hard-edged; /1: 94 Latin glyphs at 24 px, anti-aliased\n");
        std::printf("| operation | CPU us | reference | CPU us | ratio |\n|---|---|---|---|---|\n");
        for (const auto& [name, reference] : pairs) {
            const auto a = us_.find(name);
            const auto b = us_.find(reference);
            if (a == us_.end() || b == us_.end()) continue;
            std::printf("| %s | %.2f | %s | %.2f | %.4g |\n", name, a->second, reference, b->second,
                        a->second / b->second);
        }
    }

private:
    std::map<std::string, double> us_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
