// Clearing, filling, reading and the raw and colour-keyed copies of LuBaseImage.
#include "engine/image/LuImage.h"
#include "engine/image/LuImageOpSupport.h"
#include "engine/image/LuPixelKernels.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace lu_image_detail;

namespace {

// Fills n pixels of bpp bytes with one raw value.
void FillPixels(uint8_t* row, int32_t bpp, uint32_t value, int32_t n)
{
    // 4-byte pixels use the fill kernel; other sizes store the value one pixel at a time.
    if (bpp == 4) {
        lu_pixel::Active().fill32(row, value, n);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        LuStorePixel(row + i * bpp, bpp, value);
    }
}

// Copies n pixels in reverse order (source pixel i lands at n - 1 - i).
void CopyMirrored(uint8_t* dst, const uint8_t* src, int32_t bpp, int32_t n)
{
    // For example, with n = 3, source pixel 0 lands at 2 and source pixel 2 lands at 0.
    for (int32_t i = 0; i < n; ++i) {
        std::memcpy(dst + (n - 1 - i) * bpp, src + i * bpp, static_cast<size_t>(bpp));
    }
}

// Copies n pixels skipping those whose colour bits equal the key's.
void CopyKeyed(uint8_t* dst, const uint8_t* src, int32_t bpp, int32_t n, uint32_t key, uint32_t colourMask,
               bool mirrored)
{
    // The kernel handles only unmirrored 4-byte rows; mirrored rows and other sizes take the loop
    // below.
    if (bpp == 4 && !mirrored) {
        lu_pixel::Active().keyCopy(dst, src, n, key);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = LuLoadPixel(src + i * bpp, bpp);
        // Only the colour bits are compared, so a pixel whose other bits differ from the key's is
        // still skipped.
        if ((p & colourMask) != (key & colourMask)) {
            LuStorePixel(dst + (mirrored ? n - 1 - i : i) * bpp, bpp, p);
        }
    }
}

// The clipped rectangle of a copy whose source must lie inside the source image. With a
// mirrored destination the source run is taken from the other end when the left or right is cut.
struct CopyArea {
    int32_t dx, dy, sx, sy, w, h;
};

bool ClipCopy(const LuBaseImage& dst, const LuBaseImage& src, CopyArea& a)
{
    // Unlike the destination, the source is not clipped: an area reaching outside it makes the
    // copy fail.
    if (!RectInside(src.Bounds(), a.sx, a.sy, a.w, a.h)) {
        return false;
    }
    const int32_t dx0 = a.dx;
    const int32_t w0 = a.w;
    const int32_t sx0 = a.sx;
    if (!ClipRect(dst.Bounds(), a.dx, a.dy, a.w, a.h, {{&a.sx, &a.sy, src.Bounds()}})) {
        a.w = 0;
        // Nothing visible returns true with w = 0, and callers treat that as success with nothing
        // to do.
        return true;
    }
    if (dst.IsMirrored()) {
        const int32_t cutRight = (dx0 + w0) - (a.dx + a.w);
        // A mirrored row writes its first source pixel at the right edge, so the run starts as
        // many pixels in as were cut from the right. For example, dx 4, w 10 and width 10 clip to
        // w 6 with 4 cut, so sx becomes sx0 + 4, which is the source pixel that lands on column 9
        // in the uncut copy.
        a.sx = sx0 + cutRight;
    }
    return true;
}

}  // namespace

bool LuBaseImage::Clear()
{
    if (!IsCreated()) {
        return false;
    }
    ScopedLock<LuBaseImage> lock(*this);
    if (!lock.Held()) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(Width()) * BytesPerPixel();
    // Rows are cleared one at a time because the stride may be wider than a row's pixels.
    for (int32_t y = 0; y < Height(); ++y) {
        std::memset(Row(y), 0, rowBytes);
    }
    MarkAllChanged();
    return true;
}

bool LuBaseImage::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel)
{
    if (!IsCreated()) {
        return false;
    }
    // The inclusive corners become a rectangle within the bounds; an empty result succeeds without
    // locking.
    const LuRect r = CornersInside(Bounds(), x1, y1, x2, y2);
    if (r.IsEmpty()) {
        return true;
    }
    ScopedLock<LuBaseImage> lock(*this);
    if (!lock.Held()) {
        return false;
    }
    const int32_t bpp = BytesPerPixel();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        FillPixels(Row(y) + r.left * bpp, bpp, pixel, r.Width());
    }
    MarkChanged(r);
    return true;
}

uint32_t LuBaseImage::GetPixel(int32_t x, int32_t y)
{
    // Out-of-range coordinates, an image that is not created and a failed lock all give 0, just
    // like a stored pixel of 0.
    if (!IsCreated() || x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return 0;
    }
    ScopedLock<LuBaseImage> lock(*this);
    if (!lock.Held()) {
        return 0;
    }
    return LuLoadPixel(Row(y) + x * BytesPerPixel(), BytesPerPixel());
}

bool LuBaseImage::PutRows(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bytes)
{
    if (!IsCreated() || bytes == nullptr) {
        return false;
    }
    const int32_t bpp = BytesPerPixel();
    const int64_t srcStride = int64_t{w} * bpp;
    // These are offsets into the caller's buffer; clipping the left or top edge advances them.
    int32_t sx = 0;
    int32_t sy = 0;
    const LuRect srcBounds{0, 0, w, h};
    if (!ClipRect(Bounds(), x, y, w, h, {{&sx, &sy, srcBounds}})) {
        return true;
    }
    ScopedLock<LuBaseImage> lock(*this);
    if (!lock.Held()) {
        return false;
    }
    for (int32_t j = 0; j < h; ++j) {
        // Offsets into the caller's buffer are computed in 64 bits, so large buffers do not
        // overflow the index.
        std::memcpy(Row(y + j) + x * bpp, bytes + (sy + j) * srcStride + int64_t{sx} * bpp,
                    static_cast<size_t>(w) * bpp);
    }
    MarkChanged(LuRect{x, y, x + w, y + h});
    return true;
}

bool LuBaseImage::Blit(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    if (!IsCreated() || !src.IsCreated() || !LuFormatSameLayout(Format(), src.Format())) {
        return false;
    }
    CopyArea a{dx, dy, sx, sy, w, h};
    if (!ClipCopy(*this, src, a)) {
        return false;
    }
    if (a.w <= 0 || a.h <= 0) {
        return true;
    }
    ScopedLock<LuBaseImage> lockDst(*this);
    ScopedLock<LuBaseImage> lockSrc(src);
    if (!lockDst.Held() || !lockSrc.Held()) {
        return false;
    }
    const int32_t bpp = BytesPerPixel();
    const size_t rowBytes = static_cast<size_t>(a.w) * bpp;
    return Guarded([&] {
        // A mirrored row is staged first, so that a source row overlapping its own destination is
        // read whole before it is reversed.
        std::vector<uint8_t> mirrorRow(IsMirrored() ? rowBytes : 0);
        // Copying within one image downwards must start at the bottom row.
        const bool bottomFirst = &src == this && a.sy < a.dy;
        for (int32_t k = 0; k < a.h; ++k) {
            const int32_t j = bottomFirst ? a.h - 1 - k : k;
            uint8_t* d = Row(a.dy + j) + a.dx * bpp;
            const uint8_t* s = src.Row(a.sy + j) + a.sx * bpp;
            if (IsMirrored()) {
                std::memcpy(mirrorRow.data(), s, rowBytes);
                CopyMirrored(d, mirrorRow.data(), bpp, a.w);
            } else {
                std::memmove(d, s, rowBytes);  // the C library's copy is as fast as rows get
            }
        }
        MarkChanged(LuRect{a.dx, a.dy, a.dx + a.w, a.dy + a.h});
        return true;
    });
}

bool LuBaseImage::BlitKey(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                          uint32_t keyRgb)
{
    if (!IsCreated() || !src.IsCreated() || !LuFormatSameLayout(Format(), src.Format())) {
        return false;
    }
    CopyArea a{dx, dy, sx, sy, w, h};
    if (!ClipCopy(*this, src, a)) {
        return false;
    }
    if (a.w <= 0 || a.h <= 0) {
        return true;
    }
    ScopedLock<LuBaseImage> lockDst(*this);
    ScopedLock<LuBaseImage> lockSrc(src);
    if (!lockDst.Held() || !lockSrc.Held()) {
        return false;
    }
    const int32_t bpp = BytesPerPixel();
    // The key is converted to this format once. Source and destination share the layout, so raw
    // source pixels can be compared with it directly.
    const uint32_t key = LuColourToPixel(keyRgb, Format());
    const uint32_t colourMask = LuFormatColourMask(Format());
    return Guarded([&] {
        // Within one image, source rows are read into a buffer first so that overlaps stay correct.
        const bool sameImage = &src == this;
        std::vector<uint8_t> row(sameImage ? static_cast<size_t>(a.w) * bpp : 0);
        // The same reason for bottom-first order applies as in Blit: staging protects only the row
        // in hand, not the rows still to be read.
        const bool bottomFirst = sameImage && a.sy < a.dy;
        for (int32_t k = 0; k < a.h; ++k) {
            const int32_t j = bottomFirst ? a.h - 1 - k : k;
            const uint8_t* s = src.Row(a.sy + j) + a.sx * bpp;
            if (sameImage) {
                std::memcpy(row.data(), s, row.size());
                s = row.data();
            }
            CopyKeyed(Row(a.dy + j) + a.dx * bpp, s, bpp, a.w, key, colourMask, IsMirrored());
        }
        MarkChanged(LuRect{a.dx, a.dy, a.dx + a.w, a.dy + a.h});
        return true;
    });
}

bool LuBaseImage::BlitKeyFirst(int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w,
                               int32_t h)
{
    if (!src.IsCreated()) {
        return false;
    }
    // The key comes from the image's top-left pixel whatever sx and sy are. BlitKey then checks
    // and locks the images again.
    const uint32_t first = src.GetPixel(0, 0);
    // Back to 0xRRGGBB so that BlitKey's conversion gives the same colour bits again.
    const uint32_t rgb = LuPixelToArgb(first, src.Format()) & 0xFFFFFF;
    return BlitKey(dx, dy, src, sx, sy, w, h, rgb);
}
