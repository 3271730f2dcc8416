// The text pages of the sub-windows: wrapping, the swallowed line break after a wrap, a full page,
// the reveal, bad UTF-8; the novel window and hiding the windows from the story.
#include "AvgRig.h"

#include "adventure/TSubWinText.h"

#include <gtest/gtest.h>

namespace {

// Returns the empty string when n is 0 or less.
std::string Repeat(const std::string& piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

TEST(SubWinText, FullWidthLineWrapsOnceAndTheScriptsLineBreakIsSwallowed)
{
    subwin::TLineFont font(nullptr);  // no font: only the 88-byte limit wraps
    subwin::TSubWinText page(4, 40, font);
    // Each piece is one 3-byte UTF-8 character.
    page.PutText(Repeat("\xE6\x96\x87", 40), 0, false);  // 40 full-width characters, 120 bytes
    EXPECT_EQ(page.Line(), 1);
    EXPECT_EQ(page.LineText(0).size(), 87u);
    EXPECT_EQ(page.LineText(1).size(), 33u);
    page.NewLine();  // right after the wrap: swallowed
    EXPECT_EQ(page.Line(), 1);
    page.PutText("next", 0, false);
    // The new text is added after the 33 wrapped bytes, with a single space between them.
    EXPECT_EQ(page.LineText(1).substr(33), " next");
}

TEST(SubWinText, TextPastAFullPageIsDroppedAndTheLineNeverRunsPastThePage)
{
    subwin::TLineFont font(nullptr);
    subwin::TSubWinText page(4, 40, font);
    // Four lines fill the 4-line page, so the current line moves to 4, one past the last line.
    for (int i = 0; i < 4; ++i) {
        page.PutText("line", 0, false);
        page.NewLine();
    }
    EXPECT_EQ(page.Line(), 4);
    for (int i = 0; i < 10; ++i)
        page.NewLine();
    EXPECT_EQ(page.Line(), 4);
    // PutText returns false when the text is dropped, and the page is left as it was.
    EXPECT_FALSE(page.PutText("lost", 0, false));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page.LineText(i), "line");
    page.ClearPage();
    page.PutText("fresh", 0, false);
    EXPECT_EQ(page.LineText(0), "fresh");
}

TEST(SubWinText, RevealFollowsTheSpeedAndACutShowsEverything)
{
    subwin::TLineFont font(nullptr);
    subwin::TSubWinText page(4, 40, font);
    // At speed 300, 3 updates show 1 character and 15 in all show 5, which is one character every
    // 3 frames.
    ASSERT_TRUE(page.PutText("0123456789", 300, false));
    page.Update(3, false);
    EXPECT_EQ(page.RevealShown(), 1);
    page.Update(12, false);
    EXPECT_EQ(page.RevealShown(), 5);
    // A click ends the reveal at once, whatever the count.
    page.Update(1, true);
    EXPECT_FALSE(page.Revealing());
    // Text added to the same line reveals only the new part.
    ASSERT_TRUE(page.PutText("abc", 150, false));
    // The earlier 10 characters stay shown, and at speed 150 one update adds none of "abc".
    page.Update(1, false);
    EXPECT_EQ(page.RevealShown(), 10);
    page.Update(4, false);
    EXPECT_FALSE(page.Revealing());
    EXPECT_EQ(page.LineText(0), "0123456789abc");
}

TEST(SubWinText, BrokenUtf8NeverReadsPastTheText)
{
    // Each case is cut-off or malformed UTF-8, or holds an embedded NUL.
    const std::string cases[] = {"\xE3", "abc\xF0\x9F", "\xFC\x80", "\x80\x80\x80", std::string("a\0b", 3)};
    for (const std::string& c : cases) {
        const auto chars = subwin::SplitChars(c);
        size_t total = 0;
        // The pieces must cover the text in order, with no gap and no overlap.
        for (auto [at, n] : chars) {
            EXPECT_EQ(at, total);
            total += n;
        }
        EXPECT_EQ(total, c.size());
        // Cutting to 3 bytes must not go past 3 bytes, even when a character lies across the cut.
        EXPECT_LE(subwin::CutBytes(c + c, 3).size(), 3u);
        EXPECT_EQ(subwin::ToUnits(c).size(), chars.size());
    }
}

TEST(SubWinText, NovelModeWritesToTheFullScreenPage)
{
    avgtest::AvgRig rig(R"(
scene s1:
    NovelMode 1
    "first paragraph"
    "second paragraph"
)");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    rig.Click();
    // The click moves the script on to the second paragraph, and the test waits there.
    ASSERT_TRUE(rig.UntilWaiting());
    auto& novel = rig.unit->SubWin().NovelText();
    EXPECT_TRUE(rig.unit->SubWin().NovelShown());
    EXPECT_FALSE(rig.unit->SubWin().MesShown());
    EXPECT_EQ(novel.LineText(0), "first paragraph");
    EXPECT_EQ(novel.LineText(1), "second paragraph");
}

TEST(SubWinText, HiddenWindowsComeBackWithCancelButNotWithConfirm)
{
    avgtest::AvgRig rig("\nscene s1:\n    \"shown\"\n    \"next\"\n");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    // The test expects Press(3) to hide the windows, and runs 6 steps so the change can finish.
    rig.Step(avgtest::Press(3));
    rig.Steps(6);
    ASSERT_EQ(rig.unit->HideState(), 2);
    EXPECT_FALSE(rig.unit->SubWin().MesShown());
    rig.Step(avgtest::Press(0));
    rig.Steps(6);
    EXPECT_EQ(rig.unit->HideState(), 2) << "OK does not show the windows again";
    rig.Step(avgtest::Press(1));
    rig.Steps(6);
    EXPECT_EQ(rig.unit->HideState(), 0);
    EXPECT_TRUE(rig.unit->SubWin().MesShown());
    // The message window must still hold the first line.
    EXPECT_EQ(rig.MesLine(0), "shown") << "showing the windows does not advance";
}

} // namespace
