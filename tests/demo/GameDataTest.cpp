// The generated demo game, read through the engine's own file system and decoders: it is mounted
// the way the window mounts its resources at start-up, and what start-up and the transitions open
// must load with the sizes the engine draws them at.
#include "engine/base/LuFileSystem.h"
#include "engine/base/LuMemoryStream.h"
#include "engine/base/LuStr.h"
#include "engine/image/LuImageLoad.h"
#include "engine/pack/LuPack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Resources are looked up under the build tree's game folder, which the demo-data target fills;
// SetUp stops every test when that folder is absent.
const fs::path kGameDir = fs::path(LUCENT_BINARY_DIR) / "game";

// Builds the engine's wide-string path for a resource inside the game folder, converting from
// UTF-8 so that names with non-ASCII characters come through intact.
LuStrW Path(const std::string& name)
{
    return LuStrW::FromUtf8((kGameDir / name).string());
}

// Mounts the first of (two archives, two folders) that works, as the window does.
void MountPair(LuFileSystem& files, const std::string& first, const std::string& second)
{
    // The archives are preferred: the folder pair is mounted only when MountPacks reports failure,
    // so a build that produced both forms is tested through its archives.
    if (!files.MountPacks(Path(first + ".pak"), Path(second + ".pak")))
        files.MountFolders(Path(first + "_Pak"), Path(second + "_Pak"));
}

class DemoGameData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp skips the test body, so a missing data folder gives one clear message
        // instead of a failed load in every test.
        ASSERT_TRUE(fs::is_directory(kGameDir)) << kGameDir << " is missing: build the demo-data target first";
        LuPackRegister();
        // Game resources come from the Game and Game_Cn pair. Scripts are mounted into a separate
        // file system, so StoryScriptsAreMounted shows they are found through their own mount.
        MountPair(gameFiles_, "Game", "Game_Cn");
        if (!scriptFiles_.MountPack(Path("Script_Cn.pak")))
            scriptFiles_.MountFolder(Path("Script_Cn_Pak"));
    }

    // Decodes a picture with the engine's loader for its kind.
    LuDecodedPicture Decode(const char* name, bool mask = false) { return Decode(gameFiles_, name, mask); }

    // Chooses the decoder the way the engine does. A mask decodes its grey channel; any other
    // picture is decoded as PNG or BMP by its name's kind, asking for 4 channels. On a missing
    // file or a failed decode it records a failure and still returns the picture, so the callers'
    // size checks fail instead of crashing.
    static LuDecodedPicture Decode(LuFileSystem& files, const char* name, bool mask = false)
    {
        LuDecodedPicture picture;
        std::unique_ptr<LuMemoryStream> stream = files.Load(LuStrA(name));
        EXPECT_TRUE(stream) << name << " is not in the game resources";
        if (!stream)
            return picture;
        bool ok = false;
        if (mask)
            ok = LoadAlpha(*stream, picture);
        else if (LuImageKindFromName(name) == kLuImagePng)
            ok = LoadPng(*stream, 4, picture, true);
        else
            ok = LoadBmp(*stream, 4, picture);
        EXPECT_TRUE(ok) << name << " does not decode";
        // The stream goes back to the file system that loaded it, as in every test here.
        files.CloseLoaded(stream);
        return picture;
    }

    LuFileSystem gameFiles_;
    LuFileSystem scriptFiles_;
};

TEST_F(DemoGameData, StartUpOpensEverySystemSound)
{
    const char* sounds[] = {"SysSEOK", "SysSEPage", "SysSEAttention", "SysSEErr", "SysSEClick01",
                            "SysSEClick02", "SysSEClick03", "SysSEClick04", "SysSEClick05", "SysSEClick06",
                            "SysSERain01", "SysSERain02", "SysSERain03", "SysSERain04"};
    for (const char* sound : sounds) {
        const std::string name = std::string(sound) + ".ogg";
        std::unique_ptr<LuMemoryStream> stream = gameFiles_.Load(LuStrA(name.c_str()));
        ASSERT_TRUE(stream) << name;
        // Zero-initialised, so a short read fails the comparison instead of comparing unset bytes.
        char magic[4] = {};
        EXPECT_EQ(stream->Read(magic, 4), 4);
        // OggS is the Ogg page signature. The check confirms that each sound is an Ogg stream, not
        // only that a file of that name exists.
        EXPECT_EQ(std::string(magic, 4), "OggS") << name;
        gameFiles_.CloseLoaded(stream);
    }
}

TEST_F(DemoGameData, CursorAndLoadingPicturesHaveTheSizesTheWindowDraws)
{
    const LuDecodedPicture cursor = Decode("Cursor.png");
    // 256 across eight cells gives each cell 32 pixels, so the cells are 32 x 32.
    EXPECT_EQ(cursor.width, 256);
    EXPECT_EQ(cursor.height, 32);
    // Eight cells with transparent surroundings: the mask is neither empty nor solid.
    ASSERT_FALSE(cursor.mask.empty());
    EXPECT_EQ(*std::min_element(cursor.mask.begin(), cursor.mask.end()), 0);
    EXPECT_EQ(*std::max_element(cursor.mask.begin(), cursor.mask.end()), 255);

    const LuDecodedPicture wait = Decode("Wait.bmp");
    EXPECT_EQ(wait.width, 240);
    // The expected height, 44 + 10 * 28, comes to 324 rows.
    EXPECT_EQ(wait.height, 44 + 10 * 28);
}

TEST_F(DemoGameData, TransitionMasksStartOnTheOldScreenAndUseTheirWholeTime)
{
    const char* masks[] = {"FadeMask00_BlindR.bmp", "FadeMask01_BlindL.bmp", "FadeMask02_OrlanR.bmp",
                           "FadeMask03_OrlanL.bmp", "FadeMask04_Circle.bmp", "FadeMask05_CircleR.bmp",
                           "FadeMask06_Clock.bmp", "FadeMask07_Swirl.bmp", "FadeMask08_Crystal.bmp",
                           "FadeMask09_StripesB.bmp", "FadeMask10_StripesN.bmp", "FadeMask11_Star.bmp",
                           "FadeMask12_Radiation.bmp", "FadeMask13_RadiationR.bmp", "FadeMask14_Windmill.bmp",
                           "FadeMask15_Naruto.bmp", "FadeMask16_Noise.bmp", "FadeMask17_GhostD.bmp",
                           "FadeMask18_GhostU.bmp"};
    for (const char* name : masks) {
        const LuDecodedPicture mask = Decode(name, true);
        // Each mask must cover the full 1280 x 720 screen.
        ASSERT_EQ(mask.width, 1280) << name;
        ASSERT_EQ(mask.height, 720) << name;
        // LoadAlpha leaves the grey values in pixels, so that is the buffer scanned.
        const auto [low, high] = std::minmax_element(mask.pixels.begin(), mask.pixels.end());
        // A wipe shows the new screen where value + level passes 240: at level 0 nothing has
        // changed yet, and the darkest pixels change near the end, so the wipe fills its time.
        EXPECT_LT(*high, 241) << name;
        // With the 240 threshold, a pixel of 16 changes only once the level reaches 225, so the
        // wipe is still running near its end.
        EXPECT_LE(*low, 16) << name;
    }
}

TEST_F(DemoGameData, StoryScriptsAreMounted)
{
    // Scene.tbl and the first four compiled scripts are enough to show that the script mount
    // resolves names.
    for (const char* name : {"Scene.tbl", "scr0001.vbc", "scr0002.vbc", "scr0003.vbc", "scr0004.vbc"}) {
        std::unique_ptr<LuMemoryStream> stream = scriptFiles_.Load(LuStrA(name));
        EXPECT_TRUE(stream) << name;
        if (stream)
            scriptFiles_.CloseLoaded(stream);
    }
}

TEST_F(DemoGameData, MenuPicturesDecodeAtTheSizesTheScreensCut)
{
    struct Expected {
        const char* name;
        int width, height;
    };
    // Glyph strips are cut into 45 cells, digit strips into 10, buttons into their runs.
    const Expected pictures[] = {
        {"RankAlphabet.png", 37, 45 * 46}, {"NameAlphabet.png", 43, 45 * 70}, {"NameNum.png", 34, 10 * 58},
        {"RankNum.png", 14, 10 * 26}, {"SoundTimeNum.png", 14, 10 * 20}, {"AlbumNum.png", 24, 10 * 30},
        {"SaveSaveScreen.png", 1280, 720}, {"SaveLoadScreen.png", 1280, 720}, {"AlbumBG2.png", 1280, 720},
        {"SoundSongName.png", 944, 501}, {"SSelBtnPlay.png", 170, 6 * 56}, {"AlbumP1.png", 120, 10 * 36},
        {"AlbumEv01.png", 208, 120}, {"NameBack.png", 1280, 720}, {"SSelFrame.png", 543, 229},
    };
    // Each strip's height is its cell count times its cell height, so a wrong cell size shows up
    // as a height mismatch.
    for (const Expected& expected : pictures) {
        const LuDecodedPicture picture = Decode(expected.name);
        EXPECT_EQ(picture.width, expected.width) << expected.name;
        EXPECT_EQ(picture.height, expected.height) << expected.name;
    }
}

TEST_F(DemoGameData, EveryChartSetMountsWithItsDirectionFileAndPictures)
{
    const std::pair<const char*, const char*> sets[] = {
        {"QL01", "song"}, {"QL02", "song"}, {"QL02", "event"}, {"QL03", "song"}};
    // Each set lives in its own archive or folder under Song/<tag>/<set>. It is mounted on its
    // own, so names such as SONG.ID resolve only within that set.
    for (const auto& [tag, set] : sets) {
        const std::string folder = std::string("Song/") + tag + "/" + set;
        LuFileSystem files;
        // The archive is tried first and the folder second; if both fail the test stops, since
        // nothing below could load.
        if (!files.MountPack(Path(folder + ".pak"))) {
            ASSERT_TRUE(files.MountFolder(Path(folder))) << folder;
        }
        for (const char* name : {"SONG.ID", "song.txt", "ANIME_CN.TXT", "cheer.ogg"}) {
            std::unique_ptr<LuMemoryStream> stream = files.Load(LuStrA(name));
            EXPECT_TRUE(stream) << folder << "/" << name;
            if (stream)
                files.CloseLoaded(stream);
        }
        // The stage is 1280 x 450; character strips hold cells of 96 x 144.
        const LuDecodedPicture stage = Decode(files, "stage1.png");
        EXPECT_EQ(stage.width, 1280) << folder;
        EXPECT_EQ(stage.height, 450) << folder;
        // The height must be a whole multiple of 144, so four cells give 576.
        const LuDecodedPicture strip = Decode(files, "yuan.png");
        EXPECT_EQ(strip.width, 96) << folder;
        EXPECT_EQ(strip.height % 144, 0) << folder;
        EXPECT_FALSE(strip.mask.empty()) << folder << ": the players are drawn through their alpha";
    }
}

} // namespace
