// Fonts on FreeType: a face at one pixel size with cell metrics, integer advances and a glyph cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// What a caller asks for. Face names are UTF-8 and tried in order; the first that resolves wins,
// and when none does a stand-in or the closest installed face is used (see FontMatch.h).
struct FontRequest {
    std::vector<std::string> faces;
    uint8_t charset = 0;  // 0 Western, 128 Japanese, 129 Korean, 134 Simplified and 136 Traditional Chinese
    int32_t height = 0;   // positive: cell height (ascent + descent); negative: em height; 0: a default size
    int32_t pitch = 0;    // 1 fixed, 2 variable, anything else default
    int32_t family = 0;   // 1 roman, 2 swiss, 3 modern, 4 script, 5 decorative
    int32_t style = 0;    // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
    int32_t quality = 0;  // 3: hard-edged (1-bit) glyphs; anything else grey anti-aliasing
};

// Vertical metrics in pixels, measured down from the top of the cell.
struct FontMetrics {
    int32_t height = 0;           // cell height = ascent + descent
    int32_t ascent = 0;           // cell top to baseline
    int32_t descent = 0;          // baseline to cell bottom
    int32_t internalLeading = 0;  // cell height minus the em
    int32_t externalLeading = 0;  // extra space the face asks for between lines
    int32_t underlineOffset = 0;  // baseline to the top of the underline (downwards)
    int32_t underlineThickness = 1;
    int32_t strikeoutOffset = 0;  // baseline to the top of the strike-out line (upwards)
    int32_t strikeoutThickness = 1;
    double emPixels = 0;          // the size glyphs are scaled to
};

enum class GlyphMode : uint8_t {
    kMono,  // hard-edged: coverage values are 0 or 255
    kGray,  // anti-aliased: coverage 0-255
};

// One rendered glyph. The bitmap's top-left pixel lies at (pen x + left, baseline - top).
struct Glyph {
    int32_t advance = 0;  // pen advance in whole pixels
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;    // 0 when there is nothing to draw (a space)
    int32_t height = 0;
    const uint8_t* coverage = nullptr;  // width x height values, rows `width` bytes apart
};

// A face opened at one size. Equal requests should share one Font (the engine keeps a cache);
// a Font may be used from several threads at once, each call takes the font's own lock.
class Font {
public:
    // Null when no installed face could be opened at the size (heights beyond 2048 pixels included).
    static std::unique_ptr<Font> Open(const FontRequest& request);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontMetrics& Metrics() const;
    // The installed family the text is drawn with, and whether it is not the one asked for.
    const std::string& Family() const;
    bool Substituted() const;
    // The mode the request's quality asks for; advances always come from this mode.
    GlyphMode NativeMode() const;
    bool Underline() const;
    bool StrikeOut() const;

    // Pen advance of each UTF-16 unit of text written to out (text.size() values). A surrogate
    // pair is one glyph: its advance goes to the first unit and the second gets 0.
    void Advances(std::u16string_view text, int32_t* out) const;
    int32_t Advance(char32_t c) const;
    // Calls visit(index, glyph) for every unit of text in order (the second unit of a pair is
    // skipped). Runs under the font's lock: visit must not call back into this font.
    void VisitGlyphs(std::u16string_view text, GlyphMode mode,
                     const std::function<void(std::size_t index, const Glyph& glyph)>& visit) const;

    // Renders one glyph through FreeType without the cache into scratch (the reference path of
    // the benchmarks). False when the glyph cannot be rendered.
    bool RenderUncached(char32_t c, GlyphMode mode, std::vector<uint8_t>& scratch, Glyph* out) const;
    void ClearGlyphCache() const;
    std::size_t GlyphCacheBytes() const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace os
