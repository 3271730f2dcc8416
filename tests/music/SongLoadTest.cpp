/*
 * Drives the song loader end to end: each test describes a song folder, writes it to disk, loads
 * it with CheckSong into a TSongData and a TSongLog, and checks the parsed notes, direction
 * commands, pictures and sounds along with the problems and warnings logged. The SongLoad fixture
 * owns the folder description, a simulated clock and sound device, and the result objects. Load
 * rewrites the folder before checking, while Check loads whatever is already on disk, so a test
 * can replace or damage files between the two. CountingSound counts decoded buffers, and
 * ReleaseSong hands loaded buffers back so LiveBuffers can show that none are left behind.
 */
#include "MusicFixture.h"

#include "engine/base/LuStr.h"
#include "music/SongFolder.h"
#include "music/TMusicSimIO.h"
#include "music/TSongLoad.h"
#include "tests/support/TestOgg.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace musictest;

namespace {

// Counts the buffers made, so that a test can see how often a sound was decoded.
class CountingSound : public TSimMusicSound {
public:
    using TSimMusicSound::TSimMusicSound;
    // Counts before delegating, so a call that fails inside the base class is counted as well.
    int32_t MakeBuffer(LuStream& source, int32_t kind, int32_t volumePercent) override
    {
        ++made;
        return TSimMusicSound::MakeBuffer(source, kind, volumePercent);
    }
    int32_t made = 0;
};

class SongLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QL01 is both the folder name and the song id passed to CheckSong.
        song.dir = TestFolder() / "QL01";
        // Each chart line is time, seconds, key sound and key; these two notes sit at 1.0 and 2.0
        // seconds.
        song.chart = {"88200, 1.0, A.WAV, a", "176400, 2.0, B.WAV, s"};
    }

    bool Load(TSongLoadOptions options = {})
    {
        // Writes the described folder first so that changes to song since the last load reach the
        // disk; files a test writes beside it, such as pictures and cell lists, survive the
        // rewrite, as the picture tests rely on.
        song.Write();
        return Check(options);
    }

    // Loads the folder as it is on disk.
    bool Check(TSongLoadOptions options = {})
    {
        // Both results are reset so that notes and warnings from an earlier load in the same test
        // cannot leak into this check.
        data = TSongData{};
        log = TSongLog{};
        ok = CheckSong(LuStrW::FromUtf8(song.dir.string()), "QL01", options, sound, data, log);
        return ok;
    }

    // Formats each problem as file:line: message, one per line, both for failure output and for
    // exact comparisons in the picture, track and budget tests.
    std::string Problems() const
    {
        std::string text;
        for (const TSongProblem& p : log.Problems())
            text += p.file + ":" + std::to_string(p.line) + ": " + p.message + "\n";
        return text;
    }

    // The warnings about one file, as "line: message".
    std::vector<std::string> WarningsAbout(const std::string& file) const
    {
        std::vector<std::string> out;
        // A line of 0 marks a warning about the file as a whole, as the chart, title plate and
        // track tests show.
        for (const TSongProblem& w : log.Warnings())
            if (w.file == file)
                out.push_back(std::to_string(w.line) + ": " + w.message);
        return out;
    }

    SongFolder song;
    // clock is declared before sound because sound is constructed from it, and members are built
    // in declaration order.
    TSimMusicClock clock;
    CountingSound sound{clock};
    TSongData data;
    TSongLog log;
    bool ok = false;
};

} // namespace

TEST_F(SongLoad, AValidSongLoadsItsNotesKeysAndTrack)
{
    // Problems() is streamed only when the assertion fails, naming what blocked the load.
    ASSERT_TRUE(Load()) << Problems();
    EXPECT_EQ(data.noteCount, 2);
    EXPECT_EQ(data.notes[0].time, 88200);
    // secondTime holds the seconds field in milliseconds: 1.0 becomes 1000.
    EXPECT_EQ(data.notes[0].secondTime, 1000);
    EXPECT_EQ(data.notes[0].key, 0);
    EXPECT_EQ(data.notes[1].key, 1);
    // The record after the last note has time -1, an end marker past noteCount.
    EXPECT_EQ(data.notes[2].time, -1);
    EXPECT_EQ(data.keyNames.size(), 2u);
    // The track length comes from the song.wav that SongFolder writes; the two live buffers are
    // the chart's two key sounds.
    EXPECT_EQ(sound.TrackLengthMs(), 10000u);
    EXPECT_EQ(sound.LiveBuffers(), 2);
    // Dropping to 0 shows that ReleaseSong returned every buffer the load made.
    ReleaseSong(data, sound);
    EXPECT_EQ(sound.LiveBuffers(), 0);
}

TEST_F(SongLoad, ChartEntriesAndLyrics)
{
    // The comment and blank lines are skipped, leaving seven entries. The @CN lyric keeps its
    // inner comma and loses the trailing one, @ gives an empty lyric, the @JP entry keeps no
    // lyric, and NONE.WAV and key 1 match nothing.
    song.chart = {"# a comment", "", "0, 0, a.wav, A", "5, 0.5, @CN, , first, line,", "6, 0, @, , ", "7, 0, @JP, , dropped",
                  "8, 0, NONE.WAV, a", "9, 0, A.WAV, 1", "10, 0, A.WAV, G"};
    ASSERT_TRUE(Load()) << Problems();
    ASSERT_EQ(data.noteCount, 7);
    // Time 0 and seconds 0 are both stored as 1, and lower-case a.wav still finds A.WAV, so key
    // sound names match without regard to case.
    EXPECT_EQ(data.notes[0].time, 1);
    EXPECT_EQ(data.notes[0].secondTime, 1);
    EXPECT_EQ(data.notes[0].sound, 0);
    EXPECT_EQ(std::u16string(data.Lyric(data.notes[1].lyric)), u"first, line");
    EXPECT_EQ(data.notes[1].sound, -1);
    EXPECT_EQ(data.notes[2].lyric >= 0, true);
    EXPECT_EQ(std::u16string(data.Lyric(data.notes[2].lyric)), u"");
    EXPECT_EQ(data.notes[3].lyric, -1);
    EXPECT_EQ(data.notes[4].sound, -1);  // no such key sound
    EXPECT_EQ(data.notes[5].sound, -1);  // no such key: both stay empty
    EXPECT_EQ(data.notes[5].key, -1);
    EXPECT_EQ(data.notes[6].key, 3);     // G folds to F in normal rank
    EXPECT_EQ(log.Warnings().size(), 2u);
}

TEST_F(SongLoad, RanksFoldKeysAndEasyPlaysTheOuterKeys)
{
    song.chart = {"1, 0, A.WAV, q", "2, 0, A.WAV, G", "3, 0, A.WAV, d", "4, 0, A.WAV, l"};
    TSongLoadOptions hard;
    // rankMode 1 maps keys differently from normal rank: q becomes key 10 and G becomes 8 instead
    // of 3.
    hard.rankMode = 1;
    ASSERT_TRUE(Load(hard));
    EXPECT_EQ(data.notes[0].key, 10);
    EXPECT_EQ(data.notes[1].key, 8);
    TSongLoadOptions easy;
    // In rankMode 2, q folds to key 0 and its note is both auto-played and shown in the hidden
    // style; d stays with the player while l is auto-played.
    easy.rankMode = 2;
    ASSERT_TRUE(Load(easy));
    EXPECT_EQ(data.notes[0].key, 0);
    EXPECT_TRUE(data.notes[0].autoPlayed && data.notes[0].hiddenStyle);
    EXPECT_FALSE(data.notes[2].autoPlayed);
    EXPECT_TRUE(data.notes[3].autoPlayed);
    TSongLoadOptions autoMode;
    // autoMode auto-plays d as well, but without the hidden style that easy rank gives.
    autoMode.autoMode = true;
    ASSERT_TRUE(Load(autoMode));
    EXPECT_TRUE(data.notes[2].autoPlayed);
    EXPECT_FALSE(data.notes[2].hiddenStyle);
}

TEST_F(SongLoad, ChartLimits)
{
    // 1023 entries fit; pushing a 1024th makes the load fail.
    song.chart.assign(1023, "100, 0, A.WAV, a");
    EXPECT_TRUE(Load());
    EXPECT_EQ(data.noteCount, 1023);
    song.chart.push_back("100, 0, A.WAV, a");
    EXPECT_FALSE(Load());
    // A non-numeric time fails, and the problem names the chart by its path inside the folder and
    // its 1-based line.
    song.chart = {"x, 0, A.WAV, a"};
    EXPECT_FALSE(Load());
    EXPECT_EQ(log.Problems().at(0).file, "song/Song.txt");
    EXPECT_EQ(log.Problems().at(0).line, 1);
    // A time beyond the range of the int32 note times is refused.
    song.chart = {"99999999999, 0, A.WAV, a"};
    EXPECT_FALSE(Load());
    // Two 20000-character lyrics together fail the load, though each entry is otherwise valid.
    song.chart.assign(2, "1, 0, @CN, , " + std::string(20000, 'x'));
    EXPECT_FALSE(Load());
}

TEST_F(SongLoad, DirectionSectionsMustComeInOrder)
{
    // Valid files hold [Load], [Init], [Before], [Perform] and [After] once each in that order; //
    // comments, trailing comments and blank lines are ignored. Swapped, missing or repeated
    // sections fail, and so does the DANCE line.
    const std::pair<const char*, bool> cases[] = {
        {"[Load]\n[Init]\n[Before]\n[Perform]\n[After]\n", true},
        {"// comment\n[Load] // trailing\n\n[Init]\n[Before]\n[Perform]\n[After]", true},
        {"[Init]\n[Load]\n[Before]\n[Perform]\n[After]\n", false},
        {"[Load]\n[Init]\n[Before]\n[Perform]\n", false},
        {"[Load]\n[Init]\n[Before]\n[Perform]\n[After]\n[After]\n", false},
        {"[Load]\n[Init]\n[Before]\n[Perform]\n1.0,DANCE\n[After]\n", false},
        {"[Load]\n[Init]\n0,BGPIC,1\n[Before]\n1.5,WAVE,0\n[Perform]\n2,CHAR01,3\n3,POS02,10,20,5\n4,END\n[After]\n", true},
    };
    for (const auto& [text, valid] : cases) {
        song.direction = text;
        EXPECT_EQ(Load(), valid) << text << Problems();
    }
    // The command records and section bounds of the last case.
    EXPECT_EQ(data.beforeStart, 5);
    // Records are laid end to end: the one [Init] record fills words 0 to 4, the [Before] record 5
    // to 8, and the three [Perform] records take 5, 7 and 3 words, so [After] starts at 24.
    EXPECT_EQ(data.performStart, 9);
    EXPECT_EQ(data.afterStart, 9 + 5 + 7 + 3);
    // commands[0] equals the length of the first record, its second word is the time 0, and the
    // [Before] time 1.5 is stored as 1500 at word 6.
    EXPECT_EQ(data.commands[0], 5);
    EXPECT_EQ(data.commands[1], 0);
    EXPECT_EQ(data.commands[6], 1500);
    EXPECT_EQ(data.commands[9 + 3], 1);
    // The third word of the POS02 record, at 9 + 5 + 2, holds its opcode.
    EXPECT_EQ(data.commands[9 + 5 + 2], kOpPos);
}

TEST_F(SongLoad, CommandArrayOverflowFails)
{
    std::string text = "[Load]\n[Init]\n[Before]\n[Perform]\n";
    // 6000 END records in [Perform] are more than the command array takes, so the load must fail.
    for (int i = 0; i < 6000; ++i)
        text += "1,END\n";
    song.direction = text + "[After]\n";
    EXPECT_FALSE(Load());
}

TEST_F(SongLoad, PicturesAnimationsAndCells)
{
    WriteBytes(song.dir / "song" / "bg1.png", PngFile(4, 4));
    WriteBytes(song.dir / "song" / "bg2.png", PngFile(4, 4));
    WriteBytes(song.dir / "song" / "bg3.png", PngFile(4, 4));
    // strip.png is 96 wide and three 144-pixel frames tall; sheet.png cut into 10 x 10 cells gives
    // 2 x 2, four cells.
    WriteBytes(song.dir / "song" / "strip.png", PngFile(96, 144 * 3));
    WriteBytes(song.dir / "song" / "sheet.png", PngFile(20, 20));
    // The list stops at cell 99, outside the four cells, so 2, T1 after it is never read.
    WriteFile(song.dir / "song" / "cells.txt", "sheet.png, 10, 10, on // four cells\n0, S500\n3, T60\n99, 1\n2, T1\n");
    WriteFile(song.dir / "song" / "cells2.txt", "sheet.png, 10, 10, off\n1, T1\n");
    // bg[1-3].png expands to bg1.png through bg3.png. CHAR09 names no character and CHAR00,40 no
    // animation, so both do nothing.
    song.direction = "[Load]\nTEMPO,120\nBGPIC,3,bg1.png\nBGANIM,1,bg[1-3].png,5,,0\nCHAR00,2,strip.png,turn,4\n"
                     "CERR01,strip.png,OFF\nECHAR02,5,cells.txt\nECERR03,cells2.txt\nCHAR09,1,strip.png\nCHAR00,40,strip.png\n"
                     "[Init]\n[Before]\n[Perform]\n[After]\n";
    ASSERT_TRUE(Load()) << Problems();
    EXPECT_TRUE(data.pictures[3].Present());
    EXPECT_EQ(data.pictures[3].kind, 2);
    EXPECT_EQ(data.bgAnimations[1].count, 3);
    EXPECT_EQ(data.bgAnimations[1].durations[0], 5);
    EXPECT_EQ(data.bgAnimations[1].durations[1], 10);
    EXPECT_EQ(data.bgAnimations[1].durations[2], 1);
    // CHARnn,a lands in cells[nn][a]: CHAR00,2 fills cells[0][2] with three frames in one column,
    // and turn gives mode 1.
    const TCellAnimation& strip = data.cells[0][2];
    EXPECT_EQ(strip.frameCount, 3);
    EXPECT_EQ(strip.mode, 1);
    EXPECT_EQ(strip.columns, 1);
    EXPECT_EQ(strip.durations[0], 4);
    EXPECT_EQ(strip.durations[1], 8);
    // CERRnn takes no animation index and fills slot kCharacterSets of character nn; OFF gives
    // mode 0.
    EXPECT_EQ(data.cells[1][kCharacterSets].mode, 0);
    // ECHAR02,5 reads cells.txt into cells[2][5]; on gives mode 2.
    const TCellAnimation& cells = data.cells[2][5];
    EXPECT_EQ(cells.columns, 2);
    EXPECT_EQ(cells.rows, 2);
    EXPECT_EQ(cells.mode, 2);
    ASSERT_EQ(cells.frameCount, 2);  // cell 99 of four ends the list
    EXPECT_EQ(cells.durations[0], 15);  // S500
    EXPECT_EQ(cells.durations[1], 15);  // T60 at tempo 120
    EXPECT_EQ(data.cells[3][kCharacterSets].durations[0], 1);  // T1
}

TEST_F(SongLoad, BadResourcesFailTheLoad)
{
    WriteBytes(song.dir / "song" / "sheet.png", PngFile(5, 5));
    // Each case breaks one thing: a missing file, a picture kind not accepted, a path leaving the
    // song folder, a slot that is not a number, a missing strip picture and a missing cell list.
    const char* const cases[] = {
        "BGPIC,0,missing.png", "BGPIC,0,song.gif", "BGPIC,0,../../etc/passwd.png", "BGPIC,0,/etc/hosts.png",
        "BGPIC,x,sheet.png",   "CHAR00,0,missing.png,off", "ECHAR00,0,nothing.txt",
    };
    for (const char* line : cases) {
        song.direction = std::string("[Load]\n") + line + "\n[Init]\n[Before]\n[Perform]\n[After]\n";
        EXPECT_FALSE(Load()) << line;
        ASSERT_FALSE(log.Problems().empty());
        EXPECT_EQ(log.Problems().back().line, 2) << line;
    }
    // A zero cell width fails, and so do 10 x 10 cells on the 5 x 5 sheet.
    WriteFile(song.dir / "song" / "zero.txt", "sheet.png, 0, 10, on\n0, 1\n");
    WriteFile(song.dir / "song" / "big.txt", "sheet.png, 10, 10, on\n0, 1\n");
    song.direction = "[Load]\nECHAR00,0,zero.txt\n[Init]\n[Before]\n[Perform]\n[After]\n";
    EXPECT_FALSE(Load());
    song.direction = "[Load]\nECHAR00,0,big.txt\n[Init]\n[Before]\n[Perform]\n[After]\n";
    EXPECT_FALSE(Load());
    // Out-of-range indices leave the line without effect.
    WriteBytes(song.dir / "song" / "ok.png", PngFile(4, 4));
    song.direction = "[Load]\nBGPIC,32,ok.png\nBGANIM,8,ok.png\nWAVE,9,x.wav\nCHAR04,0,ok.png\n[Init]\n[Before]\n[Perform]\n[After]\n";
    EXPECT_TRUE(Load()) << Problems();
}

TEST_F(SongLoad, BackingTrackAndKeySounds)
{
    song.Write();
    // With song.wav replaced by song.adp the load fails.
    std::filesystem::remove(song.dir / "song.wav");
    WriteFile(song.dir / "song.adp", "adp");
    TSongData d;
    TSongLog l;
    EXPECT_FALSE(CheckSong(LuStrW::FromUtf8(song.dir.string()), "QL01", {}, sound, d, l));
    // ReleaseSong is called after the failed load as well, handing back whatever buffers were made
    // before the failure.
    ReleaseSong(d, sound);
    std::filesystem::remove(song.dir / "song.adp");
    song.keySounds = {"A.WAV", "BAD.WAV"};
    song.Write();
    // BAD.WAV holds bytes that are not a WAVE, so decoding it at load time fails the song.
    WriteFile(song.dir / "key" / "BAD.WAV", "not a wave");
    TSongData d2;
    TSongLog l2;
    EXPECT_FALSE(CheckSong(LuStrW::FromUtf8(song.dir.string()), "QL01", {}, sound, d2, l2));
    ReleaseSong(d2, sound);
    // With memory saving the sounds are decoded on demand, so a bad one loads.
    TSongLoadOptions saving;
    saving.memorySaving = true;
    TSongData d3;
    TSongLog l3;
    EXPECT_TRUE(CheckSong(LuStrW::FromUtf8(song.dir.string()), "QL01", saving, sound, d3, l3));
    ReleaseSong(d3, sound);
}

TEST_F(SongLoad, ValidityTest)
{
    song.Write();
    const LuStrW folder = LuStrW::FromUtf8(song.dir.string());
    TSongIdInfo info;
    // The id matches without regard to case, and info receives the version and attributes read
    // from the id file.
    EXPECT_TRUE(IsSongFolderValid(folder, "ql01", false, &info, nullptr));
    EXPECT_EQ(info.version, 300);
    EXPECT_EQ(info.attributes.Str(), "FREEPLAY=ON");
    EXPECT_FALSE(IsSongFolderValid(folder, "QL02", false, nullptr, nullptr));
    // An id containing .. is refused, both through the folder check and through IsSongValid.
    EXPECT_FALSE(IsSongFolderValid(folder, "../a", false, nullptr, nullptr));
    EXPECT_FALSE(IsSongValid("..\\a", true));
    // Version 2.00 is refused even with all eight lines present.
    song.id = "VER2.00\nQL01\n\n-\n-\n-\n-\n-\n";
    song.Write();
    EXPECT_FALSE(IsSongFolderValid(folder, "QL01", false, nullptr, nullptr));
    // A version 3.00 file cut off after the id is refused, and the reason lands in the log.
    song.id = "VER3.00\nQL01\n";
    song.Write();
    TSongLog l;
    EXPECT_FALSE(IsSongFolderValid(folder, "QL01", false, nullptr, &l));
    EXPECT_FALSE(l.Ok());
    // Only an event set: valid for the unit, not for the menus.
    song.id = "VER3.00\nQL01\n\n-\n-\n-\n-\n-\n";
    song.Write();
    // With the song folder renamed to event, only the check whose fourth argument is true accepts
    // it.
    std::filesystem::rename(song.dir / "song", song.dir / "event");
    EXPECT_FALSE(IsSongFolderValid(folder, "QL01", false, nullptr, nullptr));
    EXPECT_TRUE(IsSongFolderValid(folder, "QL01", true, nullptr, nullptr));
}

TEST_F(SongLoad, NotesOutOfOrderAreSortedAndTheirLinesNamed)
{
    song.chart = {"88200, 1.0, A.WAV, a", "300000, 0, B.WAV, s", "# a comment", "176400, 0, A.WAV, d",
                  "132300, 0, @CN, , la", "176400, 0, B.WAV, f"};
    ASSERT_TRUE(Load()) << Problems();
    std::vector<std::pair<int32_t, int32_t>> order;  // time and line of each record
    for (int32_t i = 0; i < data.noteCount; ++i)
        order.emplace_back(data.notes[static_cast<size_t>(i)].time, data.notes[static_cast<size_t>(i)].line);
    // Entries of one time keep their file order.
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{88200, 1}, {132300, 5}, {176400, 4}, {176400, 6}, {300000, 2}}));
    EXPECT_EQ(data.notes[2].key, 2);
    EXPECT_EQ(std::u16string(data.Lyric(data.notes[1].lyric)), u"la");
    const std::vector<std::string> warnings = WarningsAbout("song/Song.txt");
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], "4: the time 176400 comes before the time 300000 of line 2; the entries are played in time order");
    EXPECT_EQ(warnings[1].substr(0, 3), "5: ");
    EXPECT_EQ(warnings[2].substr(0, 3), "6: ");

    // A chart written backwards: the first lines are named, the rest counted.
    song.chart.clear();
    // Thirty descending times give 29 out-of-order lines: the first ten are named and the other 19
    // are summed up in one line-0 warning, 11 in all.
    for (int i = 30; i > 0; --i)
        song.chart.push_back(std::to_string(i * 1000) + ", 0, A.WAV, a");
    ASSERT_TRUE(Load()) << Problems();
    EXPECT_EQ(data.notes[0].time, 1000);
    EXPECT_EQ(data.notes[29].time, 30000);
    const std::vector<std::string> backwards = WarningsAbout("song/Song.txt");
    ASSERT_EQ(backwards.size(), 11u);
    EXPECT_EQ(backwards.back(), "0: 19 more entries come before the time of a line above them");
}

TEST_F(SongLoad, ChartsWithoutNotesAreNamed)
{
    // An empty chart and one holding only a comment get the same warning; entries with only a
    // lyric or an unknown key get another, and every case still loads.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "0: has no entries: the song has nothing to strike"},
        {{"# only a comment"}, "0: has no entries: the song has nothing to strike"},
        {{"1, 0, @CN, , la", "2, 0, A.WAV, 1"},
         "0: has no note to strike (no entry names both a key sound in key and a key)"},
    };
    for (const auto& [chart, warning] : cases) {
        song.chart = chart;
        ASSERT_TRUE(Load()) << Problems();
        const std::vector<std::string> warnings = WarningsAbout("song/Song.txt");
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), warning), warnings.end()) << warning;
    }
    song.chart = {"1, 0, A.WAV, a"};
    ASSERT_TRUE(Load());
    EXPECT_TRUE(WarningsAbout("song/Song.txt").empty());
}

TEST_F(SongLoad, LoadLinesThatDoNothingAreNamed)
{
    WriteBytes(song.dir / "song" / "ok.png", PngFile(4, 4));
    WriteBytes(song.dir / "song" / "strip.png", PngFile(96, 144));
    WriteFile(song.dir / "song" / "cells.txt", "strip.png, 96, 144, on\n0, 1\n");
    const std::pair<const char*, const char*> cases[] = {
        {"TEMPO,-5", "TEMPO -5 is not above 0; the tempo stays 120"},
        {"TEMPO,0", "TEMPO 0 is not above 0; the tempo stays 120"},
        {"BGPIC,32,ok.png", "the picture slot 32 is outside 0-31; the line does nothing"},
        {"BGPIC,-1,ok.png", "the picture slot -1 is outside 0-31; the line does nothing"},
        {"BGANIM,8,ok.png", "the animation slot 8 is outside 0-7; the line does nothing"},
        {"CHAR04,0,strip.png", "\"CHAR04\" names no character 00-03; the line does nothing"},
        {"CHARAB,0,strip.png", "\"CHARAB\" names no character 00-03; the line does nothing"},
        {"CHAR00,32,strip.png", "the cell animation 32 is outside 0-31; the line does nothing"},
        {"CERR07,strip.png", "\"CERR07\" names no character 00-03; the line does nothing"},
        {"ECHAR00,-1,cells.txt", "the cell animation -1 is outside 0-31; the line does nothing"},
        {"ECERR10,cells.txt", "\"ECERR10\" names no character 00-03; the line does nothing"},
        {"WAVE,8,cheer.wav", "the sound slot 8 is outside 0-7; the line does nothing"},
        {"CHAR0,0,strip.png", "unknown keyword \"CHAR0\" in [Load] (TEMPO, BGPIC, BGANIM, CHARnn, CERRnn, ECHARnn, "
                              "ECERRnn or WAVE); the line does nothing"},
    };
    for (const auto& [line, warning] : cases) {
        song.direction = std::string("[Load]\n") + line + "\n[Init]\n[Before]\n[Perform]\n[After]\n";
        ASSERT_TRUE(Load()) << line << "\n" << Problems();
        EXPECT_EQ(WarningsAbout("song/Anime_cn.txt"), std::vector<std::string>{"2: " + std::string(warning)}) << line;
    }
    // The same keywords in range say nothing.
    song.direction = "[Load]\nTEMPO,90\nBGPIC,31,ok.png\nBGANIM,7,ok.png\nCHAR03,31,strip.png\nCERR00,strip.png\n"
                     "ECHAR00,0,cells.txt\nECERR03,cells.txt\n[Init]\n[Before]\n[Perform]\n[After]\n";
    // Every keyword at the edge of its range loads with no warning, and TEMPO,90 is kept.
    ASSERT_TRUE(Load()) << Problems();
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_EQ(data.tempo, 90);
}

TEST_F(SongLoad, StagePicturesAreDecodedAndNoLargerThanTheStage)
{
    const std::vector<uint8_t> good = PngFile(64, 32);
    std::string damaged(good.begin(), good.end());
    damaged[8 + 25 + 8 + 2] ^= 0x5A;  // inside the picture data, after the signature and the header
    // A BMP whose header claims 16384 x 16384 over 8 x 8 pixels of data.
    std::string hugeBmp = BmpFile(8, 8);
    // BMP stores width and height as little-endian 32-bit values at offsets 18 and 22; writing
    // 0x4000 there claims 16384 without adding pixel data.
    hugeBmp[18] = hugeBmp[22] = 0;
    hugeBmp[19] = hugeBmp[23] = 0x40;
    // A JPEG whose frame header, behind an application segment, claims 16384 x 16384.
    const std::string hugeJpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20) +
                                 std::string("\xFF\xC0\x00\x11\x08\x40\x00\x40\x00\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;  // nullptr: the picture loads
    };
    // The size limit is checked from the header before decoding, so the 16384 x 16384 cases are
    // reported by size rather than by a failed decode; an empty file and plain text already fail
    // the header check. 1280 x 450 loads, while one pixel more in either direction fails.
    const Case cases[] = {
        {"stage.png", [] { const auto p = PngFile(1280, 450); return std::string(p.begin(), p.end()); }(), nullptr},
        {"stage.bmp", BmpFile(16, 16), nullptr},
        {"stage.png", "", "the picture \"stage.png\" cannot be decoded (its header is not that of a picture of its kind)"},
        {"stage.png", std::string(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
         "the picture \"stage.png\" cannot be decoded"},
        {"stage.png", damaged, "the picture \"stage.png\" cannot be decoded"},
        {"stage.png", [] { const auto p = PngFile(1281, 4); return std::string(p.begin(), p.end()); }(),
         "the picture \"stage.png\" is 1281 x 4; the stage shows at most 1280 x 450"},
        {"stage.png", [] { const auto p = PngFile(4, 451); return std::string(p.begin(), p.end()); }(),
         "the picture \"stage.png\" is 4 x 451; the stage shows at most 1280 x 450"},
        {"stage.png", PngHeaderOnly(16384, 16384), "the picture \"stage.png\" is 16384 x 16384; the stage shows at most 1280 x 450"},
        {"stage.bmp", hugeBmp, "the picture \"stage.bmp\" is 16384 x 16384; the stage shows at most 1280 x 450"},
        {"stage.jpg", hugeJpeg, "the picture \"stage.jpg\" is 16384 x 16384; the stage shows at most 1280 x 450"},
        {"stage.jpg", "not a picture at all",
         "the picture \"stage.jpg\" cannot be decoded (its header is not that of a picture of its kind)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.problem ? c.problem : " loads"));
        WriteFile(song.dir / "song" / c.name, c.bytes);
        // The picture is named on two lines so the test sees one problem per naming line.
        song.direction = std::string("[Load]\nBGPIC,0,") + c.name + "\nBGANIM,1," + c.name +
                         "\n[Init]\n[Before]\n[Perform]\n[After]\n";
        EXPECT_EQ(Load(), c.problem == nullptr) << Problems();
        if (c.problem) {
            // Both lines that name it, each with its line.
            EXPECT_EQ(Problems(), "song/Anime_cn.txt:2: " + std::string(c.problem) + "\nsong/Anime_cn.txt:3: " +
                                      std::string(c.problem) + "\n");
        } else {
            EXPECT_TRUE(data.pictures[0].Present());
            EXPECT_EQ(data.bgAnimations[1].count, 1);
        }
        // Removed so the next case starts without it, since Load rewrites the folder without
        // deleting files.
        std::filesystem::remove(song.dir / "song" / c.name);
    }
}

TEST_F(SongLoad, TitlePlatesThatCannotBeShownAreLeftOutWithAWarning)
{
    // A title plate that cannot be shown leaves titlePlate null with a line-0 warning, but the
    // load still succeeds.
    const std::pair<std::string, const char*> cases[] = {
        {"", "0: is not a PNG picture; the song is shown without its title plate"},
        {PngHeaderOnly(16384, 16384), "0: is 16384 x 16384, larger than the stage (1280 x 450); the song is shown without "
                                      "its title plate"},
        {PngHeaderOnly(100, 50), "0: cannot be decoded; the song is shown without its title plate"},
    };
    for (const auto& [bytes, warning] : cases) {
        // Write restores the folder, then the curtain is replaced, and Check loads it exactly as
        // written.
        song.Write();
        WriteFile(song.dir / "song" / "curtain_cn.png", bytes);
        ASSERT_TRUE(Check()) << Problems();
        EXPECT_EQ(WarningsAbout("song/curtain_cn.png"), std::vector<std::string>{warning});
        EXPECT_EQ(data.titlePlate, nullptr);
    }
    WriteBytes(song.dir / "song" / "curtain_cn.png", PngFile(562, 220));
    ASSERT_TRUE(Check()) << Problems();
    EXPECT_TRUE(log.Warnings().empty());
    ASSERT_NE(data.titlePlate, nullptr);
    EXPECT_EQ(data.titlePlate->Width(), 562);
}

TEST_F(SongLoad, BackingTracksThatCannotPlayAreRefused)
{
    // The first case breaks both the channel count and the rate, yet only the channels are
    // reported, so the checks stop at the first failure.
    const std::pair<std::string, const char*> cases[] = {
        {WaveFileWith(255, 4294967295u, 64, 0, 4080), "song.wav:0: has 255 channels; a backing track is mono or stereo"},
        {WaveFileWith(2, 44100, 64, 16, 16 * 441), "song.wav:0: has 64-bit samples; a backing track has 8 or 16"},
        {WaveFileWith(2, 4294967295u, 16, 4, 4 * 441),
         "song.wav:0: plays at 4,294,967,295 Hz; a backing track plays at 1,000 to 192,000 Hz"},
        {WaveFile(1), "song.wav:0: lasts 0 ms"},
    };
    for (const auto& [bytes, problem] : cases) {
        song.Write();
        WriteFile(song.dir / "song.wav", bytes);
        EXPECT_FALSE(Check());
        EXPECT_EQ(Problems(), std::string(problem) + "\n");
    }
    // Another format plays, but not at the speed charts are timed for.
    song.Write();
    // A valid but different format loads with a warning instead of a problem.
    WriteFile(song.dir / "song.wav", WaveFile(441000, 22050, 1));
    EXPECT_TRUE(Check()) << Problems();
    EXPECT_EQ(WarningsAbout("song.wav"),
              std::vector<std::string>{"0: is 22,050 Hz, 16-bit, mono; charts are timed for 44,100 Hz 16-bit stereo, "
                                       "so wave timing runs at another speed"});
}

TEST_F(SongLoad, NotesAfterTheEndOfTheTrackAreNamed)
{
    // A 4-second noise as Ogg (noise, so that it fills many pages); notes at 1, 3 and 3.4 seconds.
    std::vector<int16_t> samples(44100 * 4 * 2);
    // A linear congruential generator gives the same noise on every run; the top 16 bits, shifted
    // down by 32768, make a signed sample.
    uint32_t seed = 1;
    for (int16_t& sample : samples) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(static_cast<int32_t>(seed >> 16) - 32768);
    }
    const std::vector<uint8_t> ogg = EncodeTestOgg(samples, 2, 44100);
    ASSERT_FALSE(ogg.empty());
    // Times run at 88200 per second, matching the seconds fields: 264600 is 3.0 and 299880 is 3.4.
    // The lyric at 1.5 s is not a note to strike.
    song.chart = {"88200, 1.0, A.WAV, a", "132300, 1.5, @CN, , la", "264600, 3.0, B.WAV, s", "299880, 3.4, A.WAV, d"};
    song.Write();
    std::filesystem::remove(song.dir / "song.wav");
    WriteBytes(song.dir / "song.ogg", ogg);
    ASSERT_TRUE(Check()) << Problems();
    EXPECT_TRUE(WarningsAbout("song/Song.txt").empty());
    // Cut in half, it still plays, but ends before the last two notes.
    WriteBytes(song.dir / "song.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(ogg.size() / 2)));
    ASSERT_TRUE(Check()) << Problems();
    // Half of the Ogg still plays but ends before 3 s; only the first late note is named, with a
    // count of the notes lost.
    const std::vector<std::string> cut = WarningsAbout("song/Song.txt");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].rfind("3: the note at 3000 ms lies after the end of song.ogg (", 0), 0u) << cut[0];
    EXPECT_NE(cut[0].find(" ms); 2 notes are never played"), std::string::npos) << cut[0];
    // The same with a WAVE of 2 seconds, and of 3.2 seconds.
    std::filesystem::remove(song.dir / "song.ogg");
    // With a 2 s WAVE both late notes, at 3.0 and 3.4 s, are lost; at 3.2 s only the one at 3.4 s
    // is, and the message becomes singular.
    song.trackMs = 2000;
    ASSERT_TRUE(Load()) << Problems();
    EXPECT_EQ(WarningsAbout("song/Song.txt"),
              std::vector<std::string>{"3: the note at 3000 ms lies after the end of song.wav (2000 ms); 2 notes are never played"});
    song.trackMs = 3200;
    ASSERT_TRUE(Load()) << Problems();
    EXPECT_EQ(WarningsAbout("song/Song.txt"),
              std::vector<std::string>{"4: the note at 3400 ms lies after the end of song.wav (3200 ms); it is never played"});
}

TEST_F(SongLoad, ExtraSoundsAreDecodedOncePerName)
{
    WriteFile(song.dir / "song" / "cheer.wav", WaveFile(441));
    WriteFile(song.dir / "song" / "boo.wav", WaveFile(441));
    std::string text = "[Load]\n";
    // Slot 0 is set a thousand times, alternating cheer.wav and BOO.WAV, so it ends holding boo.
    for (int i = 0; i < 500; ++i)
        text += "WAVE,0,cheer.wav\nWAVE,0,BOO.WAV\n";
    text += "WAVE,1,boo.wav\nWAVE,2,missing.wav\nWAVE,2,missing.wav\n[Init]\n[Before]\n[Perform]\n[After]\n";
    song.direction = text;
    ASSERT_TRUE(Load()) << Problems();
    // keySounds counts the buffers made for the chart's two key sounds.
    const int32_t keySounds = 2;
    // cheer once; boo once for each of the two slots it is left in, which may sound together.
    EXPECT_EQ(sound.made, keySounds + 3);
    EXPECT_GE(data.extraSounds[0], 0);
    EXPECT_GE(data.extraSounds[1], 0);
    EXPECT_NE(data.extraSounds[0], data.extraSounds[1]);
    EXPECT_EQ(data.extraSounds[2], -1);
    EXPECT_EQ(sound.LiveBuffers(), keySounds + 2);  // cheer's buffer was let go
    EXPECT_EQ(WarningsAbout("song/Anime_cn.txt"),
              std::vector<std::string>{"1003: the sound \"missing.wav\" is missing and stays silent"});
    ReleaseSong(data, sound);
    EXPECT_EQ(sound.LiveBuffers(), 0);
}

TEST_F(SongLoad, CellPictureBudgetCountsWhatIsKept)
{
    for (const char* name : {"a.png", "b.png", "c.png"})
        WriteBytes(song.dir / "song" / name, PngFile(96, 432));
    WriteFile(song.dir / "song" / "cells.txt", "a.png, 96, 144, on\n0, 1\n");
    TSongLoadOptions options;
    // Each 96 x 432 picture counts as 96 * 432 * 5 bytes, so this budget lets two pictures through
    // but not three.
    options.cellPictureBudget = int64_t{96} * 432 * 5 * 5 / 2;  // two and a half pictures
    auto direction = [](const std::string& load) { return "[Load]\n" + load + "[Init]\n[Before]\n[Perform]\n[After]\n"; };

    // Lines that replace an animation let its picture go: two pictures are kept here.
    song.direction = direction("CHAR00,0,a.png\nCHAR00,0,b.png\nCHAR00,0,c.png\nCERR01,a.png\nCERR01,b.png\n");
    // CHAR00,0 is replaced twice, keeping only c.png, and CERR01 keeps b.png, so a.png is no
    // longer held; the three frames come from 432 / 144.
    ASSERT_TRUE(Load(options)) << Problems();
    EXPECT_EQ(data.cells[0][0].frameCount, 3);

    // One picture named by many animations is decoded once and counted once.
    song.direction = direction("CHAR00,0,a.png\nCHAR00,1,A.PNG\nCHAR01,0,a.png\nECHAR02,0,cells.txt\nCHAR03,5,b.png\n");
    // A.PNG and the list in cells.txt both name a.png, so characters 0, 1 and 2 share one decoded
    // picture; b.png is the second.
    ASSERT_TRUE(Load(options)) << Problems();
    EXPECT_EQ(data.cells[0][0].picture, data.cells[0][1].picture);
    EXPECT_EQ(data.cells[0][0].picture, data.cells[2][0].picture);
    EXPECT_NE(data.cells[0][0].picture, data.cells[3][5].picture);

    // Three kept pictures are over the budget.
    song.direction = direction("CHAR00,0,a.png\nCHAR00,1,b.png\nCHAR00,2,c.png\n");
    EXPECT_FALSE(Load(options));
    EXPECT_EQ(Problems(), "song/Anime_cn.txt:4: the cell pictures of this song are too large together (more than " +
                              std::to_string(options.cellPictureBudget) + " bytes decoded)\n");

    // Counted from the header: a picture claiming 16384 x 16384 is refused without being decoded.
    WriteFile(song.dir / "song" / "huge.png", PngHeaderOnly(16384, 16384));
    song.direction = direction("CHAR00,0,huge.png\n");
    // Load without options uses the default budget, which the message gives as 512 MiB.
    EXPECT_FALSE(Load());
    EXPECT_EQ(Problems(), "song/Anime_cn.txt:2: the cell pictures of this song are too large together (more than "
                          "512 MiB decoded)\n");
}
