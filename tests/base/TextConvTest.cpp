#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/LuStr.h"
#include "engine/base/LuTextConv.h"

namespace {
// "中文" in the three encodings, "日本" in code page 932, and one character outside the BMP.
const std::u16string kChinese = u"\x4E2D\x6587";
const std::string kChinese936 = "\xD6\xD0\xCE\xC4";
const std::string kChineseUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";
const std::u16string kJapanese = u"\x65E5\x672C";
const std::string kJapanese932 = "\x93\xFA\x96\x7B";
} // namespace

TEST(TextConv, RoundTripsThroughEachCodePage)
{
    struct Case {
        int32_t codePage;
        std::string narrow;
        std::u16string wide;
    };
    const Case cases[] = {
        {kLuCodePageAnsi, "plain ASCII", u"plain ASCII"},
        {kLuCodePageAnsi, kChinese936, kChinese},
        {kLuCodePageAnsi, "a" + kChinese936 + "z", u"a" + kChinese + u"z"},
        {kLuCodePageShiftJis, kJapanese932, kJapanese},
        // Half-width katakana are single bytes in code page 932.
        {kLuCodePageShiftJis, "\xB1\xB2", u"\xFF71\xFF72"},
        {kLuCodePageUtf8, kChineseUtf8, kChinese},
        {kLuCodePageUtf8, "\xF0\x9F\x98\x80", u"\U0001F600"},
        {kLuCodePageAnsi, "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        std::u16string wide;
        ASSERT_TRUE(LuNarrowToWide(c.codePage, c.narrow, wide));
        EXPECT_EQ(wide, c.wide);
        std::string narrow;
        ASSERT_TRUE(LuWideToNarrow(c.codePage, c.wide, narrow));
        EXPECT_EQ(narrow, c.narrow);
    }
}

TEST(TextConv, MalformedInputFailsWithoutResult)
{
    struct Case {
        int32_t codePage;
        std::string narrow;
    };
    const Case badNarrow[] = {
        {kLuCodePageAnsi, "ab\xD6"},             // lead byte cut by the end
        {kLuCodePageShiftJis, "\x93"},          // the same in 932
        {kLuCodePageAnsi, "\xD6\x20"},           // lead byte followed by a space
        {kLuCodePageUtf8, "\xE4\xB8"},           // cut sequence
        {kLuCodePageUtf8, "\xC0\xAF"},           // overlong "/"
        {kLuCodePageUtf8, "\xED\xA0\x80"},       // encoded surrogate
        {kLuCodePageUtf8, "\x80"},               // stray continuation byte
        {kLuCodePageUtf8, "\xF8\x88\x80\x80\x80"}, // 5-byte form
        {12345, "abc"},                          // unknown code page
    };
    for (const Case& c : badNarrow) {
        SCOPED_TRACE(testing::PrintToString(c.narrow));
        std::u16string wide = u"stale";
        EXPECT_FALSE(LuNarrowToWide(c.codePage, c.narrow, wide));
        EXPECT_TRUE(wide.empty());
    }

    // Characters with no mapping in the code page fail instead of turning into "?".
    struct WideCase {
        int32_t codePage;
        std::u16string wide;
    };
    const WideCase badWide[] = {
        {kLuCodePageShiftJis, u"\x00E9"},        // é is not in 932
        {kLuCodePageAnsi, u"\xAC00"},            // Hangul is not in 936
        {kLuCodePageAnsi, u"a\xD800"},           // lone high surrogate
        {kLuCodePageUtf8, u"\xDC00"},            // lone low surrogate
    };
    for (const WideCase& c : badWide) {
        std::string narrow = "stale";
        EXPECT_FALSE(LuWideToNarrow(c.codePage, c.wide, narrow));
        EXPECT_TRUE(narrow.empty());
    }
    EXPECT_EQ(LuUtf16ToUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz");
}

TEST(TextConv, StringHandlesConvert)
{
    LuStrA ansi{std::string_view(kChinese936)};
    EXPECT_EQ(ansi.ToWide().View(), kChinese);
    EXPECT_EQ(LuStrW(kChinese).ToAnsi(), LuStrA(std::string_view(kChinese936)));
    EXPECT_TRUE(LuStrA("ab\xD6").ToWide().IsEmpty());
    EXPECT_TRUE(LuStrW(u"\xAC00").ToAnsi().IsEmpty());

    LuStrA utf8;
    utf8.FromWideUtf8(LuStrW(kChinese));
    EXPECT_EQ(utf8.View(), kChineseUtf8);
    EXPECT_EQ(LuStrA(std::string_view(kChineseUtf8)).Utf8ToWide().View(), kChinese);

    // UTF-8 text to code page 932.
    LuStrA japanese("\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(japanese.Utf8ToAnsi().View(), kJapanese932);
    EXPECT_EQ(LuStrW::FromUtf8("\xF0\x9F\x98\x80").ToUtf8(), "\xF0\x9F\x98\x80");
    EXPECT_TRUE(LuStrW::FromUtf8("\xFF").IsEmpty());
}

TEST(TextConv, LenientUtf8DecodingRules)
{
    struct Case {
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF" "abc", u"abc"},                       // byte-order mark skipped
        {"\xEF\xBB\xBF", u""},
        {"\xF0\x9F\x98\x80!", u"\xFF1F!"},                   // 4-byte form: fullwidth question mark
        {"\xF8\x88\x80\x80\x80!", u"\xFF1F!"},               // 5-byte form
        {"\xFC\x84\x80\x80\x80\x80!", u"\xFF1F!"},           // 6-byte form
        {"\xC3\x29", u"\x00E9" + std::u16string()},          // continuation bits taken as they are
        {"a\xE4\xB8", u"a\x4E00"},                           // cut: missing bits read as zero
        {"a\xE4", u"a\x4000"},
        {"a\xF0\x9F", u"a\xFF1F"},                           // cut long form
        {"a\x80z", u""},                                      // stray continuation byte: failure
        {"a\xFEz", u""},
        {std::string("ab\0cd", 5), u"ab"},                   // stops at NUL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        LuStrA text{std::string_view(c.bytes)};
        EXPECT_EQ(text.Utf8ToWide().View(), c.expected);
    }
}

TEST(TextConv, WorksOnManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            int32_t codePage = t % 2 == 0 ? kLuCodePageAnsi : kLuCodePageShiftJis;
            const std::string& narrow = t % 2 == 0 ? kChinese936 : kJapanese932;
            const std::u16string& wide = t % 2 == 0 ? kChinese : kJapanese;
            for (int i = 0; i < 2000; ++i) {
                std::u16string out;
                ASSERT_TRUE(LuNarrowToWide(codePage, narrow, out));
                ASSERT_EQ(out, wide);
                std::string back;
                ASSERT_TRUE(LuWideToNarrow(codePage, out, back));
                ASSERT_EQ(back, narrow);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}
