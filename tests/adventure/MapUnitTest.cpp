// The map: destinations from the game state, the thumbnail sliding in and out, clicks routed
// through the panels, the choice, and the trace lines.
#include "adventure/TMapUnit.h"
#include "game/host/TPlayTrace.h"
#include "save/TGameState.h"
#include "tests/support/TestUnitHost.h"

#include "AvgRig.h"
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

namespace {

// Keys: the directions walk the shown destinations, the thumbnail follows as under the pointer,
// and confirm chooses as a click does.
TEST_F(MapUnitTest, KeysPointAtDestinationsAndChoose)
{
    Enable({1, 3, 4});   // (521, 641), (742, 597), (931, 565)
    map.ShowMap();
    EXPECT_FALSE(map.Keys(-1, true)) << "confirm with nothing pointed at is not the map's";
    EXPECT_TRUE(map.Keys(2, false));   // right: the first shown destination
    EXPECT_EQ(map.Hovered(), 1);
    EXPECT_EQ(host.pointerX, 521 + 24);
    EXPECT_EQ(host.pointerY, 641 + 24);
    map.Keys(2, false);
    EXPECT_EQ(map.Hovered(), 3) << "the nearer one to the right";
    EXPECT_EQ(host.pointerX, 742 + 24);
    map.UpdateMap(1);
    EXPECT_EQ(map.ThumbShown(), 3) << "the thumbnail comes in as under the pointer";
    map.Keys(2, false);
    EXPECT_EQ(map.Hovered(), 4);
    EXPECT_TRUE(map.Keys(2, false)) << "nothing further right: the key is still the map's";
    EXPECT_EQ(map.Hovered(), 4);
    map.Keys(6, false);
    map.Keys(6, false);
    EXPECT_EQ(map.Hovered(), 1);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(map.Keys(-1, true));
    EXPECT_EQ(map.Chosen(), 1);
    EXPECT_EQ(events, (std::vector<int32_t>{TMapUnit::kChosen}));
}

}  // namespace

namespace {

// In the story, the keys alone leave the map: a direction points at a destination, confirm goes.
TEST(MapKeys, TheStoryGoesWhereTheKeysChose)
{
    avgtest::AvgRig rig(R"(
scene s1:
    SetMap 1, 4
    SetMap 1, 7
    v1 = MapMove()
    "went to {v1}"
)");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    rig.Steps(20);
    ASSERT_EQ(rig.unit->WaitState(), TAvgUnit::kChoosingPlace);
    rig.Step(avgtest::Press(0));
    EXPECT_EQ(rig.unit->WaitState(), TAvgUnit::kChoosingPlace) << "confirm before any direction chooses nothing";
    rig.Step(avgtest::Direction(TAvgKeys::kLeft));   // the first destination, 4 (lower right)
    rig.Step(avgtest::Direction(TAvgKeys::kLeft));   // 7, up and to the left of it
    rig.Step(avgtest::Press(0));
    ASSERT_TRUE(rig.UntilWaiting(60));
    EXPECT_EQ(rig.MesLine(0), "went to 7");
}

}  // namespace
