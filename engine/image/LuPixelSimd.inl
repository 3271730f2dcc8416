// Vector row routines, written once over a small vector interface V and compiled once per
// instruction set (LuPixelSse2.cpp, LuPixelAvx2.cpp). Every routine finishes its row with the
// plain per-pixel formulas, so each gives exactly the bytes of the plain version.
// V provides: R, kBytes, Load, Store, Zero, Set8, Set16, Set32, UnpackLo8, UnpackHi8, Pack16u,
// Add16, Sub16, MulLo16, MulHi16, Srai7, Slli7, Slli1, Srli7, Srli8, Srli1, Slli4, Set64x16, And, Or, Xor,
// AndNot, AddSat8, SubSat8, AvgU8, CmpEq16, CmpEq32, ExpandMask (kBytes / 4 mask bytes ->
// one byte per colour channel, 0 in the fourth byte of each pixel).



namespace {

constexpr int32_t kPixels = V::kBytes / 4;

// The mask bytes of one vector of pixels, to spot runs that are fully clear or fully opaque.
struct MaskRun {
    static bool AllZero(const uint8_t* m)
    {
        for (int32_t k = 0; k < kPixels; k += 4) {
            uint32_t w;
            __builtin_memcpy(&w, m + k, 4);
            if (w != 0) {
                return false;
            }
        }
        return true;
    }
    static bool AllFull(const uint8_t* m)
    {
        for (int32_t k = 0; k < kPixels; k += 4) {
            uint32_t w;
            __builtin_memcpy(&w, m + k, 4);
            if (w != 0xFFFFFFFFu) {
                return false;
            }
        }
        return true;
    }
};

// Source colour with the destination's fourth byte.
inline V::R TakeColour(V::R d, V::R s)
{
    const V::R colour = V::Set32(0x00FFFFFF);
    return V::Or(V::And(s, colour), V::AndNot(colour, d));
}

void BlendPairedV(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n)
{
    const V::R zero = V::Zero();
    const V::R full = V::Set16(255);
    int32_t i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        const uint8_t* m = mask + i;
        if (MaskRun::AllZero(m)) {
            continue;
        }
        uint8_t* dp = dst + i * 4;
        const V::R s = V::Load(src + i * 4);
        const V::R d = V::Load(dp);
        if (MaskRun::AllFull(m)) {
            V::Store(dp, TakeColour(d, s));
            continue;
        }
        const V::R a = V::ExpandMask(m);
        // f = a, or 256 for 255; floor(diff x f / 256) = high half of (diff << 7) x (f << 1).
        V::R flo = V::UnpackLo8(a, zero);
        V::R fhi = V::UnpackHi8(a, zero);
        flo = V::Slli1(V::Sub16(flo, V::CmpEq16(flo, full)));
        fhi = V::Slli1(V::Sub16(fhi, V::CmpEq16(fhi, full)));
        const V::R dlo = V::UnpackLo8(d, zero);
        const V::R dhi = V::UnpackHi8(d, zero);
        const V::R rlo = V::Add16(dlo, V::MulHi16(V::Slli7(V::Sub16(V::UnpackLo8(s, zero), dlo)), flo));
        const V::R rhi = V::Add16(dhi, V::MulHi16(V::Slli7(V::Sub16(V::UnpackHi8(s, zero), dhi)), fhi));
        V::Store(dp, V::Pack16u(rlo, rhi));
    }
    for (; i < n; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            dst[i * 4 + c] = lu_pixel::BlendPairedByte(dst[i * 4 + c], src[i * 4 + c], mask[i]);
        }
    }
}

// dst + ((src - dst) x f) >> 7 for 16-bit factors f of at most 128.
inline V::R BlendFactor7(V::R d, V::R s, V::R flo, V::R fhi)
{
    const V::R zero = V::Zero();
    const V::R dlo = V::UnpackLo8(d, zero);
    const V::R dhi = V::UnpackHi8(d, zero);
    const V::R rlo = V::Add16(dlo, V::Srai7(V::MulLo16(V::Sub16(V::UnpackLo8(s, zero), dlo), flo)));
    const V::R rhi = V::Add16(dhi, V::Srai7(V::MulLo16(V::Sub16(V::UnpackHi8(s, zero), dhi), fhi)));
    return V::Pack16u(rlo, rhi);
}

void BlendSingleV(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n)
{
    const V::R zero = V::Zero();
    int32_t i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        const uint8_t* m = mask + i;
        if (MaskRun::AllZero(m)) {
            continue;
        }
        uint8_t* dp = dst + i * 4;
        const V::R s = V::Load(src + i * 4);
        const V::R d = V::Load(dp);
        if (MaskRun::AllFull(m)) {
            V::Store(dp, TakeColour(d, s));
            continue;
        }
        const V::R f = V::AvgU8(V::ExpandMask(m), zero);  // (a + 1) >> 1; 0 in the fourth byte
        V::Store(dp, BlendFactor7(d, s, V::UnpackLo8(f, zero), V::UnpackHi8(f, zero)));
    }
    for (; i < n; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            dst[i * 4 + c] = lu_pixel::BlendSingleByte(dst[i * 4 + c], src[i * 4 + c], mask[i]);
        }
    }
}

// floor(a x o / 255) for a x o <= 32640, as (x + 1 + (x >> 8)) >> 8.
inline V::R FadeFactor16(V::R a16, V::R opacity)
{
    const V::R x = V::MulLo16(a16, opacity);
    return V::Srli8(V::Add16(V::Add16(x, V::Set16(1)), V::Srli8(x)));
}

void BlendFadeV(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t n, int32_t opacity)
{
    const V::R zero = V::Zero();
    const V::R o = V::Set16(static_cast<int16_t>(opacity));
    int32_t i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        const uint8_t* m = mask + i;
        if (MaskRun::AllZero(m)) {
            continue;
        }
        uint8_t* dp = dst + i * 4;
        const V::R a = V::ExpandMask(m);
        const V::R flo = FadeFactor16(V::UnpackLo8(a, zero), o);
        const V::R fhi = FadeFactor16(V::UnpackHi8(a, zero), o);
        V::Store(dp, BlendFactor7(V::Load(dp), V::Load(src + i * 4), flo, fhi));
    }
    for (; i < n; ++i) {
        const int32_t f = lu_pixel::FadeFactor(mask[i], opacity);
        for (int32_t c = 0; c < 3; ++c) {
            dst[i * 4 + c] = lu_pixel::BlendFactor7Byte(dst[i * 4 + c], src[i * 4 + c], f);
        }
    }
}

void CrossFadeV(uint8_t* dst, const uint8_t* a, const uint8_t* b, int32_t bytes, int32_t mix)
{
    const V::R zero = V::Zero();
    const V::R m = V::Set16(static_cast<int16_t>(mix));
    int32_t i = 0;
    for (; i + V::kBytes <= bytes; i += V::kBytes) {
        const V::R va = V::Load(a + i);
        const V::R vb = V::Load(b + i);
        const V::R alo = V::UnpackLo8(va, zero);
        const V::R ahi = V::UnpackHi8(va, zero);
        const V::R rlo = V::Add16(alo, V::Srai7(V::MulLo16(V::Sub16(V::UnpackLo8(vb, zero), alo), m)));
        const V::R rhi = V::Add16(ahi, V::Srai7(V::MulLo16(V::Sub16(V::UnpackHi8(vb, zero), ahi), m)));
        V::Store(dst + i, V::Pack16u(rlo, rhi));
    }
    for (; i < bytes; ++i) {
        dst[i] = lu_pixel::CrossFadeByte(a[i], b[i], mix);
    }
}

void AverageV(uint8_t* dst, const uint8_t* a, const uint8_t* b, int32_t bytes)
{
    const V::R low7 = V::Set8(0x7F);
    int32_t i = 0;
    for (; i + V::kBytes <= bytes; i += V::kBytes) {
        const V::R va = V::Load(a + i);
        const V::R vb = V::Load(b + i);
        V::Store(dst + i, V::Add8(V::And(va, vb), V::And(V::Srli1(V::Xor(va, vb)), low7)));
    }
    for (; i < bytes; ++i) {
        dst[i] = static_cast<uint8_t>((a[i] & b[i]) + ((a[i] ^ b[i]) >> 1));
    }
}

void AddSaturateV(uint8_t* dst, const uint8_t* src, int32_t bytes)
{
    int32_t i = 0;
    for (; i + V::kBytes <= bytes; i += V::kBytes) {
        V::Store(dst + i, V::AddSat8(V::Load(dst + i), V::Load(src + i)));
    }
    for (; i < bytes; ++i) {
        const int32_t v = dst[i] + src[i];
        dst[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

void SubSaturateV(uint8_t* dst, const uint8_t* src, int32_t bytes)
{
    int32_t i = 0;
    for (; i + V::kBytes <= bytes; i += V::kBytes) {
        V::Store(dst + i, V::SubSat8(V::Load(dst + i), V::Load(src + i)));
    }
    for (; i < bytes; ++i) {
        const int32_t v = dst[i] - src[i];
        dst[i] = static_cast<uint8_t>(v < 0 ? 0 : v);
    }
}

void TintV(uint8_t* row, int32_t n, uint32_t factorRgb)
{
    const int16_t fb = static_cast<int16_t>(factorRgb & 0xFF);
    const int16_t fg = static_cast<int16_t>(factorRgb >> 8 & 0xFF);
    const int16_t fr = static_cast<int16_t>(factorRgb >> 16 & 0xFF);
    // Factor 128 on the fourth byte keeps it: (128 x c) >> 7 = c.
    const V::R f = V::Set64x16(fb, fg, fr, 128);
    const V::R zero = V::Zero();
    int32_t i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        const V::R p = V::Load(row + i * 4);
        // f x c <= 65025 fits 16 bits unsigned; after >> 7 the pack saturates to 255.
        const V::R lo = V::Srli7(V::MulLo16(V::UnpackLo8(p, zero), f));
        const V::R hi = V::Srli7(V::MulLo16(V::UnpackHi8(p, zero), f));
        V::Store(row + i * 4, V::Pack16u(lo, hi));
    }
    const int32_t fc[3] = {fb, fg, fr};
    for (; i < n; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t v = (fc[c] * row[i * 4 + c]) >> 7;
            row[i * 4 + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
}

void NegativeV(uint8_t* row, int32_t n)
{
    const V::R colour = V::Set32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        V::Store(row + i * 4, V::Xor(V::Load(row + i * 4), colour));
    }
    for (; i < n; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            row[i * 4 + c] = static_cast<uint8_t>(255 - row[i * 4 + c]);
        }
    }
}

void Fill32V(uint8_t* dst, uint32_t value, int32_t n)
{
    const V::R v = V::Set32(static_cast<int32_t>(value));
    int32_t i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        V::Store(dst + i * 4, v);
    }
    for (; i < n; ++i) {
        __builtin_memcpy(dst + i * 4, &value, 4);
    }
}

void KeyCopyV(uint8_t* dst, const uint8_t* src, int32_t n, uint32_t key)
{
    const V::R colour = V::Set32(0x00FFFFFF);
    const V::R k = V::Set32(static_cast<int32_t>(key & 0xFFFFFF));
    int32_t i = 0;
    for (; i + kPixels <= n; i += kPixels) {
        const V::R s = V::Load(src + i * 4);
        const V::R d = V::Load(dst + i * 4);
        const V::R keep = V::CmpEq32(V::And(s, colour), k);
        V::Store(dst + i * 4, V::Or(V::And(keep, d), V::AndNot(keep, s)));
    }
    for (; i < n; ++i) {
        uint32_t p;
        __builtin_memcpy(&p, src + i * 4, 4);
        if ((p & 0xFFFFFF) != (key & 0xFFFFFF)) {
            __builtin_memcpy(dst + i * 4, &p, 4);
        }
    }
}

void MaskLevelV(uint8_t* dst, const uint8_t* src, int32_t n, int32_t level)
{
    const V::R lv = V::Set8(static_cast<int8_t>(level));
    const V::R base = V::Set8(static_cast<int8_t>(240));
    const V::R high = V::Set8(static_cast<int8_t>(0xF0));
    int32_t i = 0;
    for (; i + V::kBytes <= n; i += V::kBytes) {
        // x = max(0, min(255, src + level) - 240) is at most 15, so x x 17 = (x << 4) | x.
        const V::R x = V::SubSat8(V::AddSat8(V::Load(src + i), lv), base);
        V::Store(dst + i, V::Or(V::And(V::Slli4(x), high), x));
    }
    for (; i < n; ++i) {
        dst[i] = lu_pixel::MaskLevelByte(src[i], level);
    }
}

void MaskAddV(uint8_t* dst, const uint8_t* src, int32_t n, int32_t level)
{
    const V::R lv = V::Set8(static_cast<int8_t>(level));
    int32_t i = 0;
    for (; i + V::kBytes <= n; i += V::kBytes) {
        V::Store(dst + i, V::AddSat8(V::Load(src + i), lv));
    }
    for (; i < n; ++i) {
        const int32_t v = src[i] + level;
        dst[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

void MaskSubV(uint8_t* dst, const uint8_t* src, int32_t n, int32_t level)
{
    const V::R lv = V::Set8(static_cast<int8_t>(level));
    int32_t i = 0;
    for (; i + V::kBytes <= n; i += V::kBytes) {
        V::Store(dst + i, V::SubSat8(V::Load(src + i), lv));
    }
    for (; i < n; ++i) {
        const int32_t v = src[i] - level;
        dst[i] = static_cast<uint8_t>(v < 0 ? 0 : v);
    }
}

const lu_pixel::Kernels kVectorKernels = {BlendPairedV, BlendSingleV, BlendFadeV,  CrossFadeV, AverageV,
                                          AddSaturateV, SubSaturateV, TintV,       NegativeV,  Fill32V,
                                          KeyCopyV,     MaskLevelV,   MaskAddV,    MaskSubV};

}  // namespace
