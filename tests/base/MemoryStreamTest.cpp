/*
 * Tests LuMemoryStream as a growable byte buffer with a read/write position. It covers how
 * capacity follows the size, how Seek clamps or refuses offsets, and how reads, writes and
 * shrinking behave at the ends of the data. Sizes and positions are held to 0 through 2^31 - 1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/LuMemoryStream.h"

TEST(LuMemoryStream, CapacityFollowsTheSizeInSteps)
{
    LuMemoryStream stream;
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_FALSE(stream.IsSeekable());

    const char one = 'x';
    // The first write opens the stream and allocates 8192 bytes of capacity.
    EXPECT_EQ(stream.Write(&one, 1), 1);
    EXPECT_EQ(stream.GetSize(), 1);
    EXPECT_EQ(stream.Capacity(), 8192);
    EXPECT_TRUE(stream.IsOpen());

    // Capacity follows the size in 8192-byte steps, so 8193 bytes needs 16384. The stream keeps
    // the old byte and zero-fills the new ones.
    ASSERT_TRUE(stream.SetSize(8193));
    EXPECT_EQ(stream.Capacity(), 16384);
    EXPECT_EQ(stream.Data()[0], 'x');
    for (int i = 1; i < 8193; ++i)
        ASSERT_EQ(stream.Data()[i], 0) << i;

    // Shrinking also lowers capacity, and setting the same size again still succeeds.
    ASSERT_TRUE(stream.SetSize(8192));
    EXPECT_EQ(stream.Capacity(), 8192);
    EXPECT_TRUE(stream.SetSize(8192));

    // A size of 0 frees the buffer and closes the stream.
    ASSERT_TRUE(stream.SetSize(0));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Capacity(), 0);
    EXPECT_EQ(stream.Data(), nullptr);

    // Sizes of 2^31 or more, and negative sizes, are refused.
    EXPECT_FALSE(stream.SetSize(int64_t{1} << 31));
    EXPECT_FALSE(stream.SetSize(-1));
}

TEST(LuMemoryStream, SeekClampsAndRefusesHugeOffsets)
{
    LuMemoryStream stream;
    std::vector<char> bytes(100, 'a');
    stream.Write(bytes.data(), 100);
    stream.Seek(40, LuStream::kBegin);

    struct Case {
        int64_t offset;
        int32_t origin;
        int64_t expected;
        int64_t positionAfter;
    };
    // Each case starts where the previous one ended, the first at 40 on 100 bytes. Targets below 0
    // or past the end are clamped. Offsets outside the 32-bit range return -1 and leave the
    // position at 75. INT32_MAX from 75 clamps to 100.
    const Case cases[] = {
        {-5, LuStream::kBegin, 0, 0},
        {10, LuStream::kEnd, 100, 100},
        {-30, LuStream::kEnd, 70, 70},
        {5, LuStream::kCurrent, 75, 75},
        {int64_t{1} << 31, LuStream::kBegin, -1, 75},
        {-(int64_t{1} << 31) - 1, LuStream::kCurrent, -1, 75},
        {INT32_MAX, LuStream::kCurrent, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected);
        EXPECT_EQ(stream.GetPosition(), c.positionAfter);
    }
    EXPECT_FALSE(stream.SetPosition(int64_t{1} << 32));
    EXPECT_TRUE(stream.SetPosition(3));
}

TEST(LuMemoryStream, ReadAndWriteAtTheEdges)
{
    LuMemoryStream stream;
    stream.Write("hello", 5);
    stream.Seek(3, LuStream::kBegin);
    char buffer[16] = {};
    // From position 3 of 5 bytes only 2 can be read, and a further read gets 0.
    EXPECT_EQ(stream.Read(buffer, 10), 2);
    EXPECT_EQ(std::string(buffer, 2), "lo");
    EXPECT_EQ(stream.Read(buffer, 10), 0);
    EXPECT_EQ(stream.Read(buffer, -1), 0);

    // Writing inside the data overwrites; writing past the end grows.
    stream.Seek(4, LuStream::kBegin);
    // At position 4 of 5 bytes, 1 byte is overwritten and 6 are appended, giving 4 + 7 = 11.
    EXPECT_EQ(stream.Write("O world", 7), 7);
    EXPECT_EQ(stream.GetSize(), 11);
    stream.Rewind();
    EXPECT_EQ(stream.Read(buffer, 16), 11);
    EXPECT_EQ(std::string(buffer, 11), "hellO world");

    // A count that would carry the end past 2^31 - 1 writes nothing instead of wrapping.
    EXPECT_EQ(stream.Write(buffer, INT32_MAX), 0);
    EXPECT_EQ(stream.GetSize(), 11);
    EXPECT_EQ(stream.Write(buffer, 0), 0);
    // A null source writes nothing.
    EXPECT_EQ(stream.Write(nullptr, 4), 0);

    // Shrinking pulls the position back to the new end.
    stream.Seek(0, LuStream::kEnd);
    // The position was 11, at the old end.
    ASSERT_TRUE(stream.SetSize(4));
    EXPECT_EQ(stream.GetPosition(), 4);
}
