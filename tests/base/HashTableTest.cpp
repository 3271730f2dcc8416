/*
 * Tests LuHashTableA, which maps string keys to integer values under small numbered ids and packs
 * its entries into one byte buffer. The checks start with the entry size and bucket formulas. They
 * then follow an id's life: ids exist only after SetCount, Add takes the lowest free id, Remove
 * frees an id and moves later entries down, Set overwrites a chosen id, and Clear empties the
 * table. The last tests put thousands of keys through shared buckets and buffer growth, and probe
 * the key-length limit.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/base/LuHashTableA.h"

TEST(LuHashTableA, EntrySizesAndHash)
{
    struct Case {
        int32_t length;
        int32_t size;
    };
    // Each pair is key length and entry bytes: lengths 0 to 3 take 16 bytes, and each further four
    // characters add 4, so lengths 4 to 7 take 20.
    const Case cases[] = {{0, 16}, {3, 16}, {4, 20}, {5, 20}, {7, 20}, {8, 24}};
    for (const Case& c : cases)
        EXPECT_EQ(LuHashTableA::EntrySize(c.length), c.size) << c.length;

    // h = (97 * 137 + 98) mod 251 = 13387 mod 251 = 84.
    EXPECT_EQ(LuHashTableA::Bucket("ab"), 84);
    // The empty key lands in bucket 0.
    EXPECT_EQ(LuHashTableA::Bucket(""), 0);
}

TEST(LuHashTableA, AddFindRemove)
{
    LuHashTableA table;
    // Before SetCount the table has no ids to hand out, so Add fails.
    EXPECT_EQ(table.Add("x", 1), -1); // no ids yet
    table.SetCount(8);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(table.Add("key" + std::to_string(i), i * 10), i);

    EXPECT_EQ(table.Find("key3"), 3);
    EXPECT_EQ(table.Value(3), 30);
    EXPECT_EQ(table.Key(3), "key3");
    // Lookup is case-sensitive and matches the whole key, not a prefix.
    EXPECT_EQ(table.Find("KEY3"), -1);
    EXPECT_EQ(table.Find("key"), -1);

    table.Remove(3);
    EXPECT_EQ(table.Find("key3"), -1);
    EXPECT_EQ(table.Add("again", 7), 3); // the lowest free id is reused
    EXPECT_EQ(table.Find("again"), 3);
    // Out-of-range ids and ids that are already free are ignored, so key4 is untouched.
    table.Remove(99);
    table.Remove(-1);
    table.Remove(3);
    table.Remove(3);
    EXPECT_EQ(table.Find("key4"), 4);

    // Set accepts only ids 0 to Count - 1; with SetCount(8), id 8 is one past the end.
    EXPECT_FALSE(table.Set(8, "out", 1));
    EXPECT_FALSE(table.Set(-1, "out", 1));
    EXPECT_TRUE(table.Set(4, "replaced", 44));
    EXPECT_EQ(table.Find("key4"), -1);
    EXPECT_EQ(table.Find("replaced"), 4);

    table.Clear();
    EXPECT_EQ(table.Find("key0"), -1);
    // Clear frees every entry, so no bytes are used and ids are handed out again from 0.
    EXPECT_EQ(table.UsedBytes(), 0);
    EXPECT_EQ(table.Add("fresh", 1), 0);
}

TEST(LuHashTableA, RemovingMovesLaterEntriesDown)
{
    LuHashTableA table;
    table.SetCount(3);
    table.Add("abcde", 1); // 20 bytes
    table.Add("fg", 2);    // 16 bytes
    table.Add("hijk", 3);  // 20 bytes
    // Offsets are running sums of the entry sizes: 0, 0 + 20 = 20, 20 + 16 = 36, and 36 + 20 = 56
    // bytes used.
    EXPECT_EQ(table.EntryOffset(0), 0);
    EXPECT_EQ(table.EntryOffset(1), 20);
    EXPECT_EQ(table.EntryOffset(2), 36);
    EXPECT_EQ(table.UsedBytes(), 56);

    // Removing the 20-byte entry 0 shifts each later entry down by 20 (20 to 0, 36 to 16), and a
    // free id reports offset -1.
    table.Remove(0);
    EXPECT_EQ(table.EntryOffset(0), -1);
    EXPECT_EQ(table.EntryOffset(1), 0);
    EXPECT_EQ(table.EntryOffset(2), 16);
    EXPECT_EQ(table.Find("fg"), 1);
    EXPECT_EQ(table.Find("hijk"), 2);
    EXPECT_EQ(table.Value(2), 3);
}

TEST(LuHashTableA, ChainsInOneBucketAndGrowth)
{
    // Many keys share buckets; every one must stay findable through removals and growth.
    LuHashTableA table;
    table.SetCount(100000);
    // SetCount clamps a larger request to kMaxCount.
    EXPECT_EQ(table.Count(), LuHashTableA::kMaxCount);
    for (int32_t i = 0; i < 3000; ++i)
        ASSERT_EQ(table.Add("name" + std::to_string(i), i), i);
    // The buffer grows in steps of 256 bytes and always covers the bytes in use.
    EXPECT_EQ(table.Capacity() % 256, 0);
    EXPECT_GE(table.Capacity(), table.UsedBytes());
    for (int32_t i = 0; i < 3000; i += 3)
        table.Remove(i);
    for (int32_t i = 0; i < 3000; ++i)
        ASSERT_EQ(table.Find("name" + std::to_string(i)), i % 3 == 0 ? -1 : i) << i;
}

TEST(LuHashTableA, OverlongKeysAreRefused)
{
    LuHashTableA table;
    table.SetCount(2);
    // 65535 characters is the longest key accepted. One more is refused by Add, Set and Find, and
    // the failed Set leaves id 1 free.
    std::string longest(65535, 'k');
    EXPECT_EQ(table.Add(longest, 1), 0);
    EXPECT_EQ(table.Find(longest), 0);
    std::string tooLong(65536, 'k');
    EXPECT_EQ(table.Add(tooLong, 2), -1);
    EXPECT_FALSE(table.Set(1, tooLong, 2));
    EXPECT_EQ(table.Find(tooLong), -1);
    EXPECT_FALSE(table.IsUsed(1));
}
