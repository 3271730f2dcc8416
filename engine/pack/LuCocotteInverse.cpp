#include "engine/pack/LuCocotteInverse.h"

#include <cstddef>

namespace {

constexpr int32_t kPrimaryIndexSize = 2;

} // namespace

LuCocotteInverse::LuCocotteInverse()
    : work_(static_cast<size_t>(2) * kMaxBlockData), output_(static_cast<size_t>(kMaxBlockData))
{
}

bool LuCocotteInverse::Start(const uint8_t* symbols, int32_t n)
{
    slices_ = Slices{};
    finished_ = false;
    if (n < 1 || n > kMaxBlockData)
        return false;
    const uint32_t primary = static_cast<uint32_t>(symbols[0]) | (static_cast<uint32_t>(symbols[1]) << 8);
    if (primary >= static_cast<uint32_t>(n))
        return false;
    const uint8_t* last = symbols + kPrimaryIndexSize;

    // Four counts per value, taken in turn, so runs of one byte do not wait on one counter.
    std::array<std::array<uint32_t, 256>, 4> counts{};
    int32_t k = 0;
    for (; k + 4 <= n; k += 4) {
        ++counts[0][last[k]];
        ++counts[1][last[k + 1]];
        ++counts[2][last[k + 2]];
        ++counts[3][last[k + 3]];
    }
    for (; k < n; ++k)
        ++counts[0][last[k]];
    uint32_t sum = 0;
    for (int v = 0; v < 256; ++v) {
        bucket_[v] = sum;
        sum += counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v];
    }
    slices_.last = last;
    slices_.next = work_.data();
    slices_.prev = work_.data() + kMaxBlockData;
    slices_.bucket = bucket_.data();
    slices_.out = output_.data();
    slices_.primary = primary;
    slices_.n = n;
    return true;
}

void LuCocotteInverse::Slices::BeginWalk()
{
    const int32_t half = n / 2;
    forward = next[primary];
    backward = primary;
    out[n - 1] = last[primary];
    front = 0;
    back = n - 2;
    // Paired steps while front < half and back >= half; the odd one out is walked in WalkRest.
    walkLeft = half < n - 1 - half ? half : n - 1 - half;
}

void LuCocotteInverse::WalkRest()
{
    Slices& s = slices_;
    const int32_t half = s.n / 2;
    for (; s.front < half; ++s.front) {
        s.out[s.front] = static_cast<uint8_t>(s.forward >> 16);
        s.forward = s.next[s.forward & 0xFFFF];
    }
    for (; s.back >= half; --s.back) {
        s.backward = s.prev[s.backward & 0xFFFF];
        s.out[s.back] = static_cast<uint8_t>(s.backward >> 16);
    }
    // The halves agree with one forward walk exactly when the walk returns to the primary row
    // after n steps, which every real transform does. Damaged data may not; walk it plainly then.
    if ((s.forward & 0xFFFF) == (s.backward & 0xFFFF) || s.n == 1)
        return;
    uint32_t j = s.next[s.primary];
    for (int32_t k = 0; k < s.n; ++k) {
        s.out[k] = static_cast<uint8_t>(j >> 16);
        j = s.next[j & 0xFFFF];
    }
}

void LuCocotteInverse::Finish()
{
    Slices& s = slices_;
    if (s.n == 0 || finished_)
        return;
    finished_ = true;
    if (s.fill < s.n) {
        s.FillRows(s.n);
        s.BeginWalk();
    }
    if (s.walkLeft > 0)
        s.WalkPairs(s.walkLeft);
    WalkRest();
}
