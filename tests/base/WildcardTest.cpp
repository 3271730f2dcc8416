#include <gtest/gtest.h>

#include <string>

#include "engine/base/LuWildcard.h"

TEST(LuWildcard, MatchTable)
{
    struct Case {
        std::string pattern;
        std::string name;
        bool match;
    };
    const Case cases[] = {
        {"*", "anything", true},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"*.*", "song.ogg", true},
        {"*.*", "README", false},
        {"***.ogg", "a.OGG", true},
        {"*.ogg", "a.ogg.bak", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbYcZ", false},
        {"a*b*c*", "aXbYcZ", true},
        {"*ab", "aab", true},
        {"?", "a", true},
        {"?", "", false},
        {"?", ".", false},
        {"??.txt", "ab.txt", true},
        {"a?c", "a.c", false},
        {"KEY*.WAV", "key01.wav", true},
        // A double-byte character is one unit for "?" and is compared exactly.
        {"?.txt", "\x83\x61.txt", true},
        {"\x83\x61.txt", "\x83\x41.txt", false},
        {"\x83\x61*", "\x83\x61z", true},
        // "*" never splits a double-byte character: "a" must not match its trail byte.
        {"*a", "\x83\x61", false},
        // Lead bytes cut by the end are compared as single bytes, never read past.
        {"*\x83", "x\x83", true},
        {"?", "\x83", true},
        {"\x83", "\x83", true},
        {"a*?", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pattern) + " vs " + testing::PrintToString(c.name));
        EXPECT_EQ(LuWildcardMatch(c.pattern, c.name), c.match);
    }
}

TEST(LuWildcard, ManyStarsStayFast)
{
    // Trying every position for each star would take exponential time on this input.
    std::string pattern = "*a*a*a*a*a*a*a*a*a*a*a*a*b";
    std::string name(2000, 'a');
    EXPECT_FALSE(LuWildcardMatch(pattern, name));
    EXPECT_TRUE(LuWildcardMatch(pattern, name + "b"));
}
