// The song select with nothing to play: it says so on the screen and lets the player leave.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/image/LuImage.h"
#include "engine/image/LuPixelFormat.h"
#include "engine/ui/LuDisplayButton.h"
#include "engine/ui/LuStdPanel.h"
#include "music/TSongSelectMenu.h"
#include "music/TextPicture.h"
#include "tests/support/TestUnitHost.h"

namespace {

namespace fs = std::filesystem;

// Counts pixels whose colour bits are non-zero after conversion to ARGB. The alpha byte is masked
// off, so only colour decides whether a pixel is lit.
int32_t LitPixels(LuBaseImage& image)
{
    int32_t lit = 0;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            lit += (LuPixelToArgb(image.GetPixel(x, y), image.Format()) & 0xFFFFFF) != 0 ? 1 : 0;
    return lit;
}

TEST(SongSelectNoSong, TheScreenSaysSoAndOnlyTheWayOutWorks)
{
    static std::atomic<int> n{0};
    const fs::path root =
        fs::temp_directory_path() / ("lucent-nosong-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::create_directories(root / "QL04" / "song");
    // The folder has no attributes and no unlock flag is set, so Prepare lists nothing and fails.
    std::ofstream(root / "QL04" / "song" / "SONG.ID") << "VER3.00\nQL04 title\n\n3\n4\n5\n6\n7\n";   // locked

    TestUnitHost host;
    TSongSelectMenu menu(host, root.string());
    ASSERT_TRUE(menu.Initialize());
    // Even after Prepare fails the menu stays usable: its panel is shown and the no-song text
    // takes the title's place.
    EXPECT_FALSE(menu.Prepare());
    menu.UnitPanel()->Show();
    ASSERT_FALSE(menu.NoSongLines().empty());
    LuStdPanel* title = menu.TitlePanel();
    ASSERT_NE(title->Image(), nullptr) << "the place of the title holds the words";
    EXPECT_TRUE(title->IsVisible());
    // The pixel check runs only when text_picture measures the first line as wider than zero at
    // the size given.
    if (text_picture::Width(menu.NoSongLines().front(), 36) > 0) {
        EXPECT_GT(LitPixels(*title->Image()), 100) << "the words are drawn";
    }

    EXPECT_FALSE(menu.InfoPanel()->IsVisible()) << "nothing to tell about";
    for (LuStdButton* button : {menu.BackButton(), menu.NextButton(), menu.PlayButton()})
        EXPECT_FALSE(button->IsVisible() || button->Enabled()) << "only the way out is offered";
    EXPECT_TRUE(menu.ExitButton()->IsVisible());
    // None of these keys may end the unit or choose a tag.
    for (int32_t key : {0x25, 0x27, 0x0D, 0x20})   // left, right, Enter, space: nothing to step to or play
        host.root.KeyDown(key, 0);
    EXPECT_FALSE(host.unitDone);
    EXPECT_TRUE(menu.ChosenTag().empty());
    host.root.KeyDown(0x1B, 0);   // Escape leaves
    // endedWith records every ending, so exactly one kLeave shows that Escape ended the unit once.
    EXPECT_EQ(host.endedWith, std::vector<int32_t>{TSongSelectMenu::kLeave});
    fs::remove_all(root);
}

}  // namespace
