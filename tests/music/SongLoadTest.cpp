#include "MusicFixture.h"

#include "engine/base/LuStr.h"
#include "music/SongFolder.h"
#include "music/TMusicSimIO.h"
#include "music/TSongLoad.h"

#include <gtest/gtest.h>

using namespace musictest;

namespace {

class SongLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        song.dir = TestFolder() / "QL01";
        song.chart = {"88200, 1.0, A.WAV, a", "176400, 2.0, B.WAV, s"};
    }

    bool Load(TSongLoadOptions options = {})
    {
        song.Write();
        data = TSongData{};
        log = TSongLog{};
        ok = CheckSong(LuStrW::FromUtf8(song.dir.string()), "QL01", options, sound, data, log);
        return ok;
    }

    std::string Problems() const
    {
        std::string text;
        for (const TSongProblem& p : log.Problems())
            text += p.file + ":" + std::to_string(p.line) + ": " + p.message + "\n";
        return text;
    }

    SongFolder song;
    TSimMusicClock clock;
    TSimMusicSound sound{clock};
    TSongData data;
    TSongLog log;
    bool ok = false;
};

} // namespace

TEST_F(SongLoad, AValidSongLoadsItsNotesKeysAndTrack)
{
    ASSERT_TRUE(Load()) << Problems();
    EXPECT_EQ(data.noteCount, 2);
    EXPECT_EQ(data.notes[0].time, 88200);
    EXPECT_EQ(data.notes[0].secondTime, 1000);
    EXPECT_EQ(data.notes[0].key, 0);
    EXPECT_EQ(data.notes[1].key, 1);
    EXPECT_EQ(data.notes[2].time, -1);
    EXPECT_EQ(data.keyNames.size(), 2u);
    EXPECT_EQ(sound.TrackLengthMs(), 10000u);
    EXPECT_EQ(sound.LiveBuffers(), 2);
    ReleaseSong(data, sound);
    EXPECT_EQ(sound.LiveBuffers(), 0);
}

TEST_F(SongLoad, ChartEntriesAndLyrics)
{
    song.chart = {"# a comment", "", "0, 0, a.wav, A", "5, 0.5, @CN, , first, line,", "6, 0, @, , ", "7, 0, @JP, , dropped",
                  "8, 0, NONE.WAV, a", "9, 0, A.WAV, 1", "10, 0, A.WAV, G"};
    ASSERT_TRUE(Load()) << Problems();
    ASSERT_EQ(data.noteCount, 7);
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
    hard.rankMode = 1;
    ASSERT_TRUE(Load(hard));
    EXPECT_EQ(data.notes[0].key, 10);
    EXPECT_EQ(data.notes[1].key, 8);
    TSongLoadOptions easy;
    easy.rankMode = 2;
    ASSERT_TRUE(Load(easy));
    EXPECT_EQ(data.notes[0].key, 0);
    EXPECT_TRUE(data.notes[0].autoPlayed && data.notes[0].hiddenStyle);
    EXPECT_FALSE(data.notes[2].autoPlayed);
    EXPECT_TRUE(data.notes[3].autoPlayed);
    TSongLoadOptions autoMode;
    autoMode.autoMode = true;
    ASSERT_TRUE(Load(autoMode));
    EXPECT_TRUE(data.notes[2].autoPlayed);
    EXPECT_FALSE(data.notes[2].hiddenStyle);
}

TEST_F(SongLoad, ChartLimits)
{
    song.chart.assign(1023, "100, 0, A.WAV, a");
    EXPECT_TRUE(Load());
    EXPECT_EQ(data.noteCount, 1023);
    song.chart.push_back("100, 0, A.WAV, a");
    EXPECT_FALSE(Load());
    song.chart = {"x, 0, A.WAV, a"};
    EXPECT_FALSE(Load());
    EXPECT_EQ(log.Problems().at(0).file, "song/Song.txt");
    EXPECT_EQ(log.Problems().at(0).line, 1);
    song.chart = {"99999999999, 0, A.WAV, a"};
    EXPECT_FALSE(Load());
    song.chart.assign(2, "1, 0, @CN, , " + std::string(20000, 'x'));
    EXPECT_FALSE(Load());
}

TEST_F(SongLoad, DirectionSectionsMustComeInOrder)
{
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
    EXPECT_EQ(data.performStart, 9);
    EXPECT_EQ(data.afterStart, 9 + 5 + 7 + 3);
    EXPECT_EQ(data.commands[0], 5);
    EXPECT_EQ(data.commands[1], 0);
    EXPECT_EQ(data.commands[6], 1500);
    EXPECT_EQ(data.commands[9 + 3], 1);
    EXPECT_EQ(data.commands[9 + 5 + 2], kOpPos);
}

TEST_F(SongLoad, CommandArrayOverflowFails)
{
    std::string text = "[Load]\n[Init]\n[Before]\n[Perform]\n";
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
    WriteBytes(song.dir / "song" / "strip.png", PngFile(96, 144 * 3));
    WriteBytes(song.dir / "song" / "sheet.png", PngFile(20, 20));
    WriteFile(song.dir / "song" / "cells.txt", "sheet.png, 10, 10, on // four cells\n0, S500\n3, T60\n99, 1\n2, T1\n");
    WriteFile(song.dir / "song" / "cells2.txt", "sheet.png, 10, 10, off\n1, T1\n");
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
    const TCellAnimation& strip = data.cells[0][2];
    EXPECT_EQ(strip.frameCount, 3);
    EXPECT_EQ(strip.mode, 1);
    EXPECT_EQ(strip.columns, 1);
    EXPECT_EQ(strip.durations[0], 4);
    EXPECT_EQ(strip.durations[1], 8);
    EXPECT_EQ(data.cells[1][kCharacterSets].mode, 0);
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
    std::filesystem::remove(song.dir / "song.wav");
    WriteFile(song.dir / "song.adp", "adp");
    TSongData d;
    TSongLog l;
    EXPECT_FALSE(CheckSong(LuStrW::FromUtf8(song.dir.string()), "QL01", {}, sound, d, l));
    ReleaseSong(d, sound);
    std::filesystem::remove(song.dir / "song.adp");
    song.keySounds = {"A.WAV", "BAD.WAV"};
    song.Write();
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
    EXPECT_TRUE(IsSongFolderValid(folder, "ql01", false, &info, nullptr));
    EXPECT_EQ(info.version, 300);
    EXPECT_EQ(info.attributes.Str(), "FREEPLAY=ON");
    EXPECT_FALSE(IsSongFolderValid(folder, "QL02", false, nullptr, nullptr));
    EXPECT_FALSE(IsSongFolderValid(folder, "../a", false, nullptr, nullptr));
    EXPECT_FALSE(IsSongValid("..\\a", true));
    song.id = "VER2.00\nQL01\n\n-\n-\n-\n-\n-\n";
    song.Write();
    EXPECT_FALSE(IsSongFolderValid(folder, "QL01", false, nullptr, nullptr));
    song.id = "VER3.00\nQL01\n";
    song.Write();
    TSongLog l;
    EXPECT_FALSE(IsSongFolderValid(folder, "QL01", false, nullptr, &l));
    EXPECT_FALSE(l.Ok());
    // Only an event set: valid for the unit, not for the menus.
    song.id = "VER3.00\nQL01\n\n-\n-\n-\n-\n-\n";
    song.Write();
    std::filesystem::rename(song.dir / "song", song.dir / "event");
    EXPECT_FALSE(IsSongFolderValid(folder, "QL01", false, nullptr, nullptr));
    EXPECT_TRUE(IsSongFolderValid(folder, "QL01", true, nullptr, nullptr));
}
