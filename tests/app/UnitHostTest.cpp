// The game's unit host as the units see it, checked from inside a running game thread.
#include "app/DisplayState.h"
#include "app/GameThread.h"
#include "app/UnitHost.h"
#include "engine/image/LuImage.h"
#include "game/host/TPlayTrace.h"
#include "platform/TAchievements.h"
#include "save/TGameState.h"
#include "save/TSystemData.h"
#include "tests/app/GameRunFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using apptest::GameRun;
using apptest::Watchdog;

// Counts every occurrence of `what` in `text`, overlapping ones included, because each search
// restarts one character after the last hit: "aaa" holds "aa" twice.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Repeated unlocks and a second sync must not add trace lines: the trace ends with exactly three
// achievement lines, each trophy name once, and the unlocks must also be readable from the user
// folder after the run.
TEST(UnitHost, AchievementsUnlockOnceWithATraceLineAndAreKeptInTheUserFolder)
{
    GameRun run("flow-host-ach");
    // The trace is kept in memory so the test can read it back after the run and count its lines.
    PlayTrace().OpenInMemory();
    // The lambda replaces the thread's normal flow, so every host call and check inside it runs on
    // the game thread itself.
    TGameThread::OverrideFlow([](TGameThread& thread) {
        TAppUnitHost& host = thread.Host();
        host.UnlockAchievement(3);
        host.UnlockAchievement(3);
        host.UnlockAchievement(0);   // no such achievement
        host.UnlockAchievement(14);
        // Flags 30 and 42 set: the sync reports the two not unlocked yet.
        host.SystemData().SetSysFlag(30, true);
        host.SystemData().SetSysFlag(32, true);
        host.SystemData().SetSysFlag(42, true);
        // The sync runs twice; the counts below would rise if the second pass reported the same
        // achievements again.
        host.SyncAchievements();
        host.SyncAchievements();
        EXPECT_TRUE(host.Achievements().Achieved(2));
        EXPECT_TRUE(host.Achievements().Achieved(0));
        EXPECT_TRUE(host.Achievements().Achieved(12));
        EXPECT_FALSE(host.Achievements().Achieved(1));
        thread.Wnd().RequestGameEnd();
        thread.RunUnit();
    });
    Watchdog watchdog("achievements");
    ASSERT_TRUE(run.Start());
    run.RunToEnd("achievements");
    const std::string trace = PlayTrace().MemoryText();
    PlayTrace().Close();
    EXPECT_EQ(Count(trace, "\"achievement\""), 3u) << trace;
    EXPECT_EQ(Count(trace, "ACH_TROPHY03"), 1u) << trace;
    EXPECT_EQ(Count(trace, "ACH_TROPHY01"), 1u) << trace;
    EXPECT_EQ(Count(trace, "ACH_TROPHY13"), 1u) << trace;
    // A fresh TAchievements loaded from the user folder must show the unlocks, so they were
    // written to disk and not only held by the running host.
    TAchievements kept(run.UserDir().string());
    ASSERT_TRUE(kept.Load());
    EXPECT_TRUE(kept.Achieved(2));
    EXPECT_TRUE(kept.Achieved(12));
}

// ResetGame(true) clears the scene variables and copies the system flags and variables into the
// game state, while ResetGame(false) leaves those copies zero; the test then writes the saves,
// captures a picture in the menu state and ends the unit.
TEST(UnitHost, NewGamesStateSavesAndPictures)
{
    GameRun run("flow-host");
    TGameThread::OverrideFlow([](TGameThread& thread) {
        TAppUnitHost& host = thread.Host();
        host.SystemData().SetSysFlag(9, true);
        host.SystemData().sysVars[2] = 77;
        host.GameState().sceneVars[0] = 5;
        // Flag 9 shows up as 0x02 in byte 1, which matches byte 9 / 8 = 1 and bit 9 % 8 = 1; the
        // reset also sets bg to 999.
        host.ResetGame(true);
        EXPECT_EQ(host.GameState().sceneVars[0], 0);
        EXPECT_EQ(host.GameState().savedSysFlags[1], 0x02);
        EXPECT_EQ(host.GameState().savedSysVars[2], 77);
        EXPECT_EQ(host.GameState().bg, 999);
        // Without copying, both saved copies read 0 even though the system data still holds flag 9
        // and the 77.
        host.ResetGame(false);
        EXPECT_EQ(host.GameState().savedSysFlags[1], 0);
        EXPECT_EQ(host.GameState().savedSysVars[2], 0);

        EXPECT_TRUE(host.WriteSystemSave());
        EXPECT_TRUE(host.WriteSettings());

        // The capture happens after switching to the menu state and must come back at 1280 by 720.
        thread.ToMenuState();
        LuImage picture;
        EXPECT_TRUE(host.CapturePicture(picture));
        EXPECT_EQ(picture.Width(), 1280);
        EXPECT_EQ(picture.Height(), 720);

        // EndUnit(6) records 6 as the next action and marks the unit done; no config or save
        // screen is open at that point.
        host.EndUnit(6);
        EXPECT_EQ(host.NextAction(), 6);
        EXPECT_TRUE(thread.UnitDone());
        EXPECT_EQ(host.ConfigScreen(), nullptr);
        EXPECT_EQ(host.SaveScreen(), nullptr);
        thread.Wnd().RequestGameEnd();
        thread.RunUnit();
    });
    Watchdog watchdog("host");
    ASSERT_TRUE(run.Start());
    run.RunToEnd("host");
    // The system save written above must have landed in the run's user folder.
    EXPECT_TRUE(std::filesystem::exists(run.UserDir() / "QLCnSys.sav"));
}

}  // namespace
