/*
 * Tests the LuStrA and LuStrW text classes. Copies share one body until one of them changes, and
 * an empty text holds no body. Index and count arguments are clamped rather than trusted. LuStrA
 * keeps double-byte characters whole and can count UTF-8 characters; LuStrW handles surrogate
 * pairs and printf-style formatting of wide text. Format output is cut at 1023 units. The last
 * test copies shared handles from four threads at once to exercise the shared counts.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/LuStr.h"

TEST(LuStrA, EmptyTextsHoldNoBody)
{
    LuStrA a("abc");
    EXPECT_FALSE(a.IsEmpty());
    // After assigning "", the text reports empty and c_str() still yields "".
    a = "";
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_STREQ(a.c_str(), "");

    LuStrA b("abc");
    // Delete returns the new length.
    EXPECT_EQ(b.Delete(0, 3), 0);
    EXPECT_TRUE(b.IsEmpty());

    LuStrA c("  \t\r\n ");
    // Trim removes spaces, tabs, CR and LF, and emptying a text this way gives no body.
    c.Trim();
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_TRUE(LuStrA().Format("%s", "").IsEmpty());
}

TEST(LuStrA, CopyIsSharedUntilChanged)
{
    LuStrA first("shared");
    LuStrA second = first;
    EXPECT_TRUE(second.SharesBodyWith(first));

    second.Append("!");
    EXPECT_FALSE(second.SharesBodyWith(first));
    EXPECT_EQ(first, "shared");
    EXPECT_EQ(second, "shared!");

    LuStrA third = first;
    // Writing through At on a shared copy makes it take its own body first, so first is unchanged.
    third.At(0) = 'S';
    EXPECT_EQ(first, "shared");
    EXPECT_EQ(third, "Shared");

    // Appending a text to itself must not read the buffer it is growing.
    LuStrA self("ab");
    self.Append(self);
    EXPECT_EQ(self, "abab");
}

TEST(LuStrA, ToIntAcceptsOnlySignAndDigits)
{
    struct Case {
        const char* text;
        bool valid;
        int32_t value;
    };
    // Only an optional leading '-' and digits are accepted, with no spaces or '+'. A lone "-"
    // reads as 0. Values outside the int32 range are invalid. On invalid input ToInt throws
    // std::invalid_argument and ToIntDef returns its default.
    const Case cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-7", true, -7},
        {"-", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"99999999999", false, 0},
        {"-2147483649", false, 0},
        {"", false, 0},
        {"12a", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"--5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LuStrA text(c.text);
        if (c.valid) {
            EXPECT_EQ(text.ToInt(), c.value);
            EXPECT_EQ(text.ToIntDef(99), c.value);
        } else {
            EXPECT_THROW(text.ToInt(), std::invalid_argument);
            EXPECT_EQ(text.ToIntDef(99), 99);
        }
    }
}

TEST(LuStrA, RangesAreClamped)
{
    LuStrA text("abcdef");
    struct Case {
        int32_t start;
        int32_t count;
        const char* expected;
    };
    // A negative start shortens the count by the part before 0: start -2 with count 5 keeps 5 - 2
    // = 3 characters, "abc". INT32_MIN with INT32_MAX also gives an empty result.
    const Case subs[] = {
        {-2, 5, "abc"}, {0, 100, "abcdef"}, {4, 10, "ef"}, {6, 1, ""}, {10, 2, ""}, {2, -1, ""}, {-10, 3, ""},
        {INT32_MIN, INT32_MAX, ""}, {1, INT32_MAX, "bcdef"},
    };
    for (const Case& c : subs) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.count);
        EXPECT_EQ(text.SubString(c.start, c.count), c.expected);
    }
    // UpTo(n) keeps indexes 0 through n, so UpTo(2) is "abc".
    EXPECT_EQ(text.UpTo(2), "abc");
    EXPECT_EQ(text.UpTo(100), "abcdef");
    EXPECT_TRUE(text.UpTo(-1).IsEmpty());
    EXPECT_EQ(text.Mid(-3), "abcdef");
    EXPECT_EQ(text.Mid(4), "ef");

    LuStrA deleted("abcdef");
    // With start -2, Delete's count of 3 shrinks to 1, removing only "a"; 5 is the new length.
    EXPECT_EQ(deleted.Delete(-2, 3), 5);
    EXPECT_EQ(deleted, "bcdef");
    LuStrA inserted("ace");
    // Insert clamps its position into 0 through Length and returns the new length.
    EXPECT_EQ(inserted.Insert(-5, "<"), 4);
    EXPECT_EQ(inserted.Insert(100, ">"), 5);
    EXPECT_EQ(inserted, "<ace>");
    // At accepts only 0 through Length - 1, and LastChar on an empty text throws.
    EXPECT_THROW(text.At(6), std::out_of_range);
    EXPECT_THROW(text.At(-1), std::out_of_range);
    EXPECT_THROW(LuStrA().LastChar(), std::out_of_range);
}

TEST(LuStrA, DoubleByteCharactersStayWhole)
{
    // 0x83 0x61 is one double-byte character whose trail byte is the letter 'a'.
    LuStrA text("x\x83" "ay");
    // The 'a' after 0x83 is a trail byte, so case conversion skips it.
    text.ToUpper();
    EXPECT_EQ(text, "X\x83" "aY");
    LuStrA lower("X\x83" "AY");
    lower.ToLower();
    EXPECT_EQ(lower, "x\x83" "Ay");

    // "a" inside the double-byte character is not a match; the one after it is.
    EXPECT_EQ(LuStrA("\x83" "aa").Pos("a"), 2);
    // An empty needle or one longer than the text gives -1.
    EXPECT_EQ(LuStrA("abc").Pos(""), -1);
    EXPECT_EQ(LuStrA("abc").Pos("abcd"), -1);

    // A trail byte equal to the delimiter is not a delimiter.
    EXPECT_EQ(LuStrA("a\\b\x95\\").LastDelimiter("\\"), 1);
    EXPECT_EQ(LuStrA("abc").LastDelimiter("\\"), 0);

    LuStrA mixed("a\x83" "a\x81\x81");
    // ByteType gives 0 for a single byte, 1 for a lead byte and 2 for a trail byte; index 5 is
    // past the end and gives 0. LastChar points at the start of the last whole character.
    EXPECT_EQ(mixed.ByteType(0), 0);
    EXPECT_EQ(mixed.ByteType(1), 1);
    EXPECT_EQ(mixed.ByteType(2), 2);
    EXPECT_EQ(mixed.ByteType(3), 1);
    EXPECT_EQ(mixed.ByteType(4), 2);
    EXPECT_EQ(mixed.ByteType(5), 0);
    EXPECT_STREQ(mixed.LastChar(), "\x81\x81");

    // A lead byte at the very end stands alone: nothing past the text is read.
    LuStrA cut("ab\x83");
    EXPECT_EQ(cut.ByteType(2), 0);
    EXPECT_STREQ(cut.LastChar(), "\x83");
    cut.ToUpper();
    EXPECT_EQ(cut, "AB\x83");
    EXPECT_EQ(LuStrA("\x83").Pos("\x83"), 0);
}

TEST(LuStrA, FormatIsCutToItsBuffer)
{
    std::string longText(3000, 'x');
    LuStrA text;
    text.Format("%s", longText.c_str());
    // The formatted text stops at 1023 characters, however long the argument.
    EXPECT_EQ(text.Length(), 1023);
    EXPECT_EQ(LuStrA::FromInt(-12), "-12");
    EXPECT_EQ(LuStrA::Formatted("%03d|%s", 7, "q"), "007|q");
}

TEST(LuStrA, Utf8Measuring)
{
    // "aé中" then a 4-byte character: 1 + 2 + 3 + 4 bytes.
    LuStrA text("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    int32_t bytes = 0;
    // CharCount returns the number of UTF-8 characters and writes the byte length through its
    // pointer.
    EXPECT_EQ(text.CharCount(&bytes), 4);
    EXPECT_EQ(bytes, 10);
    EXPECT_EQ(text.CharBoundary(0), 0);
    // CharBoundary moves a byte offset back to the start of its character: 2 sits inside the
    // 2-byte character at 1, 5 sits inside the one at 3, and 100 is clamped to the length, 10.
    EXPECT_EQ(text.CharBoundary(2), 1);
    EXPECT_EQ(text.CharBoundary(3), 3);
    EXPECT_EQ(text.CharBoundary(5), 3);
    EXPECT_EQ(text.CharBoundary(100), 10);

    // Lead bytes whose characters are cut by the end count only the bytes that are there.
    struct Case {
        std::string bytes;
        int32_t chars;
        int32_t length;
    };
    // The last case counts only 2 bytes and 1 character because counting stops at the embedded
    // zero byte.
    const Case cut[] = {
        {"ab\xE3", 3, 3},
        {"\xE3\x81", 1, 2},
        {"\xFC", 1, 1},
        {std::string("\xF0\x9F\0\x80", 4), 1, 2},
    };
    for (const Case& c : cut) {
        LuStrA s{std::string_view(c.bytes)};
        int32_t n = 0;
        EXPECT_EQ(s.CharCount(&n), c.chars);
        EXPECT_EQ(n, c.length);
        EXPECT_LE(s.CharBoundary(100), s.Length());
    }
    // IsBreakSpace is true for a tab, false for a letter and false for an index past the end.
    EXPECT_TRUE(LuStrA("a\tb").IsBreakSpace(1));
    EXPECT_FALSE(LuStrA("a\tb").IsBreakSpace(0));
    EXPECT_FALSE(LuStrA("a").IsBreakSpace(5));
}

TEST(LuStrW, MechanicsAndSurrogates)
{
    LuStrW path(u"C:\\game\\save\\QL.ini");
    // Both '\' and '/' count as delimiters: index 12 in the Windows path, index 7 in the other.
    EXPECT_EQ(path.LastDelimiter(), 12);
    EXPECT_EQ(LuStrW(u"/home/x/QL.ini").LastDelimiter(), 7);
    // Start -3 with count 5 keeps 5 - 3 = 2 units, "C:".
    EXPECT_EQ(path.SubString(-3, 5), LuStrW(u"C:"));

    // U+1F600 as a surrogate pair after "a".
    LuStrW emoji(u"a\U0001F600");
    // U+1F600 takes two UTF-16 units. ByteType marks the high surrogate 1 and the low surrogate 2,
    // and LastChar points at the pair's first unit.
    EXPECT_EQ(emoji.Length(), 3);
    EXPECT_EQ(emoji.ByteType(0), 0);
    EXPECT_EQ(emoji.ByteType(1), 1);
    EXPECT_EQ(emoji.ByteType(2), 2);
    EXPECT_EQ(emoji.LastChar(), emoji.c_str() + 1);
    // A lone low surrogate is its own last character.
    EXPECT_EQ(LuStrW(u"\xDC00").LastChar()[0], u'\xDC00');

    LuStrW copy = path;
    // The count is clamped to the length. Only the copy changes, so path keeps all 19 units.
    EXPECT_EQ(copy.Delete(0, 100), 0);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(path.Length(), 19);
    EXPECT_THROW(path.At(19), std::out_of_range);
}

TEST(LuStrW, FormatFollowsPrintfRulesOnWideText)
{
    struct Case {
        LuStrW result;
        const char16_t* expected;
    };
    // %s takes a wide string and %hs a narrow one, %c takes a wide character, widths and
    // precisions pad and cut as in printf, and a null %s prints "(null)".
    const Case cases[] = {
        {LuStrW().Format(u"%sTrack%02d.bgm", u"BGM\\", 7), u"BGM\\Track07.bgm"},
        {LuStrW().Format(u"[%5s|%-4s|%.2s]", u"ab", u"c", u"xyz"), u"[   ab|c   |xy]"},
        {LuStrW().Format(u"%hs=%x %c %%", "key", 255, u'\x4E2D'), u"key=ff \x4E2D %"},
        {LuStrW().Format(u"%lld %u %.1f", 1LL << 40, 4000000000u, 2.25), u"1099511627776 4000000000 2.2"},
        {LuStrW().Format(u"%*d", 4, 1), u"   1"},
        {LuStrW().Format(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.result.Equals(c.expected)) << c.result.ToUtf8();

    std::u16string longText(3000, u'y');
    // Wide formatting is cut at 1023 units too.
    EXPECT_EQ(LuStrW().Format(u"%s", longText.c_str()).Length(), 1023);
    EXPECT_TRUE(LuStrW().Format(u"").IsEmpty());
}

TEST(LuStrA, HandlesSharedAcrossThreads)
{
    // Many threads copy, read and release handles to the same bodies at once; the counts must
    // stay right (the sanitizers catch a double free or a leak).
    LuStrA shared("a text shared by every thread");
    LuStrW sharedWide(u"wide text shared by every thread");
    std::vector<std::thread> threads;
    // Each thread makes 20000 copies. A thread appends to its copy when i % 100 equals its index,
    // which makes that copy take its own body while the others keep sharing.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared, &sharedWide, t] {
            for (int i = 0; i < 20000; ++i) {
                LuStrA copy = shared;
                LuStrW wideCopy = sharedWide;
                if (i % 100 == t)
                    copy.Append("!");
                // The narrow text is 29 characters and the wide one 32; an appended copy is
                // longer.
                ASSERT_GE(copy.Length(), 29);
                ASSERT_EQ(wideCopy.Length(), 32);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // No append reached the shared original.
    EXPECT_EQ(shared, "a text shared by every thread");
}
