// Lock order, input queueing by display state, creator bookkeeping, and whole headless runs.
#include "app/AppState.h"
#include "app/GameApp.h"
#include "app/GameLocks.h"
#include "app/GameWnd.h"
#include "engine/base/LuCreators.h"
#include "engine/base/LuObjectRegistry.h"
#include "os/OsInstance.h"
#include "save/TSaveFiles.h"
#include "tests/app/GameRunFixture.h"
#include "tests/app/StartupFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(GameLocks, TakingALockBeforeOneHeldOfLowerRankIsReported)
{
    struct Case { std::vector<int> order; bool violation; };
    const Case cases[] = {
        {{0, 2, 3, 5}, false},  // step, scene, back buffer, input
        {{2, 4}, false},
        {{2, 0}, true},         // scene, then step
        {{3, 2}, true},         // back buffer, then scene
        {{2, 3, 2}, false},     // re-entering a held lock is not a new acquisition
        {{5, 4}, true},
    };
    for (const Case& c : cases) {
        TGameLocks locks;
        TRankedLock* byRank[] = {&locks.stepLock, &locks.presentLock, &locks.sceneLock,
                                 &locks.backBufferLock, &locks.audioLock, &locks.inputLock};
        const int64_t before = TRankedLock::OrderViolations();
        for (int r : c.order)
            byRank[r]->Lock();
        for (auto it = c.order.rbegin(); it != c.order.rend(); ++it)
            byRank[*it]->Unlock();
        EXPECT_EQ(TRankedLock::OrderViolations() - before, c.violation ? 1 : 0) << c.order.front() << "," << c.order.back();
    }
    // A try never blocks, so trying out of order is allowed.
    TGameLocks locks;
    const int64_t before = TRankedLock::OrderViolations();
    locks.sceneLock.Lock();
    ASSERT_TRUE(locks.presentLock.TryLock());
    locks.presentLock.Unlock();
    locks.sceneLock.Unlock();
    EXPECT_EQ(TRankedLock::OrderViolations(), before);
}

TEST(GameWindow, WindowInputIsQueuedOnlyInMenuAdventureAndMovieStates)
{
    os::AppWindow window;  // never created: queueing needs no display
    TAppState app;
    CGameWnd wnd(window, app);
    for (int32_t state = kStateCreated; state <= kStateTerminating; ++state) {
        wnd.SetState(state);
        const size_t before = wnd.QueuedInputCount();
        os::InputRecord click;
        click.kind = os::kInputButtonDown;
        wnd.OnInput(click);
        const bool queued = wnd.QueuedInputCount() > before;
        EXPECT_EQ(queued, state == 3 || state == 5 || state == 6) << "state " << state;
    }
}

struct Probe {
    static int alive;
    int value;
    explicit Probe(int v) : value(v) { ++alive; }
    ~Probe() { --alive; }
};
int Probe::alive = 0;

struct Failing {
    Failing() { throw std::runtime_error("no"); }
};

TEST(Creators, RecordEveryObjectAndRefuseWrongOrRepeatedDestroys)
{
    LuObjectRegistry registry;
    std::vector<std::string> reports;
    auto report = LuMakeCallback<void, const LuStrA&>([&](const LuStrA& t) { reports.push_back(t.Str()); });
    registry.SetReportCallback(&report);
    LuSetCreatorRegistry(&registry);

    Probe* a = LuCreate<Probe>(7);
    int32_t* numbers = LuCreateArray<int32_t>(4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers[3], 0);  // arrays start zero-filled
    ASSERT_EQ(registry.Records().size(), 2u);
    EXPECT_EQ(registry.Records()[0].kind, LuObjectRegistry::kObject);
    EXPECT_EQ(registry.Records()[0].size, static_cast<int32_t>(sizeof(Probe)));
    EXPECT_EQ(registry.Records()[1].kind, LuObjectRegistry::kArray);
    EXPECT_EQ(registry.Records()[1].size, 16);
    EXPECT_NE(registry.Records()[0].creatorId, 0u);  // reports are on: the caller is named

    // An array given to the object destroyer: refused, nothing freed, the pointer kept.
    auto* asObject = reinterpret_cast<Probe*>(numbers);
    LuDestroy(asObject);
    EXPECT_NE(asObject, nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("TypeDiffers", 0), 0u);

    Probe* copy = a;
    LuDestroy(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(Probe::alive, 0);
    LuDestroy(copy);  // freed twice: refused
    EXPECT_NE(copy, nullptr);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].rfind("Pointer is not found Delete(", 0), 0u);

    EXPECT_EQ(LuCreate<Failing>(), nullptr);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2].rfind("CreateErr Call(", 0), 0u);

    LuDestroyArray(numbers);
    EXPECT_EQ(numbers, nullptr);
    EXPECT_TRUE(registry.Records().empty());
    LuSetCreatorRegistry(nullptr);
}

// Whole runs of the game in this process, headless, with private folders.
class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("lucent-app-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "run");
        apptest::WriteSystemSounds(dir_ / "data");
        // The one picture a screen of the title cannot do without: without it the game ends on an
        // error as soon as the title is made.
        apptest::GameRun::WritePicture(dir_ / "data" / "Game_Pak" / "CfgParts.png", 64, 64);
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path UserDir() const { return dir_ / "TALVEN" / "QLIntl"; }
    std::filesystem::path Ini() const { return UserDir() / "QL.ini"; }
    // The play time of the system save in the per-user folder; false when it cannot be read.
    bool SavedPlayTime(uint64_t& ms) const
    {
        TSystemData data;
        ResetSystemData(data);
        TReadHistory history;
        if (!TSaveFiles(UserDir().string()).LoadSystem(data, history))
            return false;
        ms = data.playTimeMs;
        return true;
    }
    std::filesystem::path dir_;
};

TEST_F(HeadlessRun, EndsNormallyAfterTheFrameLimitWithLocksInOrder)
{
    const int64_t violationsBefore = TRankedLock::OrderViolations();
    const int status = RunGameApp({"--headless", "--frames", "12", "--data", (dir_ / "data").string()});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TRankedLock::OrderViolations(), violationsBefore);
    EXPECT_TRUE(std::filesystem::exists(Ini()));  // the normal end wrote the settings
    EXPECT_EQ(Globals().gameWnd, nullptr);
    EXPECT_EQ(Globals().gameThread, nullptr);
}

// Every system sound must be there: a game folder without all of them fails the start-up the one
// way, with the initialisation message and a line naming the sound and where it was looked for,
// and nothing is saved.
TEST_F(HeadlessRun, MissingSystemSoundsFailTheStartUp)
{
    const std::string missing[] = {"SysSEOK", "SysSEClick06", "SysSERain04"};
    for (const std::string& name : missing) {
        std::filesystem::remove_all(dir_ / "data");
        apptest::WriteSystemSounds(dir_ / "data", name);
        testing::internal::CaptureStderr();
        const int status = RunGameApp({"--headless", "--frames", "12", "--data", (dir_ / "data").string()});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1) << name;
        EXPECT_NE(err.find("Initialization failed."), std::string::npos) << name << ": " << err;
        EXPECT_NE(err.find("lucent: start-up failed: the system sounds " + name + ".ogg (not found) cannot be "
                           "opened from the folders Game_Pak and Game_Cn_Pak (Game.pak: not found"),
                  std::string::npos)
            << name << ": " << err;
        uint64_t ms = 0;
        EXPECT_FALSE(SavedPlayTime(ms)) << name;
        EXPECT_EQ(Globals().gameWnd, nullptr);
    }
}

// The system save is read as the game starts and written at a normal end with the play time, so
// a second run goes on counting from where the first stopped.
TEST_F(HeadlessRun, SystemSaveCarriesThePlayTimeAcrossRuns)
{
    const std::vector<std::string> args = {"--headless", "--frames", "20", "--data", (dir_ / "data").string()};
    ASSERT_EQ(RunGameApp(args), 0);
    uint64_t first = 0;
    ASSERT_TRUE(SavedPlayTime(first));
    EXPECT_GT(first, 0u);
    ASSERT_EQ(RunGameApp(args), 0);
    uint64_t second = 0;
    ASSERT_TRUE(SavedPlayTime(second));
    EXPECT_GT(second, first);
}

// A screen the game cannot do without that cannot be made ends the game on an error: the line says
// which screen and why, and the process does not end as if all went well.
TEST_F(HeadlessRun, AnErrorThatEndsTheGameEndsTheProcessWithAStatusOtherThanZero)
{
    std::filesystem::remove(dir_ / "data" / "Game_Pak" / "CfgParts.png");
    testing::internal::CaptureStderr();
    const int status = RunGameApp({"--headless", "--fast", "--frames", "100000", "--data", (dir_ / "data").string()});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("lucent: the configuration screen could not be started"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::exists(Ini()));  // the settings are still written
}

TEST_F(HeadlessRun, SecondInstanceLeavesAtOnceWithoutTouchingAnything)
{
    os::SingleInstance first;
    ASSERT_TRUE(first.Acquire(kInstanceName));
    // A headless run says it did nothing (exit 1) rather than pass for a run that succeeded.
    EXPECT_EQ(RunGameApp({"--headless", "--frames", "100000"}), 1);
    EXPECT_FALSE(std::filesystem::exists(Ini()));
}

TEST_F(HeadlessRun, BadCommandLineIsAnErrorBeforeAnythingStarts)
{
    EXPECT_EQ(RunGameApp({"--frames", "soon"}), 2);
    EXPECT_FALSE(std::filesystem::exists(Ini()));
}

}  // namespace
