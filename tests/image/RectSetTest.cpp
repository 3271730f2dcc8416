/*
 * Checks LuRectSet and LuRect against a brute-force reference. Cover turns rectangles into the
 * unit cells of a grid and flags any cell that is reached twice. The tests use that reference to
 * require that Add keeps the set disjoint and covers exactly the union of what was added, with
 * touching neighbours merged. The remaining tests check that Subtract shrinks a rectangle only
 * when one piece would remain, and pin down ClipTo, Offset and AddSet. They also check that
 * offsets and corner building saturate at the ends of the int32 range.
 */
#include "engine/image/LuRect.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

// The cells of a small grid a set of rectangles covers, and whether any cell is covered twice.
struct Coverage {
    std::set<std::pair<int, int>> cells;
    bool overlap = false;
};

// Cells are half-open: x runs over [left, right) and y over [top, bottom), so {0, 0, 2, 1} yields
// (0, 0) and (1, 0). An empty or inverted rectangle adds nothing because its loops never run.
Coverage Cover(const std::vector<LuRect>& rects)
{
    Coverage c;
    for (const LuRect& r : rects) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                // insert reports false in second when the cell was already present, meaning an
                // earlier rectangle covered it.
                c.overlap |= !c.cells.insert({x, y}).second;
            }
        }
    }
    return c;
}

TEST(RectSet, TouchingNeighboursMergeAndOverlapsSplitIntoDisjointBands)
{
    LuRectSet set;
    set.Add({0, 0, 10, 10});
    set.Add({10, 0, 20, 10});
    // The two squares share the edge x = 10 and have the same top and bottom, so the set holds
    // them as one 20 x 10 rectangle.
    ASSERT_EQ(set.Count(), 1u);
    EXPECT_EQ(set[0], (LuRect{0, 0, 20, 10}));

    set.Add({5, 5, 15, 15});
    const Coverage got = Cover(set.Rects());
    EXPECT_FALSE(got.overlap);
    // Comparing cells checks the union independently of how the set chose to split it.
    EXPECT_EQ(got.cells, Cover({{0, 0, 20, 10}, {5, 5, 15, 15}}).cells);
    // The existing band stays whole and only the part of the new square below y = 10 is stored, as
    // {5, 10, 15, 15}.
    EXPECT_EQ(set.Rects(), (std::vector<LuRect>{{0, 0, 20, 10}, {5, 10, 15, 15}}));
}

TEST(RectSet, AddIgnoresEmptyAndContainedRectanglesAndSwallowsInnerOnes)
{
    LuRectSet set;
    set.Add({3, 3, 3, 9});  // empty
    // Left equals right, so the width is zero and nothing is stored.
    EXPECT_TRUE(set.IsEmpty());
    set.Add({0, 0, 8, 8});
    set.Add({2, 2, 4, 4});  // inside
    EXPECT_EQ(set.Count(), 1u);
    set.Add({20, 20, 22, 22});
    set.Add({-1, -1, 9, 9});  // swallows the first
    // The swallowed square is gone, and the new rectangle comes after the one already kept.
    EXPECT_EQ(set.Rects(), (std::vector<LuRect>{{20, 20, 22, 22}, {-1, -1, 9, 9}}));
}

// Whatever is added, the set stays disjoint and covers exactly the union of what was added.
TEST(RectSet, RandomAddsKeepTheSetDisjointAndTheAreaExact)
{
    // The fixed seed makes every round repeatable. Sizes of 0 give empty rectangles, which the set
    // must ignore.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(0, 24);
    std::uniform_int_distribution<int> size(0, 9);
    for (int round = 0; round < 200; ++round) {
        LuRectSet set;
        std::vector<LuRect> added;
        for (int i = 0; i < 8; ++i) {
            const int x = pos(rng);
            const int y = pos(rng);
            const LuRect r{x, y, x + size(rng), y + size(rng)};
            added.push_back(r);
            set.Add(r);
            // The invariants are checked after every add, not only at the end of a round.
            const Coverage got = Cover(set.Rects());
            ASSERT_FALSE(got.overlap) << "round " << round << " add " << i;
            std::vector<LuRect> nonEmpty;
            for (const LuRect& a : added) {
                if (!a.IsEmpty()) {
                    nonEmpty.push_back(a);
                }
            }
            std::set<std::pair<int, int>> want;
            for (const LuRect& a : nonEmpty) {
                for (const auto& cell : Cover({a}).cells) {
                    want.insert(cell);
                }
            }
            ASSERT_EQ(got.cells, want) << "round " << round << " add " << i;
        }
    }
}

TEST(RectSet, SubtractShortensOnlyWhereOneRectangleRemains)
{
    struct Case {
        const char* what;
        LuRect cut;
        std::vector<LuRect> want;
    };
    const LuRect p{10, 10, 20, 20};
    // With p = {10, 10, 20, 20}, a cut that spans p's whole height or width leaves a single
    // rectangle, so p is shortened. For example, {5, 5, 14, 25} leaves {14, 10, 20, 20}. Cuts that
    // would leave an L or two pieces leave p as it was.
    const Case cases[] = {
        {"covers entirely", {0, 0, 30, 30}, {}},
        {"full height from the left", {5, 5, 14, 25}, {{14, 10, 20, 20}}},
        {"full height from the right", {16, 10, 30, 20}, {{10, 10, 16, 20}}},
        {"full width from the top", {10, 0, 20, 12}, {{10, 12, 20, 20}}},
        {"full width from the bottom", {0, 18, 40, 40}, {{10, 10, 20, 18}}},
        {"corner would leave an L", {15, 15, 25, 25}, {p}},
        {"middle band would leave two", {13, 0, 17, 30}, {p}},
        {"no overlap", {30, 30, 40, 40}, {p}},
    };
    for (const Case& c : cases) {
        LuRectSet set;
        set.Add(p);
        set.Subtract(c.cut);
        EXPECT_EQ(set.Rects(), c.want) << c.what;
    }
}

TEST(RectSet, ClipToOffsetAndAddSet)
{
    LuRectSet set;
    set.Add({0, 0, 10, 10});
    set.Add({20, 0, 30, 10});
    LuRectSet copy;
    copy.AddSet(set);
    EXPECT_EQ(copy.Rects(), set.Rects());

    // Each rectangle is intersected with the clip, and true is returned while anything remains.
    EXPECT_TRUE(set.ClipTo({5, 5, 25, 8}));
    EXPECT_EQ(set.Rects(), (std::vector<LuRect>{{5, 5, 10, 8}, {20, 5, 25, 8}}));
    // Every x moves by -5 and every y by +2.
    set.Offset(-5, 2);
    EXPECT_EQ(set.Rects(), (std::vector<LuRect>{{0, 7, 5, 10}, {15, 7, 20, 10}}));
    // Nothing intersects, so false is returned and the set is emptied.
    EXPECT_FALSE(set.ClipTo({100, 100, 200, 200}));
    EXPECT_TRUE(set.IsEmpty());
}

}  // namespace

// Moving a rectangle or building one from corners at the ends of the int32 range stops at the
// range instead of wrapping round, which would turn the rectangle inside out.
TEST(Rect, OffsetsAndCornersAtTheEndsOfTheRangeSaturate)
{
    struct Case {
        LuRect start;
        int32_t dx, dy;
        LuRect moved;
    };
    // 0 + INT32_MAX is exact, but 10 + INT32_MAX stops at INT32_MAX. In the third case, INT32_MIN
    // - 1 stays at INT32_MIN while INT32_MAX - 1 is exact.
    const Case cases[] = {
        {{0, 0, 10, 10}, INT32_MAX, INT32_MIN, {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN + 10}},
        {{-10, 5, 10, 20}, INT32_MIN, INT32_MAX, {INT32_MIN, INT32_MAX, INT32_MIN + 10, INT32_MAX}},
        {{INT32_MIN, 0, INT32_MAX, 1}, -1, 1, {INT32_MIN, 1, INT32_MAX - 1, 2}},
        {{1, 2, 3, 4}, 10, -20, {11, -18, 13, -16}},  // ordinary moves are exact
    };
    for (const Case& c : cases) {
        LuRect r = c.start;
        r.Offset(c.dx, c.dy);
        EXPECT_EQ(r, c.moved) << c.dx << ", " << c.dy;
    }
    LuRectSet set;
    set.Add({0, 0, 100, 100});
    // Both x edges saturate at INT32_MAX, so the rectangle has no width left.
    set.Offset(INT32_MAX, 0);
    EXPECT_FALSE(set.ClipTo({0, 0, 1280, 720}));  // far off the picture: nothing left
    // The corners are inclusive: the result takes the smaller coordinates and the larger ones plus
    // one. In (3, 4, 1, 2) that gives {1, 2, 4, 5}. Here INT32_MAX + 1 stops at INT32_MAX.
    EXPECT_EQ(LuRectFromCorners(INT32_MAX, 0, 5, INT32_MAX), (LuRect{5, 0, INT32_MAX, INT32_MAX}));
    EXPECT_EQ(LuRectFromCorners(3, 4, 1, 2), (LuRect{1, 2, 4, 5}));
}
