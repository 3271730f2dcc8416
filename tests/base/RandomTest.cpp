#include <gtest/gtest.h>

#include <vector>

#include "engine/base/LuRandom.h"

TEST(LuRandom, StartsFromTheFibonacciTable)
{
    LuRandom random;
    EXPECT_EQ(random.TableAt(0), 51170);
    EXPECT_EQ(random.TableAt(30), 2);
    EXPECT_EQ(random.TableAt(31), 1);

    // Worked by hand from the table: 51170 + F(26) mod 65536, then 1 + F(27) mod 65536, ...
    const uint16_t expected[] = {41491, 65347, 55669, 55480, 45613, 35557, 15634, 41512};
    for (uint16_t value : expected)
        EXPECT_EQ(random.Next(), value);
}

TEST(LuRandom, BelowDrawsMaskedValuesUntilOneFits)
{
    // Below(6) uses the mask 7: the first masked draws are 3 3 5 0 5 5 2 0 5 4 1 5 6 3 2,
    // and the 6 is drawn again.
    LuRandom random;
    std::vector<int32_t> values;
    for (int i = 0; i < 14; ++i)
        values.push_back(random.Below(6));
    EXPECT_EQ(values, (std::vector<int32_t>{3, 3, 5, 0, 5, 5, 2, 0, 5, 4, 1, 5, 3, 2}));

    LuRandom other;
    EXPECT_EQ(other.Below(1), 0);
    EXPECT_EQ(other.Next(), 41491); // Below(1) draws nothing
    EXPECT_EQ(other.Below(0), 0);
    EXPECT_EQ(other.Below(-5), 0);
    for (int i = 0; i < 1000; ++i) {
        int32_t value = other.Below(1000);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 1000);
    }
    int32_t big = other.Below(INT32_MAX);
    EXPECT_GE(big, 0);
}

TEST(LuRandom, AdvanceEqualsRepeatedNext)
{
    LuRandom advanced;
    LuRandom stepped;
    advanced.Advance(100);
    for (int i = 0; i < 100; ++i)
        stepped.Next();
    EXPECT_EQ(advanced.Next(), stepped.Next());
}
