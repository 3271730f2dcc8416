// The story inside the real game flow: a game started at a scene of a small compiled story, run
// headless on simulated time until a frame limit ends it, read back through the play trace.
#include "app/ScriptedPlayFile.h"
#include "game/host/TPlayTrace.h"
#include "os/OsMovie.h"
#include "script/ScriptCompiler.h"
#include "script/ScriptFormat.h"
#include "tests/app/GameRunFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using apptest::GameRun;
using apptest::Watchdog;

// Compiles the story into the folder the game reads its scripts from.
void WriteStory(const GameRun& run, const std::string& story)
{
    const script::CompiledProject project = script::CompileProject({{"story/main.lus", "script 1\n" + story}});
    const std::filesystem::path folder = run.DataDir() / "Script_Cn_Pak";
    std::filesystem::create_directories(folder);
    auto write = [&folder](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("Scene.tbl", project.sceneTable);
    for (const auto& [number, bytes] : project.scripts)
        write(script::ScriptFileName(number), bytes);
}

// Runs a new game at the scene until the frame limit, with Return pressed every `every` frames;
// answers the play trace.
std::string PlayScene(GameRun& run, const std::string& scene, int64_t frames, int64_t every)
{
    TWindowStart start;
    start.startScene = scene;
    start.fast = true;
    start.frameLimit = frames;
    std::string keys;
    for (int64_t f = every; f < frames; f += every)
        keys += std::to_string(f) + " key Return\n";
    std::string error;
    EXPECT_TRUE(ParseScriptedInputs(keys, "keys", start.keys, error)) << error;
    start.scripted = true;
    PlayTrace().OpenInMemory();
    {
        Watchdog watchdog("story " + scene);
        EXPECT_TRUE(run.Start(start));
        run.RunToEnd("story " + scene);
    }
    std::string trace = PlayTrace().MemoryText();
    PlayTrace().Close();
    return trace;
}

TEST(StoryFlow, ShowOpeningPlaysTheMovieInsideTheStoryAndTheStoryGoesOn)
{
    GameRun run("flow-story-movie");
    WriteStory(run, R"(
scene s1:
    "before the movie"
    ShowOpening
    "after the movie"
)");
    os::MovieWriteSettings movie;
    movie.frames = 15;  // half a second
    movie.draw = [](int32_t, uint8_t* bgra, int32_t stride) {
        for (int32_t y = 0; y < 96; ++y)
            std::fill(bgra + static_cast<intptr_t>(y) * stride, bgra + static_cast<intptr_t>(y) * stride + 160 * 4,
                      uint8_t{0x60});
    };
    std::string error;
    ASSERT_TRUE(os::WriteMovieFile((run.DataDir() / "QLOP_Cn.wmv").string(), movie, error)) << error;
    const std::string trace = PlayScene(run, "s1", 600, 40);
    const size_t before = trace.find("before the movie");
    const size_t started = trace.find(R"("name":"movie","phase":"start")");
    const size_t ended = trace.find(R"("name":"movie","phase":"end")");
    const size_t after = trace.find("after the movie");
    ASSERT_NE(before, std::string::npos) << trace;
    ASSERT_NE(started, std::string::npos) << "the movie never started inside the story\n" << trace;
    ASSERT_NE(ended, std::string::npos) << trace;
    ASSERT_NE(after, std::string::npos) << "the story did not go on after the movie\n" << trace;
    EXPECT_LT(before, started);
    EXPECT_LT(started, ended);
    EXPECT_LT(ended, after);
}

}  // namespace
