/*
 * Tests the song text helpers and score arithmetic as plain functions. Each test feeds fixed
 * inputs and compares exact outputs. The inputs cover seconds parsing, bracket pattern expansion,
 * key characters and rank folding, SONG.ID versions and tag checks, strike points with the score
 * cap, and the lag median that TOffsetCalibration turns into an offset.
 */
#include "music/MusicScore.h"
#include "music/SongText.h"

#include <gtest/gtest.h>

TEST(SongText, ParseSecondsReadsUpToThreeDecimals)
{
    // Digits past the third decimal are dropped (0.0125 gives 12), a leading non-digit is skipped,
    // parsing stops at a second dot or a letter, an empty string gives 0, and overflow clamps to
    // INT32_MAX.
    const std::pair<const char*, int32_t> cases[] = {
        {"12", 12000}, {"1.5", 1500}, {"0.0125", 12}, {"", 0}, {"T1.25", 1250}, {"1.2.3", 1200},
        {"3x", 3000}, {"99999999999999", 2147483647}, {"0.5", 500}, {"22.0", 22000}};
    for (const auto& [text, ms] : cases)
        EXPECT_EQ(ParseSeconds(text), ms) << text;
}

TEST(SongText, ExpandPatternMakesRangesAndStopsAtTheLimit)
{
    EXPECT_EQ(ExpandPattern("bg[1-3].png", 8), (std::vector<std::string>{"bg1.png", "bg2.png", "bg3.png"}));
    EXPECT_EQ(ExpandPattern("a[xz]b", 8), (std::vector<std::string>{"axb", "azb"}));
    EXPECT_EQ(ExpandPattern("plain.png", 8), (std::vector<std::string>{"plain.png"}));
    // Empty brackets are kept as literal text, while a reversed range yields no names at all.
    EXPECT_EQ(ExpandPattern("a[]b", 8), (std::vector<std::string>{"a[]b"}));
    EXPECT_TRUE(ExpandPattern("a[z-a]", 8).empty());
    // The range a-z would give 26 names but is cut off at the limit of 8, and the byte range that
    // follows is cut the same way.
    EXPECT_EQ(ExpandPattern("p[a-z]", 8).size(), 8u);
    EXPECT_EQ(ExpandPattern(std::string("p[\x01-\xFF]"), 8).size(), 8u);
}

TEST(SongText, KeyCharactersAndFolding)
{
    // Letters match in either case. '+' and ';' share index 7, '<' and ',' share 25, and a digit
    // or NUL gives -1.
    EXPECT_EQ(KeyIndexOfChar('a'), 0);
    EXPECT_EQ(KeyIndexOfChar('A'), 0);
    EXPECT_EQ(KeyIndexOfChar('+'), 7);
    EXPECT_EQ(KeyIndexOfChar(';'), 7);
    EXPECT_EQ(KeyIndexOfChar('<'), 25);
    EXPECT_EQ(KeyIndexOfChar(','), 25);
    EXPECT_EQ(KeyIndexOfChar('G'), 8);
    EXPECT_EQ(KeyIndexOfChar('n'), 29);
    EXPECT_EQ(KeyIndexOfChar('1'), -1);
    EXPECT_EQ(KeyIndexOfChar('\0'), -1);
    // Normal and easy keep the home row; hard keeps all thirty.
    EXPECT_EQ(FoldKey(8, 0), 3);
    EXPECT_EQ(FoldKey(10, 0), 0);
    EXPECT_EQ(FoldKey(29, 2), 4);
    EXPECT_EQ(FoldKey(8, 1), 8);
    EXPECT_EQ(FoldKey(10, 1), 10);
}

TEST(SongText, SongIdVersionAndTags)
{
    // The version needs exactly two decimals after VER: "VER3.00" gives 300, but "VER3.0" and a
    // non-digit both give 0.
    EXPECT_EQ(SongIdVersion("VER3.00"), 300);
    EXPECT_EQ(SongIdVersion("VER2.15"), 215);
    EXPECT_EQ(SongIdVersion("VER3.0"), 0);
    EXPECT_EQ(SongIdVersion("VERx.00"), 0);
    // A valid tag is four characters of letters, digits, '_' or '-'. A three-character tag, a
    // slash or a backslash fails.
    EXPECT_TRUE(IsSafeSongTag("QL01"));
    EXPECT_TRUE(IsSafeSongTag("a_-9"));
    EXPECT_FALSE(IsSafeSongTag("..\\a"));
    EXPECT_FALSE(IsSafeSongTag("QL0"));
    EXPECT_FALSE(IsSafeSongTag("Q/01"));
}

TEST(MusicScore, BestStrikesAndTheCap)
{
    // With 20 as the second argument a streak s earns 35 + 20*(s-1), so 35, 55 and so on; with 59
    // each value is 96 higher.
    int32_t expected = 35;
    for (int32_t streak = 1; streak <= 10; ++streak, expected += 20) {
        EXPECT_EQ(BestStrikePoints(streak, 20), expected);
        EXPECT_EQ(BestStrikePoints(streak, 59), expected + 96);
    }
    // Sums are clamped at 999999999, so 999999990 + 35 gives the cap and so does any addition once
    // the score is there.
    EXPECT_EQ(AddScoreCapped(999999990, 35), 999999999);
    EXPECT_EQ(AddScoreCapped(999999999, 8), 999999999);
    EXPECT_EQ(AddScoreCapped(10, 8), 18);
}

#include "music/TOffsetCalibration.h"

TEST(OffsetCalibration, ProposesTheNegatedMedianLag)
{
    // The clicks fall at 1000 + 500*n, so ClickMs(3) = 1000 + 1500 = 2500.
    TOffsetCalibration calibration(1000, 500, 8);
    EXPECT_EQ(calibration.ClickMs(3), 2500);
    int32_t click = 0;
    // The 480 ms tap on click 3 lands at 2980, which is 20 ms before click 4 at 3000. The lags are
    // therefore -20, 35, 40, 42 and 45, whose median is 40, so the proposal is -40.
    for (int32_t lag : {40, 35, 45, 480 /* counts for the next click, 20 early */, 42})
        calibration.Tap(calibration.ClickMs(click++) + lag);
    calibration.Tap(calibration.ClickMs(0) - 400);  // before the first click: ignored
    EXPECT_EQ(calibration.TapCount(), 5);
    EXPECT_EQ(calibration.ProposedOffsetMs(), -40);
    // A single tap is not enough for a proposal here, so it stays 0.
    TOffsetCalibration few(0, 500, 4);
    few.Tap(10);
    EXPECT_EQ(few.ProposedOffsetMs(), 0);
}
