// The read history against a plain set of read messages: after any order of marks, the record holds
// exactly the maximal runs of read messages, sorted, and answers "was read" like the set.
#include "save/TReadHistory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// Builds the expected model from the set. The set is walked in ascending order: n extends the last
// run when it is one past that run's end, and otherwise starts a new run. For example, {1,2,3,7}
// gives (1,3),(7,7).
std::vector<std::pair<int, int>> Runs(const std::set<int>& read)
{
    std::vector<std::pair<int, int>> runs;
    for (int n : read) {
        if (!runs.empty() && runs.back().second + 1 == n)
            runs.back().second = n;
        else
            runs.emplace_back(n, n);
    }
    return runs;
}

// The ranges of the only record, straight from the stored bytes.
std::vector<std::pair<int, int>> StoredRanges(const TReadHistory& h)
{
    // The layout read here is: used bytes at 0, record count at 4, then the first record's range
    // byte count at 8, script at 12, stamp at 16, and 4-byte ranges from 20.
    std::vector<std::pair<int, int>> ranges;
    uint32_t rangeBytes;
    std::memcpy(&rangeBytes, h.Data() + 8, 4);
    // Each range is a 16-bit first followed by a 16-bit last, copied in host byte order.
    for (uint32_t at = 20; at < 20 + rangeBytes; at += 4) {
        uint16_t first, last;
        std::memcpy(&first, h.Data() + at, 2);
        std::memcpy(&last, h.Data() + at + 2, 2);
        ranges.emplace_back(first, last);
    }
    return ranges;
}

// Random marks inside each case's bounds must keep the record equal to the runs of the set after
// every single mark, including merges that join two runs.
TEST(ReadHistoryModel, MarksInAnyOrderLeaveTheMaximalRuns)
{
    struct Case {
        const char* what;
        int lowest, highest, marks;
    };
    const Case cases[] = {
        {"dense small range", 0, 40, 60},
        {"sparse wide range", 0, 65535, 400},
        {"the top of the number range", 65500, 65535, 80},
        {"the bottom of the number range", 0, 20, 30},
    };
    // A fixed seed makes a failing sequence of marks repeat exactly.
    std::mt19937 random(20240611);
    for (const Case& c : cases) {
        TReadHistory h;
        // Marks only count for a script that has been loaded, so script 5 is loaded before any
        // mark.
        h.ScriptLoaded(5, 1);
        std::set<int> read;
        std::uniform_int_distribution<int> pick(c.lowest, c.highest);
        for (int i = 0; i < c.marks; ++i) {
            const int n = pick(random);
            h.MarkRead(5, n);
            read.insert(n);
            // ASSERT stops the case at the first mark that leaves a wrong record, and the message
            // names that number.
            ASSERT_EQ(StoredRanges(h), Runs(read)) << c.what << " after marking " << n;
        }
        // Probing starts one below the lowest number and ends one above the highest. Wide cases
        // step by 97 to keep the probe count small.
        for (int n = c.lowest - 1; n <= c.highest + 1; n += (c.highest - c.lowest > 1000 ? 97 : 1))
            EXPECT_EQ(h.WasRead(5, n), read.count(n) == 1) << c.what << " message " << n;
        for (int n : read)
            EXPECT_TRUE(h.WasRead(5, n)) << c.what << " message " << n;
        // 8 header bytes, a 12-byte record head and 4 bytes per run. The size proves that merged
        // ranges leave no stale entries behind.
        EXPECT_EQ(h.Used(), 8 + 12 + 4 * static_cast<int32_t>(Runs(read).size())) << c.what;
    }
}

// Numbers outside 0..65535 are ignored and never wrapped. If they were cut to 16 bits, 65536+65535
// would look like the read message 65535.
TEST(ReadHistoryModel, MessagesOutsideTheNumberRangeAreNeverRead)
{
    TReadHistory h;
    h.ScriptLoaded(1, 1);
    h.MarkRead(1, 0);
    h.MarkRead(1, 65535);
    h.MarkRead(1, -1);
    h.MarkRead(1, 65536);
    EXPECT_EQ(StoredRanges(h), (std::vector<std::pair<int, int>>{{0, 0}, {65535, 65535}}));
    EXPECT_FALSE(h.WasRead(1, -1));
    EXPECT_FALSE(h.WasRead(1, 65536));
    EXPECT_FALSE(h.WasRead(1, 65536 + 65535));
}

} // namespace
