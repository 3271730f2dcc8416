// The song tool's output format, which authors script against (when the tool is built).
#include "MusicFixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace fs = std::filesystem;
using namespace musictest;

namespace {

// The tool's path is fixed at build time from LUCENT_BINARY_DIR.
const fs::path kTool = fs::path(LUCENT_BINARY_DIR) / "bin" / "lucent-tool";

struct ToolRun {
    int status = -1;
    std::vector<std::string> lines;
};

// Runs the tool through the shell with stderr discarded and collects each stdout line without its
// newline. The status is -1 if popen fails or the tool did not exit normally.
ToolRun Tool(const std::string& args)
{
    ToolRun run;
    FILE* pipe = popen((kTool.string() + " " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return run;
    char line[512];
    // A line longer than 511 characters comes back from fgets in pieces, each stored as its own
    // entry.
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        run.lines.push_back(text);
    }
    const int status = pclose(pipe);
    // WEXITSTATUS is meaningful only after a normal exit, which is why WIFEXITED is checked first.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class SongTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a built tool every test in this fixture is skipped, and no folder is made.
        if (!fs::exists(kTool))
            GTEST_SKIP() << "lucent-tool is not built";
        root = TestFolder();
        WriteGamePictures(root / "Game_Pak");
        song.dir = root / "QL01";
        // Notes at 1,000 ms and 2,000 ms (keys A and S), a lyric between them.
        song.chart = {"88200, 1.0, A.WAV, a", "132300, 1.5, @CN, , la", "176400, 2.0, B.WAV, s"};
        song.trackMs = 3000;
        song.Write();
    }
    // Builds the "song play" command for the fixture's song, with the given options appended last.
    std::string Play(const std::string& options) const
    {
        return "song play " + song.dir.string() + " --data " + root.string() + " " + options;
    }
    fs::path root;
    SongFolder song;
};

} // namespace

TEST_F(SongTool, PlayPrintsOneObjectALine)
{
    // Four input lines give two note lines and one summary: the second press of a at 1000 adds no
    // line, and the two pad presses around 2000 give a single result for note 2.
    WriteFile(root / "keys.txt", "1000 a\n1000 a\n1990 pad 1\n2020 pad 1\n");
    const ToolRun run = Tool(Play("--keys " + (root / "keys.txt").string()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, (std::vector<std::string>{
                             "{\"ms\":1000,\"strike\":0,\"class\":3,\"note\":0}",
                             "{\"ms\":2000,\"strike\":1,\"class\":3,\"note\":2}",
                             "{\"gauge\":22,\"score\":90,\"streak\":2,\"action\":1}",
                         }));
}

TEST_F(SongTool, AutoPlayAndFailures)
{
    const ToolRun automatic = Tool(Play("--auto"));
    EXPECT_EQ(automatic.status, 0);
    EXPECT_EQ(automatic.lines, (std::vector<std::string>{"{\"ms\":1000,\"auto\":0}", "{\"ms\":2000,\"auto\":2}",
                                                         "{\"gauge\":22,\"score\":0,\"streak\":0,\"action\":1}"}));
    // With no input the first note is reported missed at 1166, which is 166 ms after its 1000 ms
    // time.
    const ToolRun missed = Tool(Play(""));
    ASSERT_EQ(missed.lines.size(), 3u);
    EXPECT_EQ(missed.lines[0], "{\"ms\":1166,\"miss\":0}");
    // A non-numeric time makes the chart unreadable: play prints nothing and exits 1, and check
    // exits 1 too.
    WriteFile(song.dir / "song" / "Song.txt", "x, 1.0, A.WAV, a\n");
    const ToolRun broken = Tool(Play(""));
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(broken.lines.empty());
    EXPECT_EQ(Tool("song check " + song.dir.string()).status, 1);
}

TEST_F(SongTool, CheckNamesWhatWillGoWrong)
{
    const std::string dir = song.dir.string();
    // Playable, with lines that do not do what they seem to: warnings with file and line.
    WriteFile(song.dir / "song" / "Song.txt", "176400, 2.0, B.WAV, s\n88200, 1.0, A.WAV, a\n");
    WriteFile(song.dir / "song" / "Anime_cn.txt", "[Load]\nTEMPO,-1\n[Init]\n[Before]\n[Perform]\n[After]\n");
    const ToolRun warned = Tool("song check " + dir);
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.lines, (std::vector<std::string>{
                                dir + "/song/Song.txt:2: warning: the time 88200 comes before the time 176400 of line 1; "
                                      "the entries are played in time order",
                                dir + "/song/Anime_cn.txt:2: warning: TEMPO -1 is not above 0; the tempo stays 120",
                                dir + ": ok: song QL01, 2 notes, 0 lyric lines, 2 key sounds, 3000 ms",
                            }));
    // Auto play numbers the notes 0 and 1 after sorting, where the three-line chart earlier gave 0
    // and 2.
    const ToolRun played = Tool(Play("--auto"));
    EXPECT_EQ(played.lines, (std::vector<std::string>{"{\"ms\":1000,\"auto\":0}", "{\"ms\":2000,\"auto\":1}",
                                                      "{\"gauge\":22,\"score\":0,\"streak\":0,\"action\":1}"}));

    // A track whose header cannot play: refused by the check and by the game.
    WriteFile(song.dir / "song.wav", WaveFileWith(255, 4294967295u, 64, 0, 4080));
    const ToolRun refused = Tool("song check " + dir);
    EXPECT_EQ(refused.status, 1);
    ASSERT_FALSE(refused.lines.empty());
    EXPECT_EQ(refused.lines.front(), dir + "/song.wav: has 255 channels; a backing track is mono or stereo");
    EXPECT_EQ(Tool(Play("--auto")).status, 1);
}
