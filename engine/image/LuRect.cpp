/*
 * Implements rectangle tests and arithmetic, and the LuRectSet that keeps changed areas as
 * non-overlapping rectangles. Add does most of the work: it drops a rectangle already covered,
 * removes the ones it covers, and splits overlaps into bands that it re-adds recursively. It also
 * merges edge neighbours before appending. Offset and LuRectFromCorners saturate instead of
 * wrapping, and ClipTo and Subtract build a fresh vector and swap it in.
 */
#include "engine/image/LuRect.h"

#include <algorithm>
#include <cstdint>

bool LuRect::Contains(const LuRect& inner) const
{
    // No emptiness check is made, so an empty inner whose coordinates lie inside still counts as
    // contained.
    return inner.left >= left && inner.right <= right && inner.top >= top && inner.bottom <= bottom;
}

bool LuRect::Overlaps(const LuRect& other) const
{
    return !LuIntersect(*this, other).IsEmpty();
}

namespace {

// Sums that would leave the int32 range stop at its ends: a rectangle moved that far lies off
// every picture anyway, and a wrapped sum would turn it inside out.
int32_t SaturatedSum(int32_t a, int32_t b)
{
    const int64_t sum = int64_t{a} + b;
    // Example: INT32_MAX + 5 stays INT32_MAX, so right never wraps below left.
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

void LuRect::Offset(int32_t dx, int32_t dy)
{
    left = SaturatedSum(left, dx);
    right = SaturatedSum(right, dx);
    top = SaturatedSum(top, dy);
    bottom = SaturatedSum(bottom, dy);
}

LuRect LuIntersect(const LuRect& a, const LuRect& b)
{
    LuRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
    if (r.IsEmpty()) {
        // Every empty result comes back as the default LuRect rather than as inverted bounds.
        return {};
    }
    return r;
}

LuRect LuUnion(const LuRect& a, const LuRect& b)
{
    if (a.IsEmpty()) {
        return b.IsEmpty() ? LuRect{} : b;
    }
    if (b.IsEmpty()) {
        return a;
    }
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

LuRect LuRectFromCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The corners are inclusive, so the larger coordinate gets 1 added: (3, 5) and (1, 2) give {1,
    // 2, 4, 6}.
    return {std::min(x1, x2), std::min(y1, y2), SaturatedSum(std::max(x1, x2), 1), SaturatedSum(std::max(y1, y2), 1)};
}

namespace {

// Neighbours that share a full edge and together form one rectangle.
bool JoinsVertically(const LuRect& p, const LuRect& q)
{
    return p.left == q.left && p.right == q.right && (p.bottom == q.top || p.top == q.bottom);
}

bool JoinsHorizontally(const LuRect& p, const LuRect& q)
{
    return p.top == q.top && p.bottom == q.bottom && (p.right == q.left || p.left == q.right);
}

}  // namespace

void LuRectSet::Add(const LuRect& newRect)
{
    if (newRect.IsEmpty()) {
        return;
    }
    LuRect q = newRect;
    size_t i = 0;
    while (i < rects_.size()) {
        const LuRect p = rects_[i];
        if (p.Contains(q)) {
            return;
        }
        if (q.Contains(p)) {
            // There is no increment after an erase, because the next rectangle has moved into slot
            // i.
            rects_.erase(rects_.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        const LuRect both = LuIntersect(p, q);
        if (!both.IsEmpty()) {
            // Replace p and q by a band across the shared rows and the parts above and below it.
            rects_.erase(rects_.begin() + static_cast<ptrdiff_t>(i));
            // Example: p {0,0,10,10} and q {5,5,15,15} share {5,5,10,10}. The band {0,5,15,10}
            // goes in first, then q's lower part {5,10,15,15}, then p's upper part {0,0,10,5},
            // because q does not start above the band.
            Add({std::min(p.left, q.left), both.top, std::max(p.right, q.right), both.bottom});
            if (q.top < both.top) {
                Add({q.left, q.top, q.right, both.top});
            } else if (p.top < both.top) {
                Add({p.left, p.top, p.right, both.top});
            }
            if (q.bottom > both.bottom) {
                Add({q.left, both.bottom, q.right, q.bottom});
            } else if (p.bottom > both.bottom) {
                Add({p.left, both.bottom, p.right, p.bottom});
            }
            // The recursive Adds have already placed every piece, so the loop ends here.
            return;
        }
        if (JoinsVertically(p, q) || JoinsHorizontally(p, q)) {
            // The merged q carries on through the rest of the list from slot i and may absorb
            // further neighbours.
            q = LuUnion(p, q);
            rects_.erase(rects_.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    rects_.push_back(q);
}

void LuRectSet::AddSet(const LuRectSet& other)
{
    if (&other == this) {
        return;  // every rectangle is already inside the set
    }
    for (const LuRect& r : other.rects_) {
        Add(r);
    }
}

bool LuRectSet::ClipTo(const LuRect& r)
{
    std::vector<LuRect> kept;
    kept.reserve(rects_.size());
    for (const LuRect& p : rects_) {
        LuRect c = LuIntersect(p, r);
        if (!c.IsEmpty()) {
            kept.push_back(c);
        }
    }
    rects_.swap(kept);
    // Clipping to an empty r empties the set and returns false.
    return !rects_.empty();
}

void LuRectSet::Subtract(const LuRect& r)
{
    if (r.IsEmpty()) {
        return;
    }
    std::vector<LuRect> kept;
    kept.reserve(rects_.size());
    for (LuRect p : rects_) {
        // Empty rectangles are dropped on the way.
        if (p.IsEmpty() || r.Contains(p)) {
            continue;
        }
        if (p.Overlaps(r)) {
            // Example: p {0,0,10,10} and r {-5,-5,4,20}: r spans p's full height from its left
            // side, so p becomes {4,0,10,10}.
            const bool fullHeight = r.top <= p.top && r.bottom >= p.bottom;
            const bool fullWidth = r.left <= p.left && r.right >= p.right;
            if (fullHeight && r.left <= p.left) {
                p.left = r.right;
            } else if (fullHeight && r.right >= p.right) {
                p.right = r.left;
            } else if (fullWidth && r.top <= p.top) {
                p.top = r.bottom;
            } else if (fullWidth && r.bottom >= p.bottom) {
                p.bottom = r.top;
            }
            // A cut through the middle or a corner would leave two pieces or an L: keep p whole.
        }
        kept.push_back(p);
    }
    rects_.swap(kept);
}

void LuRectSet::Offset(int32_t dx, int32_t dy)
{
    for (LuRect& r : rects_) {
        r.Offset(dx, dy);
    }
}

bool LuRectSet::IsEmpty() const
{
    // Offset's saturation can collapse a rectangle to zero width, so emptiness is tested per
    // rectangle rather than by count.
    return std::all_of(rects_.begin(), rects_.end(), [](const LuRect& r) { return r.IsEmpty(); });
}
