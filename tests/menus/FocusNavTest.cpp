// The focus navigator's choice of the nearest button in a direction.
#include <gtest/gtest.h>

#include <vector>

#include "game/host/FocusNav.h"

namespace {

constexpr int32_t kUp = 0, kUpRight = 1, kRight = 2, kDown = 4, kDownLeft = 5, kLeft = 6;

// A 3 x 3 grid of 100 x 40 buttons, 20 apart, in screen (row) order, and one far off to the
// right at the height of the middle row's top.
//   0 1 2
//   3 4 5     9
//   6 7 8
std::vector<focus_nav::Box> Grid()
{
    std::vector<focus_nav::Box> boxes;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t col = 0; col < 3; ++col)
            boxes.push_back({col * 120, row * 60, 100, 40});
    boxes.push_back({900, 50, 100, 40});
    return boxes;
}

TEST(FocusNav, NearestInDirection)
{
    struct Case {
        int32_t from, direction, expected;
    };
    const Case cases[] = {
        {4, kUp, 1}, {4, kDown, 7}, {4, kLeft, 3}, {4, kRight, 5},   // the four neighbours
        {4, kUpRight, 2}, {4, kDownLeft, 6},                          // diagonals
        {0, kUp, -1}, {0, kLeft, -1}, {8, kDown, -1},                 // nothing that way
        {5, kRight, 9},                                               // far but in the row
        {3, kRight, 4},                                               // the nearer of a row
        {9, kLeft, 5},                                                // back from the far one
        {2, kDown, 5},                                                // the column beats the far one
        {0, -1, -1}, {0, 8, -1}, {10, kUp, -1}, {-1, kUp, -1},        // out of range
    };
    const auto boxes = Grid();
    for (const Case& c : cases)
        EXPECT_EQ(focus_nav::Nearest(boxes, c.from, c.direction), c.expected)
            << "from " << c.from << " direction " << c.direction;
}

TEST(FocusNav, TheNextInTheRowBeatsANearerOneOffIt)
{
    // Two thumbnails of a row, and above between them a small page button that is nearer to the
    // right one's middle than the left one is.
    const std::vector<focus_nav::Box> boxes = {{538, 104, 208, 120}, {74, 104, 208, 120}, {465, 69, 120, 36}};
    EXPECT_EQ(focus_nav::Nearest(boxes, 0, kLeft), 1);
    EXPECT_EQ(focus_nav::Nearest(boxes, 0, kUp), 2) << "the page button is still there going up";
    EXPECT_EQ(focus_nav::Nearest(boxes, 2, kDown), 0) << "and from it, down";
}

TEST(FocusNav, TiesGoToTheEarlierButton)
{
    // Two buttons exactly as far below, one each side: the first in screen order wins, whichever
    // side it is on.
    const std::vector<focus_nav::Box> leftFirst = {{100, 0, 40, 40}, {0, 100, 40, 40}, {200, 100, 40, 40}};
    const std::vector<focus_nav::Box> rightFirst = {{100, 0, 40, 40}, {200, 100, 40, 40}, {0, 100, 40, 40}};
    EXPECT_EQ(focus_nav::Nearest(leftFirst, 0, kDown), 1);
    EXPECT_EQ(focus_nav::Nearest(rightFirst, 0, kDown), 1);
}

}  // namespace
