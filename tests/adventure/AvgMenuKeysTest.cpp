// The story's system menu by keys: the pointer follows the highlight onto its button.
#include <gtest/gtest.h>

#include "AvgRig.h"

namespace {

TEST(AvgMenuKeys, ThePointerFollowsTheHighlight)
{
    avgtest::AvgRig rig(R"(
scene s1:
    "a line"
    "another line"
)");
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    rig.Step(avgtest::Press(1));   // cancel: the system menu
    rig.Steps(13);
    ASSERT_EQ(rig.unit->MenuState(), 2);
    for (TAvgKeys keys : {avgtest::Direction(TAvgKeys::kDown), avgtest::Direction(TAvgKeys::kDown),
                          avgtest::Direction(TAvgKeys::kUp)}) {
        rig.Step(keys);
        const int32_t highlight = rig.unit->SubWin().MenuHighlight();
        LuDisplayPanel* button = rig.unit->SubWin().MenuButton(highlight);
        ASSERT_NE(button, nullptr) << highlight;
        int32_t x = button->Width() / 2, y = button->Height() / 2;
        button->LocalToScreen(x, y);
        EXPECT_EQ(rig.host.pointerX, x) << highlight;
        EXPECT_EQ(rig.host.pointerY, y) << highlight;
        // Under the pointer the same button is the highlighted one.
        rig.host.root.MouseMove(0, x, y);
        EXPECT_EQ(rig.unit->SubWin().MenuHighlight(), highlight);
    }
}

}  // namespace
