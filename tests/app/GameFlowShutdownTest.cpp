// Ending the game in every state the game thread can be in: the session ends (Ctrl+C, SIGTERM,
// logout) or the game ends normally while the thread is busy, loading, inside a unit or waiting
// for a system sound. The game thread's position is forced with signals, never guessed.
#include "app/DisplayState.h"
#include "app/GameThread.h"
#include "app/GameWnd.h"
#include "engine/sound/TDSound.h"  // GameAudio.h needs the sound buffer types
#include "game/audio/GameAudio.h"
#include "tests/app/GameRunFixture.h"
#include "app/UnitHost.h"
#include "tests/support/TestOgg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using apptest::GameRun;
using apptest::Signal;
using apptest::Watchdog;

enum class Where { kBusy, kLoading, kInUnit, kSoundWait };

const char* NameOf(Where where)
{
    switch (where) {
    case Where::kBusy:
        return "busy with sceneLock held";
    case Where::kLoading:
        return "loading while the wait thread steps";
    case Where::kInUnit:
        return "inside a unit's frame step";
    case Where::kSoundWait:
        return "waiting for a system sound";
    }
    return "";
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Ten seconds of a quiet tone: long enough that the sound is still playing when the session ends.
void WriteLongSystemSound(const std::filesystem::path& dataDir)
{
    std::vector<int16_t> samples(44100 * 10 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i / 2) % 100 < 50 ? 300 : -300);
    const std::vector<uint8_t> ogg = EncodeTestOgg(samples, 2, 44100);
    std::ofstream(dataDir / "Game_Pak" / "SysSEOK.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
}

// The flow waits at the given place; `ready` is raised once it is there (for kBusy and
// kLoading the flow then waits for `go` before it asks for frames).
TGameThread::FlowOverride FlowWaitingAt(Where where, Signal& ready, Signal& go, std::atomic<bool>& soundPlayed)
{
    return [where, &ready, &go, &soundPlayed](TGameThread& thread) {
        switch (where) {
        case Where::kBusy:
            ready.Raise();
            go.Wait();
            thread.RunUnit();
            break;
        case Where::kLoading:
            thread.EnterStateUnlocked(kStateLoading);
            ready.Raise();
            go.Wait();
            thread.RunUnit();
            break;
        case Where::kInUnit: {
            thread.ToMenuState();
            bool first = true;
            auto frame = LuMakeCallback<void, int32_t>([&](int32_t) {
                if (!first)
                    return;
                first = false;
                ready.Raise();
                go.Wait();
            });
            thread.SetFrameCallback(&frame);
            thread.RunUnit();
            break;
        }
        case Where::kSoundWait:
            if (GameAudio* audio = thread.Host().Audio())
                soundPlayed = audio->PlaySystemSound(0) && audio->IsSystemSoundPlaying();
            ready.Raise();
            thread.WaitSoundEnd();
            break;
        }
        ADD_FAILURE() << "the flow went on after the game was asked to end";
    };
}

class SessionEnd : public ::testing::TestWithParam<Where> {};

TEST_P(SessionEnd, EndsCleanlyWritingTheSettingsButNotTheSystemSave)
{
    const Where where = GetParam();
    GameRun run("flow-session");
    if (where == Where::kSoundWait)
        WriteLongSystemSound(run.DataDir());
    Signal ready, go;
    std::atomic<bool> soundPlayed{false};
    TGameThread::OverrideFlow(FlowWaitingAt(where, ready, go, soundPlayed));
    Watchdog watchdog(NameOf(where));
    ASSERT_TRUE(run.Start());

    ready.Wait();
    run.Wnd().OnEndSession();
    go.Raise();
    run.RunToEnd(NameOf(where));

    EXPECT_EQ(run.Wnd().State(), kStateTerminating);
    if (where == Where::kSoundWait) {
        EXPECT_TRUE(soundPlayed.load()) << "the system sound did not play, so the wait was not tested";
    }
    const std::string ini = ReadFile(run.UserDir() / "QL.ini");
    EXPECT_NE(ini.find("MesBoxTrans"), std::string::npos) << "the game settings were not written";
    EXPECT_NE(ini.find("VolumeBGM"), std::string::npos) << "the window settings were not written";
    EXPECT_FALSE(std::filesystem::exists(run.UserDir() / "QLCnSys.sav"));
}

INSTANTIATE_TEST_SUITE_P(EveryState, SessionEnd,
                         ::testing::Values(Where::kBusy, Where::kLoading, Where::kInUnit, Where::kSoundWait));

// A normal end (the close question answered, the frame limit) in the same places writes both.
class NormalEnd : public ::testing::TestWithParam<Where> {};

TEST_P(NormalEnd, WritesTheSystemSaveAndSettingsAndClosesTheWindow)
{
    const Where where = GetParam();
    GameRun run("flow-normal");
    if (where == Where::kSoundWait)
        WriteLongSystemSound(run.DataDir());
    Signal ready, go;
    std::atomic<bool> soundPlayed{false};
    TGameThread::OverrideFlow(FlowWaitingAt(where, ready, go, soundPlayed));
    Watchdog watchdog(NameOf(where));
    ASSERT_TRUE(run.Start());

    ready.Wait();
    run.Wnd().RequestGameEnd();
    go.Raise();
    run.RunToEnd(NameOf(where));

    EXPECT_EQ(run.Wnd().State(), kStateTerminating);
    EXPECT_TRUE(std::filesystem::exists(run.UserDir() / "QLCnSys.sav"));
    EXPECT_NE(ReadFile(run.UserDir() / "QL.ini").find("MesBoxTrans"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EveryState, NormalEnd,
                         ::testing::Values(Where::kBusy, Where::kLoading, Where::kInUnit, Where::kSoundWait));

// Waits (under the caller's watchdog) until the game shows its title.
void WaitForTitle(GameRun& run)
{
    while (run.Wnd().State() != kStateMenu)
        std::this_thread::yield();
}

TEST(GameStart, ADamagedSystemSaveIsSetAsideAndTheTitleComesUp)
{
    GameRun run("flow-badsave");
    std::filesystem::create_directories(run.UserDir());
    std::ofstream(run.UserDir() / "QLCnSys.sav", std::ios::binary) << "QLIN\x01\x00 this is not a save";
    Watchdog watchdog("start with a damaged system save");
    ASSERT_TRUE(run.Start());
    WaitForTitle(run);
    run.Wnd().OnEndSession();
    run.RunToEnd("start with a damaged system save");
    EXPECT_TRUE(std::filesystem::exists(run.UserDir() / "QLCnSys.sav.bad"));
}

// The configuration menu cannot be made without its parts picture; the title needs it.
TEST(GameStart, AScreenThatCannotBeMadeEndsTheGameWithTheSavesWrittenAndOneLine)
{
    GameRun run("flow-badscreen");
    std::filesystem::remove(run.DataDir() / "Game_Pak" / "CfgParts.png");
    ::testing::internal::CaptureStderr();
    {
        Watchdog watchdog("a screen that cannot be made");
        ASSERT_TRUE(run.Start());
        run.RunToEnd("a screen that cannot be made");
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("lucent: the configuration screen could not be started"), std::string::npos) << err;
    EXPECT_EQ(run.Wnd().State(), kStateTerminating);
    EXPECT_TRUE(std::filesystem::exists(run.UserDir() / "QLCnSys.sav"));
    EXPECT_NE(ReadFile(run.UserDir() / "QL.ini").find("MesBoxTrans"), std::string::npos);
}

TEST(GameStart, TheSessionEndingAtTheTitleEndsTheRealFlow)
{
    GameRun run("flow-title");
    Watchdog watchdog("session end at the title");
    ASSERT_TRUE(run.Start());
    WaitForTitle(run);
    run.Wnd().OnEndSession();
    run.RunToEnd("session end at the title");
    EXPECT_EQ(run.Wnd().State(), kStateTerminating);
    EXPECT_NE(ReadFile(run.UserDir() / "QL.ini").find("MesBoxTrans"), std::string::npos);
}

}  // namespace
