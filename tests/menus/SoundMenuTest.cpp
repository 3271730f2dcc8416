/*
 * Drives the sound room menu with an AudioRig that mixes real tones. The fixture writes three
 * tones as BGM tracks 29, 1 and 2, mounts the game folder, points the host's audio at the rig's
 * mixer, and initializes and prepares the menu with its panel shown. Steps advances the audio and
 * the menu one frame together, so the play time and end-of-piece handling follow the mixed sound.
 * The tests cover playing and stopping, changing selection, the repeat modes, wrapping between
 * entries, and leaving by button or key.
 */
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "menus/TSoundMenu.h"
#include "os/OsInput.h"
#include "tests/gameaudio/AudioRig.h"

namespace {

class SoundRoomTest : public ::testing::Test {
protected:
    SoundRoomTest()
    {
        // Track 29 lasts three seconds, so it is still playing after the 45 steps of the first
        // test; tracks 1 and 2 last 0.3 s, so the repeat test reaches their end quickly.
        audio.WriteTone("BGM", "Track29.bgm", 3.0, 2, 440);
        audio.WriteTone("BGM", "Track01.bgm", 0.3, 2, 660);
        audio.WriteTone("BGM", "Track02.bgm", 0.3, 2, 880);
        rig.Mount();
        rig.host.audio = &audio.audio();
        menu = std::make_unique<TSoundMenu>(rig.host);
        EXPECT_TRUE(menu->Initialize());
        menu->UnitPanel()->Show();
        menu->Prepare();
    }

    // n frame steps of the game with the audio mixed in step.
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Audio is mixed before the menu's frame, so the menu sees the playback state of that
            // same step.
            audio.Steps(1, true);
            menu->Frame(1);
        }
    }

    AudioRig audio;
    MenuRig rig;
    std::unique_ptr<TSoundMenu> menu;
};

TEST_F(SoundRoomTest, ATrackPlaysShowsItsTimeAndStops)
{
    EXPECT_EQ(menu->Selected(), 0);
    menu->Play();
    EXPECT_TRUE(audio.audio().IsBgmPlaying());
    // Entry 0 plays track 29, while the track display at 788-789 shows 01.
    EXPECT_EQ(audio.audio().BgmTrack(), 29);
    Steps(45);
    EXPECT_EQ(menu->Seconds()->Number(), 1);
    EXPECT_EQ(menu->Minutes()->Number(), 0);
    EXPECT_EQ(menu->TrackTens()->Number(), 0);
    EXPECT_EQ(menu->TrackUnits()->Number(), 1);
    EXPECT_TRUE(menu->Button("BtnIxPlay")->Selected());
    menu->Stop();
    Steps(1);
    EXPECT_FALSE(audio.audio().IsBgmPlaying());
    EXPECT_TRUE(menu->Button("BtnStop")->Selected());
}

TEST_F(SoundRoomTest, SelectingWhilePlayingSwitchesAtOnce)
{
    menu->Play();
    Steps(1);
    menu->Select(1);
    Steps(1);
    EXPECT_EQ(audio.audio().BgmTrack(), 1);
    menu->Stop();
    menu->Select(2);
    Steps(1);
    EXPECT_FALSE(audio.audio().IsBgmPlaying()) << "while stopped, selecting only moves the highlight";
}

TEST_F(SoundRoomTest, RepeatModesWhenAPieceEnds)
{
    menu->Select(1);
    menu->Play();
    int steps = 0;
    // The 600-step cap ends the loop even if playback never stops.
    while (menu->Playing() && steps < 600) {
        Steps(1);
        ++steps;
    }
    EXPECT_FALSE(menu->Playing()) << "play once stops after the piece";
    EXPECT_LT(steps, 600) << steps;

    menu->ToggleLoop();
    EXPECT_EQ(menu->RepeatMode(), TSoundMenu::kAll);
    menu->Play();
    // The length of one piece, counted above, bounds how long the test waits for the move to the
    // next entry.
    for (int i = 0; i < steps && menu->Selected() == 1; ++i)
        Steps(1);
    EXPECT_EQ(menu->Selected(), 2) << "play all goes on with the next entry";
    EXPECT_TRUE(menu->Playing());
    Steps(1);
    EXPECT_TRUE(menu->Button("BtnLoop")->Selected());
    menu->ToggleLoop();
    EXPECT_EQ(menu->RepeatMode(), TSoundMenu::kOnce);
}

TEST_F(SoundRoomTest, EntriesWrapAndTheTwentiethSelectsNothing)
{
    menu->Back();
    // Going back from entry 0 wraps to 18, the last entry that can be selected; going forward from
    // 18 wraps to 0.
    EXPECT_EQ(menu->Selected(), 18);
    menu->Forward();
    EXPECT_EQ(menu->Selected(), 0);
    // Entry 19 ignores clicks and leaves the selection at 0.
    rig.ClickPanel(*menu->EntryButton(19));
    EXPECT_EQ(menu->Selected(), 0);
    rig.ClickPanel(*menu->EntryButton(13));
    EXPECT_EQ(menu->Selected(), 13);
    EXPECT_EQ(menu->Light()->X(), menu->EntryButton(13)->X());
    // TrackOf maps entry 18 to track 30, while entry 5 stays track 5.
    EXPECT_EQ(TSoundMenu::TrackOf(18), 30);
    EXPECT_EQ(TSoundMenu::TrackOf(5), 5);
}

TEST_F(SoundRoomTest, EndStopsTheMusicAndLeaves)
{
    menu->Play();
    menu->Button("BtnEnd")->FireClick();
    EXPECT_FALSE(audio.audio().IsBgmPlaying());
    EXPECT_TRUE(rig.host.unitDone);
    EXPECT_EQ(rig.host.nextAction, 0);
}

}  // namespace

namespace {

TEST_F(SoundRoomTest, KeysMoveTheFocusPressAndLeave)
{
    // The sound menu takes keys through Keys, so Press is used; the first entry's box is 404 x 28
    // at (222, 141), and the pointer goes to its centre.
    rig.Press(*menu, os::kVkDown);   // the first direction focuses the first entry
    EXPECT_EQ(rig.host.pointerX, 222 + 404 / 2);
    EXPECT_EQ(rig.host.pointerY, 141 + 28 / 2);
    rig.Press(*menu, os::kVkDown);
    // The second entry starts 43 pixels lower, at y 184.
    EXPECT_EQ(rig.host.pointerY, 184 + 28 / 2);
    rig.Press(*menu, os::kVkReturn);
    EXPECT_EQ(menu->Selected(), 1) << "confirm selects the focused entry as a click does";
    EXPECT_TRUE(rig.host.endedWith.empty());

    rig.Press(*menu, os::kVkEscape);
    // Escape ends the unit with the code 0, like the end button.
    EXPECT_EQ(rig.host.endedWith, std::vector<int32_t>{0}) << "cancel leaves as the end button does";
}

}  // namespace
