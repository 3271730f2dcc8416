// The read history: ranges of read messages per script, forgotten when the script is recompiled.
#include "save/TReadHistory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Marks arrive out of order and must merge with neighbours on either side, as 6 does between 5 and
// 7.
TEST(ReadHistory, RangesMergeAndStaySorted)
{
    TReadHistory h;
    h.ScriptLoaded(3, 100);
    for (int n : {5, 7, 6, 1, 10, 9, 2})
        h.MarkRead(3, n);
    for (int n : {1, 2, 5, 6, 7, 9, 10})
        EXPECT_TRUE(h.WasRead(3, n)) << n;
    for (int n : {0, 3, 4, 8, 11})
        EXPECT_FALSE(h.WasRead(3, n)) << n;
    // (1,2) (5,7) (9,10): one 12-byte record with three ranges after the 8-byte header.
    EXPECT_EQ(h.Used(), 8 + 12 + 3 * 4);
}

// Loading a script again with the same stamp keeps its record. A different stamp drops only that
// script's record.
TEST(ReadHistory, ANewStampForgetsTheScript)
{
    TReadHistory h;
    h.ScriptLoaded(1, 10);
    h.ScriptLoaded(2, 20);
    h.MarkRead(1, 4);
    h.MarkRead(2, 4);
    // Same stamp 10, so message 4 stays read.
    h.ScriptLoaded(1, 10);
    EXPECT_TRUE(h.WasRead(1, 4));
    h.ScriptLoaded(1, 11);
    EXPECT_FALSE(h.WasRead(1, 4));
    EXPECT_TRUE(h.WasRead(2, 4));
    // Script 9 was never loaded, so the mark is dropped rather than creating a record.
    h.MarkRead(9, 1);
    EXPECT_FALSE(h.WasRead(9, 1)) << "a script never loaded has no record";
}

// Marking every even number makes 32768 single-message ranges. Thousands of records are then
// added. Used must stay within kMaxUsed after both steps.
TEST(ReadHistory, TheBufferNeverOverflows)
{
    TReadHistory h;
    h.ScriptLoaded(1, 1);
    for (int n = 0; n < 65536; n += 2)
        h.MarkRead(1, n);
    EXPECT_LE(h.Used(), TReadHistory::kMaxUsed);
    for (int script = 2; script < 6000; ++script)
        h.ScriptLoaded(script, 1);
    EXPECT_LE(h.Used(), TReadHistory::kMaxUsed);
}

// Restore takes back its own bytes but refuses any buffer whose header, counts or ranges are
// inconsistent.
TEST(ReadHistory, RestoreAcceptsOnlyWellFormedBytes)
{
    TReadHistory h;
    h.ScriptLoaded(4, 44);
    h.MarkRead(4, 3);
    h.MarkRead(4, 8);
    // The valid image is (3,3),(8,8) in one record of script 4.
    const std::vector<uint8_t> good(h.Data(), h.Data() + h.Used());
    TReadHistory copy;
    ASSERT_TRUE(copy.Restore(good.data(), static_cast<int32_t>(good.size())));
    EXPECT_TRUE(copy.WasRead(4, 8));

    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // Each case overwrites one 32-bit word: used at 0, record count at 4, range bytes at 8, the
    // first range at 20 and the second at 24. On a little-endian host, 0x00010009 at 20 reads as
    // first 9, last 1. 0x00010001 at 24 makes the second range (1,1), which comes before (3,3).
    const Case cases[] = {
        {"used past the bytes", 0, 4000}, {"record count too high", 4, 2}, {"range bytes not a multiple of 4", 8, 6},
        {"range bytes past the end", 8, 400}, {"range reversed", 20, 0x00010009}, {"ranges out of order", 24, 0x00010001},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::memcpy(&bad[c.offset], &c.value, 4);
        TReadHistory h2;
        EXPECT_FALSE(h2.Restore(bad.data(), static_cast<int32_t>(bad.size()))) << c.what;
        // A refused restore leaves just the 8-byte empty header, not a partly filled history.
        EXPECT_EQ(h2.Used(), 8) << c.what;
    }
}

} // namespace
