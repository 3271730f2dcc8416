/*
 * Tests the confirmation dialog as two menus use it: the title asks before quitting, and the save
 * menu reports a failed save. The fixture builds one TDlgUnit with a TMenuDlgConfirm around it,
 * initializes the dialog and sets cursor mode 5, so a test can see the mode change and then come
 * back. Each menu receives the confirm through SetConfirm. The dialog is then driven with clicks,
 * key presses and kSteps idle frames for its transitions.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "MenuTestSupport.h"
#include "adventure/TDlgUnit.h"
#include "menus/TMenuDlgConfirm.h"
#include "menus/TSaveMenu.h"
#include "menus/TTitleMenu.h"
#include "os/OsInput.h"

namespace {

class DialogConfirmTest : public ::testing::Test {
protected:
    // dialog is declared before confirm, so it already exists when confirm is built with it.
    DialogConfirmTest() : dialog(rig.host), confirm(rig.host, dialog)
    {
        rig.Picture("TitleQuit.png", 240, 40, 3);
        rig.Mount();
        EXPECT_TRUE(dialog.Initialize());
        rig.host.cursorMode = 5;
    }
    // Frame steps with no key down.
    void Idle(TTitleMenu& title, int n)
    {
        // Polls with no key down and passes the input to the title's key handling once per step.
        for (int i = 0; i < n; ++i) {
            rig.input.Poll(1);
            title.Keys(1, &rig.input);
        }
    }

    MenuRig rig;
    TDlgUnit dialog;
    TMenuDlgConfirm confirm;
};

TEST_F(DialogConfirmTest, TheTitleAsksBeforeQuittingAndNoKeepsItRunning)
{
    TTitleMenu title(rig.host);
    ASSERT_TRUE(title.Initialize());
    title.PreparePage();
    title.UnitPanel()->Show();
    title.SetConfirm(&confirm);

    // Main button 7 asks to quit: the dialog attaches to the root panel and the cursor mode turns
    // to 0.
    rig.ClickPanel(*title.MainButton(7));
    EXPECT_FALSE(dialog.IsIdle());
    EXPECT_EQ(dialog.Message(), TDlgUnit::kExit);
    EXPECT_EQ(rig.host.cursorMode, 0);
    EXPECT_EQ(dialog.UnitPanel()->ParentPanel(), &rig.host.root);
    Idle(title, TDlgUnit::kSteps);
    // With the highlight on 1, Return answers no, so the title keeps running and the dialog
    // detaches.
    EXPECT_EQ(dialog.Highlight(), 1) << "the safe answer first";
    rig.Press(title, os::kVkReturn);
    Idle(title, TDlgUnit::kSteps);
    EXPECT_TRUE(dialog.IsIdle());
    EXPECT_FALSE(rig.host.unitDone);
    EXPECT_EQ(rig.host.cursorMode, 5) << "the pointer mode comes back";
    EXPECT_EQ(dialog.UnitPanel()->ParentPanel(), nullptr);

    rig.ClickPanel(*title.MainButton(7));
    Idle(title, TDlgUnit::kSteps);
    // Left moves the highlight to 0, and Return then ends the unit with kQuit.
    rig.Press(title, os::kVkLeft);
    EXPECT_EQ(dialog.Highlight(), 0);
    rig.Press(title, os::kVkReturn);
    Idle(title, TDlgUnit::kSteps);
    EXPECT_TRUE(rig.host.unitDone);
    EXPECT_EQ(rig.host.nextAction, TTitleMenu::kQuit);
}

TEST_F(DialogConfirmTest, AFailedSaveIsToldInANotice)
{
    TSaveMenu menu(rig.host);
    ASSERT_TRUE(menu.Initialize());
    menu.SetConfirm(&confirm);
    menu.Open(TSaveMenu::kSaveMode);
    menu.SelectSlot(0);
    // The save folder becomes a plain file: nothing can be written there.
    std::filesystem::remove_all(rig.saves.Path());
    {
        std::ofstream(rig.saves.Path()) << "not a folder";
    }
    menu.Execute();
    EXPECT_FALSE(dialog.IsIdle());
    EXPECT_EQ(dialog.Message(), TDlgUnit::kSaveFailed);
    EXPECT_EQ(dialog.Layout(), TDlgUnit::kOneButton);
    rig.host.input = &rig.input;
    for (int i = 0; i < TDlgUnit::kSteps; ++i)
        menu.Frame(1);
    rig.devices.PressSystem(os::kVkReturn);
    rig.input.Poll(1);
    menu.Frame(1);
    rig.devices.PressSystem(os::kVkReturn, false);
    for (int i = 0; i < TDlgUnit::kSteps; ++i) {
        rig.input.Poll(1);
        menu.Frame(1);
    }
    EXPECT_TRUE(dialog.IsIdle());
    std::filesystem::remove(rig.saves.Path());
}

}  // namespace
