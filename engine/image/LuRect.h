// Rectangles (right and bottom exclusive) and the ordered set of non-overlapping rectangles
// that panels and images use to record the areas that changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LuRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // Empty unless left < right and top < bottom.
    bool IsEmpty() const { return left >= right || top >= bottom; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Contains(const LuRect& inner) const;
    bool Overlaps(const LuRect& other) const;
    void Offset(int32_t dx, int32_t dy);

    friend bool operator==(const LuRect&, const LuRect&) = default;
};

// The overlap of two rectangles (empty when they do not overlap).
LuRect LuIntersect(const LuRect& a, const LuRect& b);
// The smallest rectangle holding both; an empty rectangle does not count.
LuRect LuUnion(const LuRect& a, const LuRect& b);
// The rectangle whose inclusive corners are (x1, y1) and (x2, y2), in any order.
LuRect LuRectFromCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

class LuRectSet {
public:
    // Adds q so that the set stays made of non-overlapping rectangles: rectangles inside q go,
    // overlapping ones are split into bands, and neighbours of the same width or height merge.
    void Add(const LuRect& q);
    void AddSet(const LuRectSet& other);
    // Every rectangle becomes its overlap with r; empty ones are removed. True when any is left.
    bool ClipTo(const LuRect& r);
    // Shortens rectangles that r covers across their full height or width, removes rectangles
    // r covers entirely, and leaves partial overlaps that would need an L-shape unchanged.
    void Subtract(const LuRect& r);
    void Offset(int32_t dx, int32_t dy);
    bool IsEmpty() const;
    void Clear() { rects_.clear(); }

    const std::vector<LuRect>& Rects() const { return rects_; }
    std::size_t Count() const { return rects_.size(); }
    const LuRect& operator[](std::size_t i) const { return rects_[i]; }
    auto begin() const { return rects_.begin(); }
    auto end() const { return rects_.end(); }

private:
    std::vector<LuRect> rects_;
};
