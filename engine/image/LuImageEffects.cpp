// The colour effects: tint, monochrome, sepia and negative. They change B, G and R only; 16-bit
// images are converted one row at a time to 4-byte pixels and back.
#include "engine/image/LuImage.h"
#include "engine/image/LuImageOpSupport.h"
#include "engine/image/LuPixelKernels.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

using namespace lu_image_detail;

namespace {

// Applies effect(b, g, r) to n pixels of `bpp` bytes (3 or 4) in place.
template <class Effect>
void ApplyRow(uint8_t* row, int32_t bpp, int32_t n, Effect effect)
{
    // Only the first three bytes of each pixel (B, G, R) reach the effect, so a fourth byte such
    // as alpha in 4-byte rows is never changed.
    for (int32_t i = 0; i < n; ++i) {
        uint8_t* p = row + i * bpp;
        effect(p[0], p[1], p[2]);
    }
}

// fourBytes(row, n), when given, does the work on 4-byte rows with the vector routines.
template <class Effect, class FourBytes>
bool ApplyEffect(LuBaseImage& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Effect effect,
                 FourBytes fourBytes)
{
    if (!image.IsCreated()) {
        return false;
    }
    // The corners are clamped and the rectangle is intersected with the image, so a rectangle
    // wholly outside leaves no rows; the call still marks the image changed and answers true.
    const LuRect r = CornersInside(image.Bounds(), x1, y1, x2, y2);
    ScopedLock<LuBaseImage> lock(image);
    if (!lock.Held()) {
        return false;
    }
    return Guarded([&] {
        const int32_t bpp = image.BytesPerPixel();
        const int32_t w = r.Width();
        // The scratch row is needed only for 2-byte formats; std::max keeps the size from going
        // negative when the clipped width is not positive.
        std::vector<uint8_t> bgra(bpp == 2 ? static_cast<size_t>(std::max(w, 0)) * 4 : 0);
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint8_t* row = image.Row(y) + r.left * bpp;
            if (bpp == 2) {
                // A 16-bit row is widened to BGRA, changed, then narrowed back in the image's
                // format, so rounding in the format can alter values the effect left alone.
                LuRowToBgra(row, image.Format(), bgra.data(), w);
                ApplyRow(bgra.data(), 4, w, effect);
                LuRowFromBgra(bgra.data(), row, image.Format(), w);
            } else if constexpr (!std::is_same_v<FourBytes, std::nullptr_t>) {
                // With vector routines, 4-byte rows go to them whole; 3-byte rows still take the
                // per-pixel lambda.
                if (bpp == 4) {
                    fourBytes(row, w);
                } else {
                    ApplyRow(row, bpp, w, effect);
                }
            } else {
                // Without vector routines (nullptr), every row that is not 16-bit uses the
                // per-pixel lambda.
                ApplyRow(row, bpp, w, effect);
            }
        }
        // The whole image is marked changed, not only the rectangle.
        image.MarkAllChanged();
        return true;
    });
}

}  // namespace

bool LuBaseImage::Tint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t factorRgb)
{
    // Blue is the low byte, green the next and red the third; a factor of 128 keeps a channel
    // unchanged, since 128 x b >> 7 = b.
    const int32_t fb = static_cast<int32_t>(factorRgb & 0xFF);
    const int32_t fg = static_cast<int32_t>(factorRgb >> 8 & 0xFF);
    const int32_t fr = static_cast<int32_t>(factorRgb >> 16 & 0xFF);
    // Example: fb = 64 with b = 200 gives 12800 >> 7 = 100; fb = 255 with b = 200 gives 398,
    // clamped to 255.
    return ApplyEffect(*this, x1, y1, x2, y2, [=](uint8_t& b, uint8_t& g, uint8_t& r) {
        b = static_cast<uint8_t>(std::min(255, (fb * b) >> 7));
        g = static_cast<uint8_t>(std::min(255, (fg * g) >> 7));
        r = static_cast<uint8_t>(std::min(255, (fr * r) >> 7));
    }, [factorRgb](uint8_t* row, int32_t n) { lu_pixel::Active().tint(row, n, factorRgb); });
}

bool LuBaseImage::Monochrome(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return ApplyEffect(*this, x1, y1, x2, y2, [](uint8_t& b, uint8_t& g, uint8_t& r) {
        // Integer division rounds down: (10 + 20 + 31) / 3 = 20.
        const uint8_t grey = static_cast<uint8_t>((b + g + r) / 3);
        b = g = r = grey;
    }, nullptr);
}

bool LuBaseImage::Sepia(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return ApplyEffect(*this, x1, y1, x2, y2, [](uint8_t& b, uint8_t& g, uint8_t& r) {
        // For grey 100 the sum is 300, so blue becomes 400 >> 3 = 50, green 400 / 5 = 80 and red
        // 400 >> 2 = 100; with all channels at 255 red reaches exactly 255, so no result leaves a
        // byte.
        const int32_t s = b + g + r;
        b = static_cast<uint8_t>((b + s) >> 3);
        g = static_cast<uint8_t>((g + s) / 5);
        r = static_cast<uint8_t>((r + s) >> 2);
    }, nullptr);
}

bool LuBaseImage::Negative(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return ApplyEffect(*this, x1, y1, x2, y2, [](uint8_t& b, uint8_t& g, uint8_t& r) {
        b = static_cast<uint8_t>(255 - b);
        g = static_cast<uint8_t>(255 - g);
        r = static_cast<uint8_t>(255 - r);
    }, [](uint8_t* row, int32_t n) { lu_pixel::Active().negative(row, n); });
}
