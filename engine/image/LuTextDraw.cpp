/*
 * Draws a line of text from os::Font glyph coverage into a raw pixel target, choosing one writer
 * per target format. Single-byte masks (format 0) get a grey derived from the colour, 3- and
 * 4-byte formats get B, G, R bytes, and 16-bit formats go through 0xAARRGGBB with their alpha bits
 * kept. DrawRun visits the glyphs in order and clips each one in PutGlyph, then draws underline
 * and strike-out bars across the span the pen covered. LuFoldMask halves an alpha mask by summing
 * 2x2 blocks.
 */
#include "engine/image/LuTextDraw.h"

#include "engine/image/LuAlpha.h"
#include "engine/image/LuPixelFormat.h"
#include "os/Font.h"

#include <algorithm>

namespace {

// dst moved towards v by coverage c (0-255), rounded.
inline uint8_t Mix(uint8_t dst, uint8_t v, uint8_t c) {
    // Example: dst 0, v 255, c 128 gives (32640 + 127) / 255 = 128. A c of 0 keeps dst, and a c of
    // 255 gives v exactly.
    return static_cast<uint8_t>((dst * (255 - c) + v * c + 127) / 255);
}

// Writes one pixel of the colour at coverage c; one writer per kind of target.
struct MaskWriter {
    uint8_t grey;
    void operator()(uint8_t* row, int32_t x, uint8_t c) const { row[x] = c == 255 ? grey : Mix(row[x], grey, c); }
    // Hard-edged glyphs (coverage 0 or 255) are a plain select, which the compiler vectorises.
    void Span(uint8_t* row, int32_t x, const uint8_t* src, int32_t n, bool mono) const {
        // Byte stores may alias anything: locals and restrict let the loops keep values in registers.
        uint8_t* __restrict d = row + x;
        const uint8_t* __restrict s = src;
        const uint8_t v = grey;
        if (mono) {
            // In mono mode any nonzero coverage counts as full.
            for (int32_t i = 0; i < n; ++i) d[i] = s[i] ? v : d[i];
            return;
        }
        for (int32_t i = 0; i < n; ++i) {
            // Zero coverage is skipped, so the destination byte stays as it was.
            if (s[i]) d[i] = s[i] == 255 ? v : Mix(d[i], v, s[i]);
        }
    }
};

// Writers without a faster row form go pixel by pixel.
template <typename Writer>
void SpanByPixel(const Writer& write, uint8_t* row, int32_t x, const uint8_t* src, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (src[i]) write(row, x + i, src[i]);
    }
}

struct ByteWriter {  // formats 5-7: B, G, R and, for 4-byte pixels, a byte left as it is
    int32_t bytes;
    uint8_t b, g, r;
    void operator()(uint8_t* row, int32_t x, uint8_t c) const {
        // x is widened before the multiply so the byte offset is computed in pointer width.
        uint8_t* p = row + static_cast<intptr_t>(x) * bytes;
        if (c == 255) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        } else {
            p[0] = Mix(p[0], b, c);
            p[1] = Mix(p[1], g, c);
            p[2] = Mix(p[2], r, c);
        }
    }
    void Span(uint8_t* row, int32_t x, const uint8_t* src, int32_t n, bool) const { SpanByPixel(*this, row, x, src, n); }
};

struct Word16Writer {  // formats 1-4: through 0xAARRGGBB, keeping the alpha bits
    int32_t format;
    uint32_t rgb;
    uint32_t colourMask;
    void operator()(uint8_t* row, int32_t x, uint8_t c) const {
        uint8_t* p = row + static_cast<intptr_t>(x) * 2;
        const uint32_t old = LuLoadPixel(p, 2);
        uint32_t argb = rgb;
        // Partial coverage mixes the old colour, widened to 8 bits per channel, with the text
        // colour; full coverage takes rgb as it is.
        if (c != 255) {
            const uint32_t was = LuPixelToArgb(old, format);
            argb = 0;
            // Shifts 0, 8 and 16 cover B, G and R, and the alpha byte of argb stays 0.
            for (int shift = 0; shift <= 16; shift += 8) {
                const auto d = static_cast<uint8_t>(was >> shift);
                const auto v = static_cast<uint8_t>(rgb >> shift);
                argb |= static_cast<uint32_t>(Mix(d, v, c)) << shift;
            }
        }
        // Only the colour bits come from the new value, so 1555's alpha bit and 4444's alpha
        // nibble keep their old state. For 565 the mask covers all 16 bits.
        const uint32_t pixel = (old & ~colourMask) | (LuArgbToPixel(argb, format) & colourMask);
        LuStorePixel(p, 2, pixel);
    }
    void Span(uint8_t* row, int32_t x, const uint8_t* src, int32_t n, bool) const { SpanByPixel(*this, row, x, src, n); }
};

inline uint8_t* RowOf(const LuDrawTarget& t, int32_t y) { return t.pixels + static_cast<intptr_t>(y) * t.stride; }

template <typename Writer>
void PutGlyph(const LuDrawTarget& t, int32_t gx, int32_t gy, const os::Glyph& g, bool mono, const Writer& write) {
    // x0..x1 and y0..y1 are the glyph columns and rows that land inside the target. Example: a
    // 10-wide glyph at gx -3 on a 100-wide target draws columns 3 to 9, starting at x 0.
    const int32_t x0 = std::max(0, -gx);
    const int32_t x1 = std::min(g.width, t.width - gx);
    const int32_t y0 = std::max(0, -gy);
    const int32_t y1 = std::min(g.height, t.height - gy);
    // An empty vertical range needs no early return, because the loop then runs zero times.
    if (x0 >= x1) return;
    for (int32_t y = y0; y < y1; ++y) {
        // Coverage rows are packed with no padding, width bytes apart.
        const uint8_t* src = g.coverage + static_cast<intptr_t>(y) * g.width;
        write.Span(RowOf(t, gy + y), gx + x0, src + x0, x1 - x0, mono);
    }
}

template <typename Writer>
void FillBar(const LuDrawTarget& t, int32_t left, int32_t right, int32_t top, int32_t height, const Writer& write) {
    const int32_t x0 = std::max(0, left);
    const int32_t x1 = std::min(t.width, right);
    const int32_t y0 = std::max(0, top);
    // Bars are drawn at full coverage and clipped to the target the same way as glyphs.
    const int32_t y1 = std::min(t.height, top + height);
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* row = RowOf(t, y);
        for (int32_t x = x0; x < x1; ++x) write(row, x, 255);
    }
}

// Draws every glyph at xs[i] (or at the running pen when xs is null), then the lines.
template <typename Writer>
void DrawRun(const LuDrawTarget& t, const os::Font& font, int32_t x, const int32_t* xs, int32_t y,
             std::u16string_view text, const Writer& write) {
    const os::FontMetrics& m = font.Metrics();
    // y is the top of the line. Glyphs sit on the baseline ascent pixels below it, offset by each
    // glyph's left and top values.
    const int32_t baseline = y + m.ascent;
    int32_t pen = x;
    int32_t left = x;
    int32_t right = x;
    bool first = true;
    const bool mono = font.NativeMode() == os::GlyphMode::kMono;
    font.VisitGlyphs(text, font.NativeMode(), [&](std::size_t i, const os::Glyph& g) {
        // When xs is given, each glyph is placed at xs[i], and the pen only tracks where the last
        // one ended, which sets the right end of the bars.
        const int32_t at = xs ? xs[i] : pen;
        // The bars start at the first glyph's position, which with xs need not be x.
        if (first) left = at;
        first = false;
        // Empty glyphs draw nothing but still move the pen by their advance.
        if (g.width > 0 && g.height > 0) PutGlyph(t, at + g.left, baseline - g.top, g, mono, write);
        pen = at + g.advance;
        right = std::max(right, pen);
    });
    if (font.Underline()) FillBar(t, left, right, baseline + m.underlineOffset, m.underlineThickness, write);
    if (font.StrikeOut()) FillBar(t, left, right, baseline - m.strikeoutOffset, m.strikeoutThickness, write);
}

bool Draw(const LuDrawTarget& t, const os::Font& font, int32_t x, const int32_t* xs, int32_t y,
          std::u16string_view text, uint32_t rgb) {
    if (!t.pixels || t.width <= 0 || t.height <= 0) return false;
    const auto r = static_cast<uint8_t>(rgb >> 16);
    const auto g = static_cast<uint8_t>(rgb >> 8);
    const auto b = static_cast<uint8_t>(rgb);
    switch (t.format) {
        case 0:
            // The weights sum to 256, so white (255, 255, 255) gives (256 x 255) >> 8 = 255.
            DrawRun(t, font, x, xs, y, text, MaskWriter{static_cast<uint8_t>((r * 77 + g * 150 + b * 29) >> 8)});
            return true;
        case kLuFormat888:
        case kLuFormatX888:
        case kLuFormatA888:
            DrawRun(t, font, x, xs, y, text, ByteWriter{LuFormatBytes(t.format), b, g, r});
            return true;
        case kLuFormat565:
        case kLuFormat555:
        case kLuFormat1555:
        case kLuFormat4444:
            // The alpha bits of the result come from the old pixel through the colour mask.
            DrawRun(t, font, x, xs, y, text, Word16Writer{t.format, rgb & 0xFFFFFF, LuFormatColourMask(t.format)});
            return true;
        // An unknown format draws nothing and returns false, as does a target with no pixels or no
        // area.
        default:
            return false;
    }
}

}  // namespace

bool LuDrawText(const LuDrawTarget& target, const os::Font& font, int32_t x, int32_t y, std::u16string_view text,
                uint32_t rgb) {
    return Draw(target, font, x, nullptr, y, text, rgb);
}

bool LuDrawTextPlaced(const LuDrawTarget& target, const os::Font& font, const int32_t* xs, int32_t y,
                      std::u16string_view text, uint32_t rgb) {
    // Positions come from xs, so it needs one entry for every glyph index VisitGlyphs reports.
    return Draw(target, font, 0, xs, y, text, rgb);
}

// Example: a half-covered block with sum 510 gives 191 in mode 1, 255 in mode 2 and 127 otherwise.
// Modes 1 and 2 reach 255 before full coverage.
uint8_t LuFoldValue(int32_t sum, int32_t aaMode) {
    switch (aaMode) {
        case 1: return static_cast<uint8_t>(std::min(255, (3 * sum) >> 3));
        case 2: return static_cast<uint8_t>(std::min(255, sum >> 1));
        default: return static_cast<uint8_t>(sum >> 2);
    }
}

bool LuFoldMask(LuBaseAlpha& big, LuBaseAlpha& small, int32_t aaMode) {
    if (!big.IsCreated() || !small.IsCreated()) return false;
    // Only the overlap of small with half of big is written, so an odd last row or column of big
    // is ignored.
    const int32_t w = std::min(small.Width(), big.Width() / 2);
    const int32_t h = std::min(small.Height(), big.Height() / 2);
    // One loop per rule, so that each is a straight loop the compiler can vectorise.
    auto fold = [&](auto rule) {
        for (int32_t j = 0; j < h; ++j) {
            const uint8_t* __restrict top = big.Row(2 * j);
            const uint8_t* __restrict bottom = big.Row(2 * j + 1);
            uint8_t* __restrict out = small.Row(j);
            for (int32_t i = 0; i < w; ++i) {
                const int32_t sum = top[2 * i] + top[2 * i + 1] + bottom[2 * i] + bottom[2 * i + 1];
                out[i] = rule(sum);
            }
        }
    };
    // These lambdas repeat LuFoldValue's rules, so a change to one must be made to both.
    switch (aaMode) {
        case 1: fold([](int32_t s) { return static_cast<uint8_t>(std::min(255, (3 * s) >> 3)); }); break;
        case 2: fold([](int32_t s) { return static_cast<uint8_t>(std::min(255, s >> 1)); }); break;
        default: fold([](int32_t s) { return static_cast<uint8_t>(s >> 2); }); break;
    }
    return true;
}
