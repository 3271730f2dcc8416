// The map: destinations from the game state, the thumbnail sliding in and out, clicks routed
// through the panels, the choice, and the trace lines.
#include "adventure/TMapUnit.h"
#include "game/host/TPlayTrace.h"
#include "save/TGameState.h"
#include "tests/support/TestUnitHost.h"

#include "StageTestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MapUnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Png("MapFrame.png", 1280, 720, 0x203040);
        folder.Png("MapTN.png", 264, 1836, 0x808080);
        folder.Png("MapPoint.png", 48, 192, 0xFF0000);
        files = folder.Mount();
        map.Start(files.get());
        map.SetEventCallback([this](int32_t code) {
            events.push_back(code);
            return true;
        });
        host.root.AddChildPanel(map.MapPanel());
    }
    void TearDown() override { host.root.RemoveChildPanel(map.MapPanel()); }

    void Enable(std::initializer_list<int32_t> indices)
    {
        std::array<bool, TMapUnit::kDestinations> on{};
        for (int32_t i : indices)
            on[static_cast<size_t>(i)] = true;
        map.SetEnabled(on);
    }

    stage_test::Folder folder;
    std::unique_ptr<LuFileSystem> files;
    TestUnitHost host;
    TMapUnit map{host};
    std::vector<int32_t> events;
};

TEST_F(MapUnitTest, ButtonsFollowTheScriptsFlags)
{
    TGameState state{};
    ResetGameState(state);
    state.mapFlags[2] = 1;
    state.mapFlags[4] = 1;
    state.mapFlags[12] = 1;  // beyond the ten buttons
    map.EnableFromState(state);
    map.ShowMap();
    EXPECT_TRUE(map.Shown());
    for (int32_t i = 0; i < TMapUnit::kDestinations; ++i)
        EXPECT_EQ(map.Button(i)->IsVisible(), i == 2 || i == 4) << i;
    EXPECT_EQ(map.Button(4)->X(), 931);
    EXPECT_EQ(map.Button(4)->Y(), 565);
    EXPECT_EQ(map.Button(4)->Width(), 48);
    EXPECT_EQ(map.Button(4)->Height(), 48);
    map.HideMap();
    EXPECT_FALSE(map.Shown());
}

TEST_F(MapUnitTest, NoDestinationOffersTheFirst)
{
    Enable({});
    EXPECT_TRUE(map.NoneEnabled());
    map.ShowMap();
    EXPECT_TRUE(map.Button(0)->IsVisible());
    EXPECT_FALSE(map.NoneEnabled());
}

TEST_F(MapUnitTest, ThumbnailSlidesInFromTheFarSide)
{
    Enable({4, 6});
    map.ShowMap();
    const int32_t w = map.Thumbnail()->Width();
    ASSERT_EQ(w, 264);
    // Destination 4 lies in the right part: the thumbnail comes from the left edge to x 80.
    map.EnterDestination(4);
    map.UpdateMap(1);
    EXPECT_TRUE(map.Thumbnail()->IsVisible());
    EXPECT_EQ(map.Thumbnail()->BlockIndex(), 4);
    EXPECT_EQ(map.Thumbnail()->X(), -w);
    map.UpdateMap(5);
    EXPECT_EQ(map.Thumbnail()->X(), -w + 160);
    map.UpdateMap(30);
    EXPECT_EQ(map.Thumbnail()->X(), 80);  // without overshooting
    // Moving to destination 6 slides the old one out first (it is nearer the left edge).
    map.LeaveDestination();
    map.EnterDestination(6);
    map.UpdateMap(1);
    EXPECT_EQ(map.Thumbnail()->X(), 48);
    map.UpdateMap(20);
    EXPECT_FALSE(map.Thumbnail()->IsVisible());
    EXPECT_EQ(map.ThumbShown(), -1);
    // Then the new one comes from the right edge to 1200 - w; destinations 5 and 6 share frame 5.
    map.UpdateMap(1);
    EXPECT_EQ(map.ThumbShown(), 6);
    EXPECT_EQ(map.Thumbnail()->BlockIndex(), 5);
    EXPECT_EQ(map.Thumbnail()->X(), 1280);
    map.UpdateMap(40);
    EXPECT_EQ(map.Thumbnail()->X(), 1200 - w);
}

TEST_F(MapUnitTest, ClickThroughThePanelsChoosesADestination)
{
    Enable({2});
    map.ShowMap();
    host.root.UpdateHover(5, 5);
    // A click on a disabled (hidden) destination does nothing but press the map.
    host.root.MouseDown(0, 0, 331 + 10, 643 + 10);
    host.root.MouseUp(0, 0, 331 + 10, 643 + 10);
    EXPECT_EQ(map.Chosen(), -1);
    EXPECT_EQ(events, (std::vector<int32_t>{TMapUnit::kLeftPress}));
    events.clear();
    host.root.MouseMove(0, 621 + 10, 365 + 10);
    EXPECT_EQ(map.Hovered(), 2);
    host.root.MouseDown(0, 0, 621 + 10, 365 + 10);
    host.root.MouseUp(0, 0, 621 + 10, 365 + 10);
    EXPECT_EQ(map.Chosen(), 2);
    EXPECT_EQ(events, (std::vector<int32_t>{TMapUnit::kChosen}));
    events.clear();
    host.root.MouseDown(1, 0, 621 + 10, 365 + 10);
    EXPECT_EQ(events, (std::vector<int32_t>{TMapUnit::kRightPress}));
}

TEST_F(MapUnitTest, TraceReportsTheMapAndTheChoice)
{
    PlayTrace().OpenInMemory();
    Enable({1});
    map.ShowMap();
    map.ClickDestination(1);
    map.HideMap();
    const std::string text = PlayTrace().MemoryText();
    PlayTrace().Close();
    EXPECT_NE(text.find("\"map\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"start\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"end\""), std::string::npos) << text;
}

TEST(MapUnitFiles, MissingPicturesLeaveEmptyPanels)
{
    stage_test::Folder empty;
    auto files = empty.Mount();
    TestUnitHost host;
    TMapUnit map(host);
    map.Start(files.get());
    map.ShowMap();
    EXPECT_TRUE(map.Shown());
    EXPECT_FALSE(map.MapPanel()->HasImage());
    map.ClickDestination(0);
    EXPECT_EQ(map.Chosen(), 0);
    map.HideMap();
}

}  // namespace
