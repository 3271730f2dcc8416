/*
 * Drives the title menu through a test rig that gives each picture a size, clicks panels, presses
 * keys and moves the pointer, then reads the action the host was given when the menu finished.
 * Each test builds the menu with Start, which sets two system flags before the menu is created and
 * initialized, so the flags must be set first. Ended reads and clears the host's done flag, so
 * each finished run is read exactly once. FakeConfirm takes the place of the exit dialog: it
 * records what it was asked, refuses while a question is pending, and calls the stored answer only
 * when the test calls Reply.
 */
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "menus/TMenuConfirm.h"
#include "menus/TTitleMenu.h"
#include "os/OsInput.h"

namespace {

// A dialog the test answers by hand.
struct FakeConfirm : TMenuConfirm {
    bool IsIdle() const override { return !pending; }
    bool Ask(int32_t layout, int32_t message, Answer a) override
    {
        // A second question while one is pending is refused and not recorded, which the quit test
        // relies on when it clicks Quit twice.
        if (pending)
            return false;
        asked.push_back(message);
        lastLayout = layout;
        answer = std::move(a);
        pending = true;
        return true;
    }
    void Reply(bool yes)
    {
        // pending is cleared before the answer runs, so an Ask made from inside the answer is
        // accepted.
        pending = false;
        // The answer is moved out before it is called, so a new Ask from inside the callback can
        // store its own answer without overwriting the callable that is running.
        Answer a = std::move(answer);
        a(yes);
    }
    bool pending = false;
    int32_t lastLayout = -1;
    std::vector<int32_t> asked;
    Answer answer;
};

class TitleTest : public ::testing::Test {
protected:
    TitleTest()
    {
        // Every picture the menu loads is given a size here, so layout positions the tests check,
        // such as a 240-wide button, follow from these sizes; Mount is called once, after all are
        // registered.
        rig.Picture("TitleBack.png", 1280, 720);
        for (const char* name : {"TitleStart.png", "TitleLoad.png", "TitleAlbum.png", "TitleMusic.png", "TitleFree.png",
                                 "TitleScore.png", "TitleOption.png", "TitleQuit.png"})
            rig.Picture(name, 240, 40, 3);
        rig.Picture("TitleSidewind.png", 412, 257);
        rig.Picture("TitleDacapo.png", 240, 48, 3);
        rig.Picture("TitleAlfine.png", 240, 48, 3);
        rig.Mount();
    }

    void Start(bool soundRoom, bool secondPage)
    {
        // The flags must be set before the menu is constructed: soundRoom drives flag 60 and
        // secondPage flag 61, and the tests below show that a false soundRoom hides button 3 and a
        // true secondPage makes Start end with kSecondPage.
        rig.host.system.SetSysFlag(60, soundRoom);
        rig.host.system.SetSysFlag(61, secondPage);
        title = std::make_unique<TTitleMenu>(rig.host);
        ASSERT_TRUE(title->Initialize());
        title->PreparePage();
        title->UnitPanel()->Show();
    }

    // The action the run ended with, -1 while it still runs; the flag is cleared for the next run.
    int32_t Ended()
    {
        if (!rig.host.unitDone)
            return -1;
        rig.host.unitDone = false;
        return rig.host.nextAction;
    }

    MenuRig rig;
    std::unique_ptr<TTitleMenu> title;
};

TEST_F(TitleTest, EachMainButtonEndsWithItsAction)
{
    Start(true, false);
    // Actions by button tag with soundRoom on: tag 0 gives 1, tag 3 gives 6 and tag 7 gives 10.
    const int32_t expected[] = {1, 2, 5, 6, 7, 8, 9, 10};
    // With the exit confirmation off, the Quit button (tag 7) ends the run at once instead of
    // waiting for a dialog.
    rig.host.config.exitConfirm = false;
    for (int32_t tag = 0; tag < TTitleMenu::kButtonCount; ++tag) {
        rig.ClickPanel(*title->MainButton(tag));
        EXPECT_EQ(Ended(), expected[tag]) << "button " << tag;
    }
}

TEST_F(TitleTest, StartOffersTheSecondPageOnceUnlocked)
{
    // With soundRoom off but the second page unlocked, Start ends with kSecondPage instead of its
    // usual action 1.
    Start(false, true);
    rig.ClickPanel(*title->MainButton(0));
    EXPECT_EQ(Ended(), TTitleMenu::kSecondPage);
}

TEST_F(TitleTest, SoundRoomHiddenUntilUnlockedAndSkippedByKeys)
{
    Start(false, false);
    EXPECT_FALSE(title->MainButton(3)->IsVisible());
    rig.Press(*title, os::kVkDown);   // the first direction only highlights the first button
    EXPECT_EQ(title->Highlight(), 0);
    rig.Press(*title, os::kVkDown);
    rig.Press(*title, os::kVkDown);
    EXPECT_EQ(title->Highlight(), 2);
    // Button 3 is hidden, so a Down from 2 lands on 4 and an Up from 4 goes back to 2.
    rig.Press(*title, os::kVkDown);
    EXPECT_EQ(title->Highlight(), 4);
    rig.Press(*title, os::kVkUp);
    EXPECT_EQ(title->Highlight(), 2);
    // The pointer follows the highlight: 8 pixels inside the right edge, 8 below the top.
    EXPECT_EQ(rig.host.pointerX, 105 + 240 - 8);
    // Button 2's corner is at 105,169, so the pointer lands at x 337 and y 177.
    EXPECT_EQ(rig.host.pointerY, 169 + 8);
}

TEST_F(TitleTest, KeyMovementWrapsAndDecides)
{
    Start(true, false);
    // With nothing highlighted, Up also first highlights button 0; a second Up wraps from 0 to the
    // last button 7, and Down wraps back to 0.
    rig.Press(*title, os::kVkUp);
    EXPECT_EQ(title->Highlight(), 0);
    rig.Press(*title, os::kVkUp);
    EXPECT_EQ(title->Highlight(), 7);
    rig.Press(*title, os::kVkDown);
    EXPECT_EQ(title->Highlight(), 0);
    rig.Press(*title, os::kVkDown);
    // Return decides the highlighted button 1, which ends with kLoad; Escape then ends with kStay.
    rig.Press(*title, os::kVkReturn);
    EXPECT_EQ(Ended(), TTitleMenu::kLoad);
    rig.Press(*title, os::kVkEscape);
    EXPECT_EQ(Ended(), TTitleMenu::kStay);
}

TEST_F(TitleTest, DecideWithoutHighlightDoesNothing)
{
    Start(true, false);
    // No direction key has been pressed, so nothing is highlighted and Return ends nothing.
    rig.Press(*title, os::kVkReturn);
    EXPECT_EQ(Ended(), -1);
}

TEST_F(TitleTest, PointerHighlightsAndLeaves)
{
    Start(true, false);
    rig.MoveOnto(*title->MainButton(5));
    EXPECT_EQ(title->Highlight(), 5);
    // 900,700 is off every button, so leaving clears the highlight to -1.
    rig.MoveTo(900, 700);
    EXPECT_EQ(title->Highlight(), -1);
}

TEST_F(TitleTest, QuitAsksFirstAndNoLeavesTheTitleAsItWas)
{
    FakeConfirm confirm;
    Start(true, false);
    title->SetConfirm(&confirm);
    // With a confirm set, Quit asks the exit question in the two-button layout and leaves the run
    // going until it is answered.
    rig.ClickPanel(*title->MainButton(7));
    ASSERT_EQ(confirm.asked, std::vector<int32_t>{TMenuConfirm::kExit});
    EXPECT_EQ(confirm.lastLayout, TMenuConfirm::kTwoButtons);
    EXPECT_EQ(Ended(), -1);
    rig.ClickPanel(*title->MainButton(7));   // the dialog is busy: nothing more
    EXPECT_EQ(confirm.asked.size(), 1u);
    // No leaves the run going; Yes to a fresh question then ends with kQuit.
    confirm.Reply(false);
    EXPECT_EQ(Ended(), -1);
    rig.ClickPanel(*title->MainButton(7));
    confirm.Reply(true);
    EXPECT_EQ(Ended(), TTitleMenu::kQuit);
}

TEST_F(TitleTest, SecondPageKeysAndRightClick)
{
    Start(true, true);
    // On the side page the keys move SideHighlight instead: the first Down highlights 0 and the
    // next moves to 1.
    title->ShowSidePage();
    rig.Press(*title, os::kVkDown);
    EXPECT_EQ(title->SideHighlight(), 0);
    rig.Press(*title, os::kVkDown);
    EXPECT_EQ(title->SideHighlight(), 1);
    rig.Press(*title, os::kVkReturn);
    EXPECT_EQ(Ended(), TTitleMenu::kNewGameAlt);
    // Deciding closes the side page, so each case below opens it again.
    EXPECT_FALSE(title->SidePageShown());

    title->ShowSidePage();
    rig.Press(*title, os::kVkUp);
    rig.Press(*title, os::kVkReturn);
    EXPECT_EQ(Ended(), TTitleMenu::kNewGame);

    title->ShowSidePage();
    // A right click on the side page ends with kStay.
    rig.RightClick(100, 100);
    EXPECT_EQ(Ended(), TTitleMenu::kStay);

    title->ShowSidePage();
    rig.ClickPanel(*title->SideButton(1));
    EXPECT_EQ(Ended(), TTitleMenu::kNewGameAlt);
}

TEST_F(TitleTest, OverlayResultsBecomeTitleActions)
{
    Start(true, false);
    // ConfigResult 5 ends nothing while 6 ends with kStay; SaveResult 5 ends with kLoad and 6 with
    // kStay.
    title->ConfigResult(5);
    EXPECT_EQ(Ended(), -1);
    title->ConfigResult(6);
    EXPECT_EQ(Ended(), TTitleMenu::kStay);
    title->SaveResult(5);
    EXPECT_EQ(Ended(), TTitleMenu::kLoad);
    title->SaveResult(6);
    EXPECT_EQ(Ended(), TTitleMenu::kStay);
}

TEST(TitleMenu, WorksWithoutPicturesOrFiles)
{
    // Built on a bare host without the rig, so no pictures are mounted; Initialize still succeeds
    // and choosing tag 2 still records kAlbum.
    TestUnitHost host;
    TTitleMenu title(host);
    ASSERT_TRUE(title.Initialize());
    title.PreparePage();
    title.ChooseMain(2);
    EXPECT_EQ(host.nextAction, TTitleMenu::kAlbum);
    // Keys is called with a null input and no pictures; the test passes if the call returns.
    title.Keys(1, nullptr);
}

}  // namespace
