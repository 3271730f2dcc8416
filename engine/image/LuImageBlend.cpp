// Mask blends, cross-fades, the converting copy and the saturating add and subtract.
#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuImageOpSupport.h"
#include "engine/image/LuPixelKernels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace lu_image_detail;

namespace {

// Which blend formula a row uses: the paired one (its last one or two pixels of every row use
// the single formula), the single one, or the opacity-scaled one.
struct BlendMode {
    // Only kFade reads opacity; the paired and single kinds always blend at full strength.
    enum Kind { kPaired, kSingle, kFade } kind;
    int32_t opacity;
};

// Full-strength blends pick the formula from the destination's UseMmx flag; the 128 is never read
// for these two kinds.
BlendMode MaskMode(const LuBaseImage& dst)
{
    return {dst.UseMmx() ? BlendMode::kPaired : BlendMode::kSingle, 128};
}

// One row of 4-byte B, G, R, X pixels.
void BlendRow4(const lu_pixel::Kernels& k, const BlendMode& mode, uint8_t* d, const uint8_t* s, const uint8_t* m,
               int32_t n)
{
    switch (mode.kind) {
    case BlendMode::kPaired: {
        // The tail is chosen so that the paired body always covers an even number of pixels: n = 7
        // gives tail 1 and body 6, n = 6 gives tail 2 and body 4, n = 1 gives body 0, and n = 0
        // gives nothing at all.
        const int32_t tail = std::min<int32_t>(n, (n & 1) ? 1 : 2);
        const int32_t body = n - tail;
        k.blendPaired(d, s, m, body);
        // The tail starts body pixels in, which is body * 4 bytes into the colour rows but only
        // body bytes into the one-byte-per-pixel mask.
        k.blendSingle(d + body * 4, s + body * 4, m + body, tail);
        break;
    }
    case BlendMode::kSingle:
        k.blendSingle(d, s, m, n);
        break;
    case BlendMode::kFade:
        k.blendFade(d, s, m, n, mode.opacity);
        break;
    }
}

// One row of 3-byte B, G, R pixels, by the same formulas.
void BlendRow3(const BlendMode& mode, uint8_t* d, const uint8_t* s, const uint8_t* m, int32_t n)
{
    // This keeps the same body and tail split as BlendRow4, so 3- and 4-byte rows of equal width
    // match pixel for pixel. It is 0 for the single and fade kinds, so no pixel of those rows
    // takes the paired branch.
    const int32_t pairedEnd = mode.kind == BlendMode::kPaired ? n - std::min<int32_t>(n, (n & 1) ? 1 : 2) : 0;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            uint8_t& out = d[i * 3 + c];
            if (mode.kind == BlendMode::kFade) {
                // The mask value and the opacity are folded into one factor per pixel, and that
                // factor is applied to each of the three bytes.
                out = lu_pixel::BlendFactor7Byte(out, s[i * 3 + c], lu_pixel::FadeFactor(m[i], mode.opacity));
            } else if (i < pairedEnd) {
                out = lu_pixel::BlendPairedByte(out, s[i * 3 + c], m[i]);
            } else {
                out = lu_pixel::BlendSingleByte(out, s[i * 3 + c], m[i]);
            }
        }
    }
}

// Blends h rows of w pixels into dst at (dx, dy). srcRow(j) gives row j of the source in
// srcFormat, maskRow(j) its mask values. Same-layout 3- and 4-byte pairs blend in place; every
// other pair goes through 4-byte rows (one pair of row buffers per call).
template <class SrcRow, class MaskRow>
void BlendRows(LuBaseImage& dst, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t srcFormat, SrcRow srcRow,
               MaskRow maskRow, const BlendMode& mode)
{
    const lu_pixel::Kernels& k = lu_pixel::Active();
    const int32_t bpp = dst.BytesPerPixel();
    // Only 3- and 4-byte destinations whose layout matches the source blend in place. 2-byte
    // formats, and any layout mismatch, take the conversion path below.
    const bool direct = LuFormatSameLayout(dst.Format(), srcFormat) && bpp >= 3;
    if (direct) {
        for (int32_t j = 0; j < h; ++j) {
            uint8_t* d = dst.Row(dy + j) + dx * bpp;
            if (bpp == 4) {
                BlendRow4(k, mode, d, srcRow(j), maskRow(j), w);
            } else {
                BlendRow3(mode, d, srcRow(j), maskRow(j), w);
            }
        }
        return;
    }
    // Both buffers are sized once for the widest row (w pixels of 4 bytes) and reused for every
    // row. The size_t cast keeps w * 4 from overflowing 32 bits.
    std::vector<uint8_t> srcBuf(static_cast<size_t>(w) * 4);
    std::vector<uint8_t> dstBuf(static_cast<size_t>(w) * 4);
    for (int32_t j = 0; j < h; ++j) {
        uint8_t* d = dst.Row(dy + j) + dx * bpp;
        LuRowToBgra(srcRow(j), srcFormat, srcBuf.data(), w);
        // The destination row is converted too, because the blend formulas need the pixels already
        // there as well as the source.
        LuRowToBgra(d, dst.Format(), dstBuf.data(), w);
        BlendRow4(k, mode, dstBuf.data(), srcBuf.data(), maskRow(j), w);
        // Writing back converts the whole row, including pixels whose mask value left them
        // unchanged.
        LuRowFromBgra(dstBuf.data(), d, dst.Format(), w);
    }
}

// A private copy of a source area that overlaps the destination area of the same image, so that
// row routines never read pixels they have already written.
class SourceSnapshot {
public:
    // sx and sy are taken by reference. When a copy is made they are rewritten to 0, so the
    // caller's row lambdas, which index with sx and sy, read the copy from its origin without
    // further changes.
    SourceSnapshot(LuBaseImage& dst, LuBaseImage& src, int32_t dx, int32_t dy, int32_t& sx, int32_t& sy, int32_t w,
                   int32_t h)
        : source_(&src)
    {
        const LuRect to{dx, dy, dx + w, dy + h};
        const LuRect from{sx, sy, sx + w, sy + h};
        // No copy is made for different images, for identical origins, or for areas that do not
        // touch. In those cases Source() returns src itself.
        if (&src != &dst || (sx == dx && sy == dy) || !to.Overlaps(from)) {
            return;
        }
        copy_ = std::make_unique<LuImage>();
        // The copy keeps the source's format, so its bytes per pixel and row reading match the
        // original.
        copy_->SetFormat(src.Format());
        copy_->SetSize(w, h);
        if (!copy_->Create()) {
            // Allocation failure escapes as std::bad_alloc from inside the caller's Guarded
            // lambda, before any pixel has been written.
            throw std::bad_alloc();
        }
        const size_t rowBytes = static_cast<size_t>(w) * src.BytesPerPixel();
        for (int32_t j = 0; j < h; ++j) {
            std::memcpy(copy_->Row(j), src.Row(sy + j) + sx * src.BytesPerPixel(), rowBytes);
        }
        // The copy holds only the w x h area, so its top-left corner stands in for (sx, sy) from
        // here on.
        sx = 0;
        sy = 0;
        source_ = copy_.get();
    }
    LuBaseImage& Source() { return *source_; }

private:
    // The copy is owned here and lives only as long as the snapshot, which means the scope of the
    // operation's lambda.
    std::unique_ptr<LuImage> copy_;
    LuBaseImage* source_;
};

// Per-field saturating add/subtract and cross-fade of 2-byte pixels.
struct Field {
    int32_t shift;
    int32_t bits;
};

// Fills out with shift and width pairs from the most significant field down and returns how many
// it wrote. For example, 565 yields (11, 5), (5, 6) and (0, 5), so green's max is 63 and red's is
// 31.
int32_t FieldsOf(int32_t format, Field* out)
{
    switch (format) {
    case kLuFormat565:
        out[0] = {11, 5}, out[1] = {5, 6}, out[2] = {0, 5};
        return 3;
    case kLuFormat555:
        out[0] = {10, 5}, out[1] = {5, 5}, out[2] = {0, 5};
        return 3;
    case kLuFormat1555:
        out[0] = {15, 1}, out[1] = {10, 5}, out[2] = {5, 5}, out[3] = {0, 5};
        return 4;
    case kLuFormat4444:
        out[0] = {12, 4}, out[1] = {8, 4}, out[2] = {4, 4}, out[3] = {0, 4};
        return 4;
    default:
        return 0;
    }
}

template <class Combine>
void CombineFields16(uint8_t* dst, const uint8_t* a, const uint8_t* b, int32_t n, int32_t format, Combine combine)
{
    Field fields[4];
    const int32_t count = FieldsOf(format, fields);
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t pa = LuLoadPixel(a + i * 2, 2);
        const uint32_t pb = LuLoadPixel(b + i * 2, 2);
        uint32_t out = 0;
        for (int32_t f = 0; f < count; ++f) {
            // max serves both as the extract mask and as the top of the field's range (a 5-bit
            // field gives 31).
            const int32_t max = (1 << fields[f].bits) - 1;
            const int32_t va = static_cast<int32_t>(pa >> fields[f].shift) & max;
            const int32_t vb = static_cast<int32_t>(pb >> fields[f].shift) & max;
            // The combined value is OR-ed back at the field's shift. A result outside 0..max would
            // spill into the neighbouring field, which is why the combiners clamp or interpolate.
            out |= static_cast<uint32_t>(combine(va, vb, max)) << fields[f].shift;
        }
        LuStorePixel(dst + i * 2, 2, out);
    }
}

bool ValidOpacity(int32_t opacity)
{
    return opacity >= 0 && opacity <= 128;
}

}  // namespace

bool LuBaseImage::BlitAlpha(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                            LuBaseAlpha& mask)
{
    // A plain mask blend is the faded one at full opacity, which selects the paired or single
    // formula rather than the fade one.
    return BlitAlphaFade(dx, dy, src, sx, sy, w, h, mask, 128);
}

bool LuBaseImage::BlitAlphaFade(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w,
                                int32_t h, LuBaseAlpha& mask, int32_t opacity)
{
    if (!IsCreated() || !src.IsCreated() || !mask.IsCreated() || !ValidOpacity(opacity)) {
        return false;
    }
    // Zero opacity succeeds without locking or marking anything.
    if (opacity == 0) {
        return true;
    }
    // The mask is read at the source coordinates, so its origin starts as a copy of sx and sy.
    // ClipRect then trims the destination, source and mask together, so a cut on one side shifts
    // all three origins.
    int32_t mx = sx;
    int32_t my = sy;
    if (!ClipRect(Bounds(), dx, dy, w, h, {{&sx, &sy, src.Bounds()}, {&mx, &my, mask.Bounds()}})) {
        // Nothing left after clipping counts as success, not failure.
        return true;
    }
    ScopedLock<LuBaseImage> lockDst(*this);
    ScopedLock<LuBaseImage> lockSrc(src);
    ScopedLock<LuBaseAlpha> lockMask(mask);
    if (!lockDst.Held() || !lockSrc.Held() || !lockMask.Held()) {
        return false;
    }
    // An opacity of 128 uses the destination's full-strength formula; 1..127 uses the
    // opacity-scaled one.
    const BlendMode mode = opacity == 128 ? MaskMode(*this) : BlendMode{BlendMode::kFade, opacity};
    return Guarded([&] {
        // The snapshot may reset sx and sy to 0, and the source lambda below captures them by
        // reference, so it sees the new values.
        SourceSnapshot snap(*this, src, dx, dy, sx, sy, w, h);
        LuBaseImage& from = snap.Source();
        const int32_t sbpp = from.BytesPerPixel();
        BlendRows(
            *this, dx, dy, w, h, from.Format(), [&](int32_t j) { return from.Row(sy + j) + sx * sbpp; },
            [&](int32_t j) { return mask.Row(my + j) + mx; }, mode);
        MarkChanged(LuRect{dx, dy, dx + w, dy + h});
        return true;
    });
}

bool LuBaseImage::FillMasked(int32_t dx, int32_t dy, uint32_t rgb, int32_t mx, int32_t my, int32_t w, int32_t h,
                             LuBaseAlpha& mask)
{
    return FillMaskedFade(dx, dy, rgb, mx, my, w, h, mask, 128);
}

bool LuBaseImage::FillMaskedFade(int32_t dx, int32_t dy, uint32_t rgb, int32_t mx, int32_t my, int32_t w, int32_t h,
                                 LuBaseAlpha& mask, int32_t opacity)
{
    if (!IsCreated() || !mask.IsCreated() || !ValidOpacity(opacity)) {
        return false;
    }
    if (opacity == 0) {
        return true;
    }
    // Only the mask bounds the area besides the destination; the colour has no extent of its own.
    if (!ClipRect(Bounds(), dx, dy, w, h, {{&mx, &my, mask.Bounds()}})) {
        return true;
    }
    ScopedLock<LuBaseImage> lockDst(*this);
    ScopedLock<LuBaseAlpha> lockMask(mask);
    if (!lockDst.Held() || !lockMask.Held()) {
        return false;
    }
    const BlendMode mode = opacity == 128 ? MaskMode(*this) : BlendMode{BlendMode::kFade, opacity};
    return Guarded([&] {
        // One row of the colour, in this image's layout when it blends directly, else as B, G, R, X.
        const int32_t rowFormat = BytesPerPixel() >= 3 ? Format() : static_cast<int32_t>(kLuFormatA888);
        const int32_t rowBpp = LuFormatBytes(rowFormat);
        std::vector<uint8_t> colourRow(static_cast<size_t>(w) * rowBpp);
        // The colour is converted once and repeated w times. Every row then returns the same
        // buffer, since the row lambda ignores j.
        const uint32_t pixel = LuColourToPixel(rgb, rowFormat);
        for (int32_t i = 0; i < w; ++i) {
            LuStorePixel(colourRow.data() + i * rowBpp, rowBpp, pixel);
        }
        BlendRows(
            *this, dx, dy, w, h, rowFormat, [&](int32_t) { return colourRow.data(); },
            [&](int32_t j) { return mask.Row(my + j) + mx; }, mode);
        MarkChanged(LuRect{dx, dy, dx + w, dy + h});
        return true;
    });
}

bool LuBaseImage::BlitImageAlpha(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w,
                                 int32_t h)
{
    if (!IsCreated() || !src.IsCreated()) {
        return false;
    }
    if (!ClipRect(Bounds(), dx, dy, w, h, {{&sx, &sy, src.Bounds()}})) {
        return true;
    }
    ScopedLock<LuBaseImage> lockDst(*this);
    ScopedLock<LuBaseImage> lockSrc(src);
    if (!lockDst.Held() || !lockSrc.Held()) {
        return false;
    }
    return Guarded([&] {
        SourceSnapshot snap(*this, src, dx, dy, sx, sy, w, h);
        LuBaseImage& from = snap.Source();
        const int32_t sbpp = from.BytesPerPixel();
        const int32_t dbpp = BytesPerPixel();
        // The alpha is the fourth byte of each 4-byte source pixel, copied into a
        // one-byte-per-pixel row so that it can serve as the mask.
        if (from.Format() == kLuFormatA888) {
            // Blend with the source's own alpha, gathered one row at a time.
            std::vector<uint8_t> alphaRow(static_cast<size_t>(w));
            BlendRows(
                *this, dx, dy, w, h, from.Format(), [&](int32_t j) { return from.Row(sy + j) + sx * sbpp; },
                [&](int32_t j) {
                    const uint8_t* s = from.Row(sy + j) + sx * sbpp;
                    for (int32_t i = 0; i < w; ++i) {
                        alphaRow[static_cast<size_t>(i)] = s[i * 4 + 3];
                    }
                    return alphaRow.data();
                },
                MaskMode(*this));
        } else if (LuFormatSameLayout(Format(), from.Format())) {
            for (int32_t j = 0; j < h; ++j) {
                std::memcpy(Row(dy + j) + dx * dbpp, from.Row(sy + j) + sx * sbpp, static_cast<size_t>(w) * dbpp);
            }
        } else {
            std::vector<uint8_t> bgra(static_cast<size_t>(w) * 4);
            for (int32_t j = 0; j < h; ++j) {
                LuRowToBgra(from.Row(sy + j) + sx * sbpp, from.Format(), bgra.data(), w);
                LuRowFromBgra(bgra.data(), Row(dy + j) + dx * dbpp, Format(), w);
            }
        }
        MarkChanged(LuRect{dx, dy, dx + w, dy + h});
        return true;
    });
}

bool LuBaseImage::CrossFade(int32_t dx, int32_t dy, LuBaseImage& a, int32_t ax, int32_t ay, LuBaseImage& b,
                            int32_t bx, int32_t by, int32_t w, int32_t h, int32_t mix)
{
    // A and B must each share this image's layout, because the row kernels mix raw bytes and never
    // convert.
    if (!IsCreated() || !a.IsCreated() || !b.IsCreated() || mix < 0 || mix > 128 ||
        !LuFormatSameLayout(Format(), a.Format()) || !LuFormatSameLayout(Format(), b.Format())) {
        return false;
    }
    // Both source origins are trimmed along with the destination, so A and B stay aligned with it.
    if (!ClipRect(Bounds(), dx, dy, w, h, {{&ax, &ay, a.Bounds()}, {&bx, &by, b.Bounds()}})) {
        return true;
    }
    ScopedLock<LuBaseImage> lockDst(*this);
    ScopedLock<LuBaseImage> lockA(a);
    ScopedLock<LuBaseImage> lockB(b);
    if (!lockDst.Held() || !lockA.Held() || !lockB.Held()) {
        return false;
    }
    return Guarded([&] {
        // Each source is snapshotted on its own. BlendInto passes this image at the destination's
        // own origin as A, so A is never copied.
        SourceSnapshot snapA(*this, a, dx, dy, ax, ay, w, h);
        SourceSnapshot snapB(*this, b, dx, dy, bx, by, w, h);
        LuBaseImage& fromA = snapA.Source();
        LuBaseImage& fromB = snapB.Source();
        const lu_pixel::Kernels& k = lu_pixel::Active();
        const int32_t bpp = BytesPerPixel();
        const int32_t rowBytes = w * bpp;
        for (int32_t j = 0; j < h; ++j) {
            uint8_t* d = Row(dy + j) + dx * bpp;
            const uint8_t* pa = fromA.Row(ay + j) + ax * bpp;
            const uint8_t* pb = fromB.Row(by + j) + bx * bpp;
            if (mix == 0 || mix == 128) {
                // The end points are copied rather than mixed. memmove covers the case where the
                // chosen source row is the destination row itself.
                std::memmove(d, mix == 0 ? pa : pb, static_cast<size_t>(rowBytes));
            } else if (bpp == 2) {
                // Each field is mixed in 1/128 steps. For example, mix 32, va 10 and vb 30 give 10
                // + ((32 * 20) >> 7) = 15.
                CombineFields16(d, pa, pb, w, Format(),
                                [mix](int32_t va, int32_t vb, int32_t) { return va + ((mix * (vb - va)) >> 7); });
            } else if (mix == 64) {
                // An even mix goes through the averaging kernel instead of the general one.
                k.average(d, pa, pb, rowBytes);
            } else {
                // The kernels take a byte count, so every byte of a 3- or 4-byte pixel, including
                // the fourth, is mixed.
                k.crossFade(d, pa, pb, rowBytes, mix);
            }
        }
        MarkChanged(LuRect{dx, dy, dx + w, dy + h});
        return true;
    });
}

bool LuBaseImage::BlendInto(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                            int32_t mix)
{
    // With A as this image, a mix of 0 leaves the area as it is and 128 copies src onto it.
    return CrossFade(dx, dy, *this, dx, dy, src, sx, sy, w, h, mix);
}

namespace {

enum class Saturate { kAdd, kSub };

bool SaturatingBlit(LuBaseImage& dst, int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w,
                    int32_t h, Saturate op)
{
    // The layouts must match, because no conversion is done; bytes are combined as they stand.
    if (!dst.IsCreated() || !src.IsCreated() || !LuFormatSameLayout(dst.Format(), src.Format())) {
        return false;
    }
    if (!ClipRect(dst.Bounds(), dx, dy, w, h, {{&sx, &sy, src.Bounds()}})) {
        return true;
    }
    ScopedLock<LuBaseImage> lockDst(dst);
    ScopedLock<LuBaseImage> lockSrc(src);
    if (!lockDst.Held() || !lockSrc.Held()) {
        return false;
    }
    return Guarded([&] {
        SourceSnapshot snap(dst, src, dx, dy, sx, sy, w, h);
        LuBaseImage& from = snap.Source();
        const lu_pixel::Kernels& k = lu_pixel::Active();
        const int32_t bpp = dst.BytesPerPixel();
        for (int32_t j = 0; j < h; ++j) {
            uint8_t* d = dst.Row(dy + j) + dx * bpp;
            const uint8_t* s = from.Row(sy + j) + sx * bpp;
            if (bpp == 2) {
                if (op == Saturate::kAdd) {
                    // The destination row is passed as both output and first operand, so the sum
                    // replaces it in place. For example, with 565 a red of 20 plus 20 clamps to
                    // 31.
                    CombineFields16(d, d, s, w, dst.Format(),
                                    [](int32_t a, int32_t b, int32_t max) { return std::min(max, a + b); });
                } else {
                    CombineFields16(d, d, s, w, dst.Format(),
                                    [](int32_t a, int32_t b, int32_t) { return std::max(0, a - b); });
                }
            } else if (op == Saturate::kAdd) {
                // The length is in bytes, so each byte of a 3- or 4-byte pixel saturates on its
                // own, the fourth included.
                k.addSaturate(d, s, w * bpp);
            } else {
                k.subSaturate(d, s, w * bpp);
            }
        }
        dst.MarkChanged(LuRect{dx, dy, dx + w, dy + h});
        return true;
    });
}

}  // namespace

bool LuBaseImage::AddBlit(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    return SaturatingBlit(*this, dx, dy, src, sx, sy, w, h, Saturate::kAdd);
}

bool LuBaseImage::SubBlit(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    return SaturatingBlit(*this, dx, dy, src, sx, sy, w, h, Saturate::kSub);
}
