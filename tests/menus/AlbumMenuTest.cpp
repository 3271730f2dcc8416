/*
 * Tests the album menu against a small album table, thumbnails and seen-picture flags that the
 * fixture writes to disk before the menu starts. The fixture runs Initialize, shows the unit panel
 * and calls Prepare, in that order, so every test begins browsing page 0. Each test drives the
 * menu only through the rig's clicks, key presses and frame steps. It then reads the menu's state,
 * a captured screen or the host's end result.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "MenuTestSupport.h"
#include "menus/TAlbumMenu.h"
#include "os/OsInput.h"

namespace {

class AlbumTest : public ::testing::Test {
protected:
    AlbumTest()
    {
        // Each row is an album number followed by its picture numbers. Album 0 has the unseen 501
        // between seen pictures. Album 2 has a zero cell in mid-row. Album 3 has the out-of-range
        // 900 and more than eight pictures. Album 41 sits on the last page.
        std::ofstream(rig.game.Path() / "AlbumTbl.csv") << "x,#album,#1,#2,#3,#4,#5,#6,#7,#8,#9,#10\n"
                                                          "#,0,500,501,502\n"
                                                          "#,1,503\n"
                                                          "#,2,504,0,505\n"
                                                          "#,3,900,506,507,508,509,510,511,512,513,514\n"
                                                          "#,41,520\n"
                                                          "#,60,500\n";
        // Thumbnail names are the album number plus one: AlbumEv42 is album 41's, as the page
        // test's pixel check shows. Each thumbnail is one colour so that a screen pixel tells them
        // apart.
        rig.Picture("AlbumEv01.png", 208, 120, 1, 0x102030);
        rig.Picture("AlbumEv03.png", 208, 120, 1, 0x203040);
        rig.Picture("AlbumEv04.png", 208, 120, 1, 0x304050);
        rig.Picture("AlbumEv42.png", 208, 120, 1, 0x405060);
        for (const char* name : {"AlbumP1.png", "AlbumP2.png", "AlbumP3.png"})
            rig.Picture(name, 120, 36, 10);
        std::filesystem::create_directories(rig.game.Path() / "EvBG_Pak");
        // Only pictures 500 and 502 get full-screen images, red and green, so a pixel of the
        // viewer shows which one is up.
        rig.Picture("EvBG_Pak/bg500.png", 64, 36, 1, 0xFF0000);
        rig.Picture("EvBG_Pak/bg502.png", 64, 36, 1, 0x00FF00);
        rig.Mount();
        // Flag k marks picture 500 + k as seen. Flags 0 and 2 pass 500 and 502 of album 0 but not
        // 501, and 4 passes 504. Flags 6 to 13 pass 506 to 513, 14 passes 514, which the
        // eight-picture cap still drops, and 20 passes 520.
        for (int k : {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20})
            rig.host.system.SetCgFlag(k);
        // These are the only system flags set, and the thumbnail and end-count expectations in the
        // first test rest on them.
        rig.host.system.SetSysFlag(52, true);
        rig.host.system.SetSysFlag(60, true);
        rig.host.system.SetSysFlag(57, true);
        menu = std::make_unique<TAlbumMenu>(rig.host, rig.game.Str());
        EXPECT_TRUE(menu->Initialize());
        menu->UnitPanel()->Show();
        menu->Prepare();
    }

    MenuRig rig;
    std::unique_ptr<TAlbumMenu> menu;
};

TEST_F(AlbumTest, OnlySeenPicturesCountAndOnlyUnlockedAlbumsShow)
{
    EXPECT_EQ(menu->Album(0), (std::vector<int32_t>{500, 502}));
    EXPECT_TRUE(menu->Album(1).empty()) << "picture 503 was never shown";
    EXPECT_EQ(menu->Album(2), std::vector<int32_t>{504}) << "a zero cell ends the row";
    EXPECT_EQ(menu->Album(3), (std::vector<int32_t>{506, 507, 508, 509, 510, 511, 512, 513}))
        << "numbers outside the pictures are skipped; eight at most";
    EXPECT_TRUE(menu->ThumbnailShown(0));
    EXPECT_FALSE(menu->ThumbnailShown(1));
    EXPECT_FALSE(menu->ThumbnailShown(4));
    EXPECT_EQ(menu->GoodEnds()->Number(), 2);
    EXPECT_EQ(menu->BadEnds()->Number(), 1);
}

TEST_F(AlbumTest, UnlockedAlbumOpensFullScreenAndLockedOneDoesNot)
{
    // Thumbnail 1 is locked, so the click must leave the menu browsing with the picture panel
    // hidden.
    rig.ClickPanel(*menu->Thumbnail(1));
    EXPECT_EQ(menu->ViewState(), TAlbumMenu::kBrowsing);
    EXPECT_FALSE(menu->PicturePanel()->IsVisible());

    rig.ClickPanel(*menu->Thumbnail(0));
    EXPECT_EQ(menu->ViewState(), TAlbumMenu::kOpening);
    EXPECT_TRUE(menu->PicturePanel()->IsVisible());
    // Halfway through, the screen is a mix of the album page and the picture.
    for (int i = 0; i < TAlbumMenu::kFadeFrames / 2; ++i)
        menu->Frame(1);
    LuImage screen;
    screen.SetBytesPerPixel(4);
    ASSERT_TRUE(rig.host.CapturePicture(screen));
    // This is the red channel halfway through the fade. A value strictly between the two bounds
    // means neither the page alone nor the red picture alone is on screen.
    const uint32_t mid = screen.GetPixel(10, 10) & 0xFFFFFF;
    EXPECT_GT(mid >> 16, 0x40u);
    EXPECT_LT(mid >> 16, 0xF0u);
    for (int i = 0; i < TAlbumMenu::kFadeFrames / 2; ++i)
        menu->Frame(1);
    EXPECT_EQ(menu->ViewState(), TAlbumMenu::kViewing);
    EXPECT_EQ(menu->ShownPicture(), 500);
    // The cursor mode is -1 while viewing and returns to 0 once the viewer has closed.
    EXPECT_EQ(rig.host.cursorMode, -1);
    LuBaseImage* shown = menu->PicturePanel()->Image();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetPixel(10, 10) & 0xFFFFFF, 0xFF0000u);
    // A click anywhere advances from 500 to 502, skipping the unseen 501. The next click lands
    // during 502's cross-fade and is ignored. Once the fade settles, a click past the last picture
    // closes the viewer.
    rig.Click(640, 360);
    EXPECT_EQ(menu->ShownPicture(), 502);
    rig.Click(640, 360);
    EXPECT_EQ(menu->ViewState(), TAlbumMenu::kOpening) << "clicks wait for the cross-fade";
    for (int i = 0; i < TAlbumMenu::kFadeFrames; ++i)
        menu->Frame(1);
    rig.Click(640, 360);
    EXPECT_EQ(menu->ViewState(), TAlbumMenu::kClosing);
    for (int i = 0; i < TAlbumMenu::kFadeFrames; ++i)
        menu->Frame(1);
    EXPECT_EQ(menu->ViewState(), TAlbumMenu::kBrowsing);
    EXPECT_FALSE(menu->PicturePanel()->IsVisible());
    EXPECT_EQ(rig.host.cursorMode, 0);
}

TEST_F(AlbumTest, PagesFadeAndTheLastPageHasFiveAlbums)
{
    // Page 2 is the last page. Its thumbnail 1 is album 41, so slot 7 would be album 47, which
    // does not exist.
    rig.ClickPanel(*menu->PageButton(2));
    EXPECT_EQ(menu->Page(), 2);
    EXPECT_TRUE(menu->PageButton(2)->Selected());
    EXPECT_TRUE(menu->ThumbnailShown(1)) << "album 41";
    rig.MoveOnto(*menu->Thumbnail(3));
    EXPECT_EQ(menu->Pointed(), 3);
    rig.MoveOnto(*menu->Thumbnail(7));
    EXPECT_EQ(menu->Pointed(), -1) << "no album 47";
    rig.ClickPanel(*menu->Thumbnail(7));
    EXPECT_EQ(menu->ViewState(), TAlbumMenu::kBrowsing);
    // The 45 frames let the page fade finish before the screen is captured.
    for (int i = 0; i < 45; ++i)
        menu->Frame(1);
    LuImage screen;
    screen.SetBytesPerPixel(4);
    ASSERT_TRUE(rig.host.CapturePicture(screen));
    // Slot 1 sits one 232-pixel column to the right of x 74, at y 104. The pixel 5 in from its
    // corner must show album 41's colour.
    EXPECT_EQ(screen.GetPixel(74 + 232 + 5, 104 + 5) & 0xFFFFFF, 0x405060u);
}

TEST_F(AlbumTest, ExitEndsWithZero)
{
    menu->ExitButton()->FireClick();
    EXPECT_TRUE(rig.host.unitDone);
    EXPECT_EQ(rig.host.nextAction, 0);
}

TEST(AlbumMenu, MissingTableLeavesEveryAlbumEmpty)
{
    MenuRig rig;
    rig.Mount();
    rig.host.system.SetCgFlag(0);
    TAlbumMenu menu(rig.host, rig.game.Str());
    ASSERT_TRUE(menu.Initialize());
    menu.Prepare();
    for (int a = 0; a < TAlbumMenu::kAlbums; ++a)
        EXPECT_TRUE(menu.Album(a).empty());
    EXPECT_FALSE(menu.OpenAlbum(0));
}

}  // namespace

namespace {

TEST_F(AlbumTest, KeysReachAnAlbumLeaveItsPictureAndTheAlbum)
{
    // Page 0 holds albums 0, 2 and 3; the locked thumbnail 1 takes no focus.
    rig.Press(*menu, os::kVkDown);   // the first direction focuses the first page button
    // Focus puts the pointer on the focused control's centre, here the first page button's x of
    // 465 plus 60.
    EXPECT_EQ(rig.host.pointerX, 465 + 60);
    rig.Press(*menu, os::kVkDown);   // the nearest album below: 2
    // This is thumbnail 2's centre: column 2 at 74 + 232 * 2, plus half of 208 across and half of
    // 120 down.
    EXPECT_EQ(rig.host.pointerX, 74 + 232 * 2 + 104);
    EXPECT_EQ(rig.host.pointerY, 104 + 60);
    rig.Press(*menu, os::kVkLeft);   // over the locked 1 to 0
    EXPECT_EQ(rig.host.pointerX, 74 + 104);
    rig.Press(*menu, os::kVkReturn);
    EXPECT_NE(menu->ViewState(), TAlbumMenu::kBrowsing) << "confirm opens the album as a click does";
    for (int i = 0; i < TAlbumMenu::kFadeFrames + 1; ++i)
        menu->Frame(1);
    ASSERT_EQ(menu->ViewState(), TAlbumMenu::kViewing);
    EXPECT_EQ(menu->ShownPicture(), 500);
    rig.Press(*menu, os::kVkReturn);
    for (int i = 0; i < TAlbumMenu::kFadeFrames + 1; ++i)
        menu->Frame(1);
    EXPECT_EQ(menu->ShownPicture(), 502) << "confirm on a picture shows the next";

    rig.Press(*menu, os::kVkEscape);
    for (int i = 0; i < TAlbumMenu::kFadeFrames + 1; ++i)
        menu->Frame(1);
    EXPECT_EQ(menu->ViewState(), TAlbumMenu::kBrowsing) << "cancel leaves the picture";
    // endedWith stays empty because the first Escape closes only the viewer; the second ends the
    // unit with 0.
    EXPECT_TRUE(rig.host.endedWith.empty()) << "and only the picture";

    rig.Press(*menu, os::kVkEscape);
    EXPECT_EQ(rig.host.endedWith, std::vector<int32_t>{0}) << "cancel leaves as the exit button does";
}

}  // namespace
