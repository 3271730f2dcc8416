// The demo story's endings against the album and the title: each ending sets the one flag the album
// counts it by, so the counters show the endings the player reached, no more.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "menus/TAlbumMenu.h"
#include "menus/TTitleMenu.h"
#include "save/TGameState.h"
#include "save/TReadHistory.h"
#include "save/TSystemData.h"
#include "script/ScriptCompiler.h"
#include "script/ScriptEngine.h"
#include "script/ScriptFormat.h"
#include "script/ScriptSource.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kMusicGameWait = 4;

struct Route {
    std::vector<int32_t> choices;   // answers to choices and the map, counting from 1
    int32_t musicResult;
    int32_t ending;
};

// The story compiled from the demo's sources into a folder of its own.
class DemoStory : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static std::atomic<int> n{0};
        folder_ = fs::temp_directory_path() / ("lucent-demo-endings-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(n++));
        std::string error;
        compiled_ = script::CompileFolder((fs::path(LUCENT_SOURCE_DIR) / "demo" / "story").string(), folder_.string(),
                                          error);
        compileError_ = error;
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }

    // Plays the route from the first scene to the title, answering choices and music games as
    // given; the system data keeps what the story set. Answers the endings shown.
    static std::vector<int32_t> Play(const Route& route, TSystemData& system)
    {
        ScriptFolderSource source(folder_.string());
        auto state = std::make_unique<TGameState>();
        auto sceneStart = std::make_unique<TGameState>();
        TReadHistory history;
        ResetGameState(*state);
        ResetGameState(*sceneStart);
        ScriptEngine engine(source, *state, *sceneStart, system, &history, nullptr);
        engine.Init();
        EXPECT_TRUE(engine.StartScene("a01"));
        std::vector<int32_t> endings;
        const int showEnding = script::FindCommand("ShowEnding");
        engine.SetCommandTrace([&](int command, const int32_t* args, int count) {
            if (command == showEnding && count > 0)
                endings.push_back(args[0]);
        });
        size_t next = 0;
        engine.SetRunBudget(1000000);
        for (int steps = 0; steps < 100000 && !engine.Run(); ++steps) {
            if (!state->waiting)
                continue;
            if (state->waitKind == kMusicGameWait) {
                state->musicResult = route.musicResult;
                engine.Answer(route.musicResult);
            } else {
                engine.Answer(next < route.choices.size() ? route.choices[next++] - 1 : 0);
            }
        }
        return endings;
    }

    static inline fs::path folder_;
    static inline bool compiled_ = false;
    static inline std::string compileError_;
};

TEST_F(DemoStory, EachEndingCountsOnceInTheAlbum)
{
    ASSERT_TRUE(compiled_) << compileError_;
    const Route routes[] = {
        {{1, 1}, 45, 1},      // went home, then the park: no concert
        {{2, 3}, 10, 1},      // the concert fails
        {{1, 5, 1}, 45, 0},   // the encore falls short: a bow
        {{1, 5, 3}, 59, 0},   // a bow instead of an encore
        {{2, 5, 1}, 55, 2},   // the duet
        {{1, 3, 2}, 55, 3},   // all four
    };
    auto together = std::make_unique<TSystemData>();
    ResetSystemData(*together);
    for (const Route& route : routes) {
        SCOPED_TRACE("ending " + std::to_string(route.ending));
        auto system = std::make_unique<TSystemData>();
        ResetSystemData(*system);
        ASSERT_EQ(Play(route, *system), std::vector<int32_t>{route.ending});
        const TAlbumMenu::EndingCount count = TAlbumMenu::CountEndings(*system);
        const bool bad = route.ending == 1;
        EXPECT_EQ(count.good, bad ? 0 : 1);
        EXPECT_EQ(count.bad, bad ? 1 : 0);
        Play(route, *together);
    }
    // One player who reached all four: three good endings and one bad, and the sound room open.
    const TAlbumMenu::EndingCount all = TAlbumMenu::CountEndings(*together);
    EXPECT_EQ(all.good, 3);
    EXPECT_EQ(all.bad, 1);
    EXPECT_TRUE(together->SysFlag(TTitleMenu::kSoundRoomFlag));
}

}  // namespace
