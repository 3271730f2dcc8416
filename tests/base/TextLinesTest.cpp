/*
 * Tests for the line list. They cover splitting a stream at CR, LF or CR LF, loading from the
 * stream's current position, dropping a UTF-8 byte-order mark, editing by index, and saving
 * through a callback. Fill loads bytes into a memory stream and rewinds it. Lines copies every
 * line out as a std::string so whole results can be compared at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/LuMemoryStream.h"
#include "engine/base/LuTextLines.h"

namespace {
void Fill(LuMemoryStream& stream, const std::string& bytes)
{
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Write leaves the position at the end, and loading starts at the current position, so without
    // the rewind nothing would be read.
    stream.Rewind();
}

std::vector<std::string> Lines(const LuTextLines& lines)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < lines.Count(); ++i)
        out.push_back(lines.GetLine(i).Str());
    return out;
}
} // namespace

TEST(LuTextLines, SplitsAtEveryKindOfLineEnd)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A final line end adds no empty last line, so "one\n" gives one line. "\r\r\n" is a lone CR
    // followed by CR LF, which gives two empty lines.
    const Case cases[] = {
        {"a\r\nb\rc\n\nd", {"a", "b", "c", "", "d"}},
        {"one\n", {"one"}},
        {"\n\n", {"", ""}},
        {"\r\r\n", {"", ""}},
        {"x", {"x"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        LuMemoryStream stream;
        Fill(stream, c.bytes);
        LuTextLines lines;
        lines.LoadFromStream(stream);
        EXPECT_EQ(Lines(lines), c.lines);
    }
}

TEST(LuTextLines, ReadsFromThePositionAndDropsTheByteOrderMark)
{
    LuMemoryStream stream;
    Fill(stream, "skip\nkeep\n");
    // Offset 5 is just past "skip\n", so only "keep" is loaded.
    stream.Seek(5, LuStream::kBegin);
    LuTextLines lines;
    lines.LoadFromStream(stream);
    EXPECT_EQ(Lines(lines), std::vector<std::string>{"keep"});

    LuMemoryStream bomOnly;
    Fill(bomOnly, "\xEF\xBB\xBF");
    LuTextLines none;
    none.LoadFromStreamUtf8(bomOnly);
    EXPECT_EQ(none.Count(), 0);

    LuMemoryStream withBom;
    Fill(withBom, "\xEF\xBB\xBFSONG\r\n300");
    LuTextLines song;
    song.LoadFromStreamUtf8(withBom);
    EXPECT_EQ(Lines(song), (std::vector<std::string>{"SONG", "300"}));
}

TEST(LuTextLines, EditingAndSaving)
{
    LuTextLines lines;
    lines.Add("b");
    // Out-of-range indexes are clamped: -4 inserts at the front and 99 appends. The trailing "\n"
    // of "d\n" does not add a line.
    lines.Insert(-4, "a");
    lines.Insert(99, "d\n");
    lines.Insert(2, "c");
    lines.SetLine(1, "B");
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"a", "B", "c", "d"}));
    // Reading past either end returns an empty line instead of failing.
    EXPECT_TRUE(lines.GetLine(4).IsEmpty());
    EXPECT_TRUE(lines.GetLine(-1).IsEmpty());

    std::string saved;
    EXPECT_TRUE(lines.SaveTo([&saved](std::string_view bytes) {
        saved += bytes;
        return true;
    }));
    // Every line is written with CR LF, including the last one.
    EXPECT_EQ(saved, "a\r\nB\r\nc\r\nd\r\n");

    int calls = 0;
    // The callback returns false on its second call, so saving stops there and SaveTo reports
    // failure.
    EXPECT_FALSE(lines.SaveTo([&calls](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

// Appending at the end keeps the table as a rebuild would, for every shape of added text.
TEST(LuTextLines, AddingAtTheEndMatchesInserting)
{
    const char* texts[] = {"", "x", "x\n", "a\nb", "a\nb\n", "\n", "\n\n"};
    for (const char* first : texts) {
        for (const char* second : texts) {
            LuTextLines added, inserted;
            added.Add(first);
            added.Add(second);
            // Inserting at Count() serves as the reference that the faster Add path must match.
            inserted.Insert(inserted.Count(), first);
            inserted.Insert(inserted.Count(), second);
            EXPECT_EQ(Lines(added), Lines(inserted)) << '"' << first << "\" + \"" << second << '"';
            EXPECT_EQ(added.Text(), inserted.Text());
        }
    }
}
