// Achievements: which system flag stands for which, unlocking once, and the file that keeps
// them between runs.
#include "platform/TAchievements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Each test gets its own folder, named after the process and the test, which is removed both
// before and after the test.
class AchievementsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("lucent-ach-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Folder() const { return dir_.string(); }
    // Reads the whole achievements file as bytes; a missing file reads as empty.
    std::string FileText() const
    {
        std::ifstream in(dir_ / TAchievements::kFileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Creates the folder first, since SetUp leaves it absent.
    void WriteFile(const std::string& text) const
    {
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / TAchievements::kFileName, std::ios::binary) << text;
    }

    std::filesystem::path dir_;
};

// Indexes run from 0 and names from 01, so index 12 is ACH_TROPHY13. System flags 30 to 42 stand
// for indexes 0 to 12, and flags 29, 43 and negative ones stand for none.
TEST(Achievements, NamesAndFlags)
{
    EXPECT_STREQ(TAchievements::ApiName(0), "ACH_TROPHY01");
    EXPECT_STREQ(TAchievements::ApiName(12), "ACH_TROPHY13");
    EXPECT_STREQ(TAchievements::ApiName(13), "");
    EXPECT_STREQ(TAchievements::ApiName(-1), "");
    EXPECT_EQ(TAchievements::DisplayName(11), "Trophy12");
    EXPECT_EQ(TAchievements::IndexOf("ACH_TROPHY07"), 6);
    EXPECT_EQ(TAchievements::IndexOf("ACH_TROPHY14"), -1);
    struct Case {
        int32_t flag, index;
    };
    for (const Case c : {Case{29, -1}, Case{30, 0}, Case{41, 11}, Case{42, 12}, Case{43, -1}, Case{-5, -1}})
        EXPECT_EQ(TAchievements::IndexOfFlag(c.flag), c.index) << c.flag;
}

TEST_F(AchievementsFile, UnlockingOnceTellsTheListenerOnceAndKeepsItInTheFile)
{
    TAchievements a(Folder());
    EXPECT_FALSE(a.Load());  // no file yet: nothing unlocked
    std::vector<int32_t> told;
    a.SetListener([&told](int32_t index) { told.push_back(index); });

    // Only the first unlock of a valid index returns true and reaches the listener. Repeats and
    // indexes outside 0 to 12 change nothing.
    EXPECT_TRUE(a.Unlock(12));
    EXPECT_FALSE(a.Unlock(12));
    EXPECT_FALSE(a.Unlock(13));
    EXPECT_FALSE(a.Unlock(-1));
    EXPECT_TRUE(a.Achieved(12));
    EXPECT_FALSE(a.Achieved(0));
    EXPECT_EQ(told, std::vector<int32_t>{12});
    EXPECT_TRUE(a.LastWriteOk());
    // Only unlocked achievements are written, each under its name with the value 1.
    EXPECT_EQ(FileText(), "[Achievements]\nACH_TROPHY13=1\n");
    // The write went through a temporary file that is gone again.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_))
        ++files;
    EXPECT_EQ(files, 1);

    // A second object over the same folder sees the unlock through the file.
    TAchievements again(Folder());
    EXPECT_TRUE(again.Load());
    EXPECT_TRUE(again.Achieved(12));
    EXPECT_FALSE(again.Unlock(12));  // already unlocked in an earlier run
}

TEST_F(AchievementsFile, SyncUnlocksEverySetFlagNotYetUnlocked)
{
    TAchievements a(Folder());
    a.Unlock(0);
    // Flags 29 and 43 stand for nothing, and flag 30 is index 0, which is already unlocked. Only
    // flags 35 and 42 unlock, giving indexes 5 and 12 in ascending order, so a second Sync finds
    // nothing new.
    const std::vector<int32_t> set = {29, 30, 35, 42, 43};
    auto flagSet = [&set](int32_t flag) { return std::find(set.begin(), set.end(), flag) != set.end(); };
    EXPECT_EQ(a.Sync(flagSet), (std::vector<int32_t>{5, 12}));
    EXPECT_TRUE(a.Sync(flagSet).empty());
    TAchievements again(Folder());
    again.Load();
    for (int32_t i = 0; i < TAchievements::kCount; ++i)
        EXPECT_EQ(again.Achieved(i), i == 0 || i == 5 || i == 12) << i;
}

TEST_F(AchievementsFile, ForeignOrDamagedFilesUnlockNothingTheyDoNotSay)
{
    struct Case {
        const char* text;
        std::vector<int32_t> achieved;
    };
    // Lines may end in CR LF and have spaces around the equals sign. Only the value 1 under the
    // [Achievements] header counts; unknown names, other sections and lines before any header are
    // skipped. Load still answers true for each such file, even an empty one.
    const Case cases[] = {
        {"[Achievements]\r\nACH_TROPHY02 = 1\r\nACH_TROPHY03=0\r\nACH_TROPHY99=1\r\n", {1}},
        {"ACH_TROPHY02=1\n", {}},                            // outside the section
        {"[Other]\nACH_TROPHY02=1\n[Achievements]\nACH_TROPHY04=1", {3}},
        {"\x01\x02garbage without lines", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        WriteFile(c.text);
        TAchievements a(Folder());
        EXPECT_TRUE(a.Load()) << c.text;
        for (int32_t i = 0; i < TAchievements::kCount; ++i) {
            const bool expected = std::find(c.achieved.begin(), c.achieved.end(), i) != c.achieved.end();
            EXPECT_EQ(a.Achieved(i), expected) << c.text << " #" << i;
        }
    }
    // A file far larger than any the game writes is not read at all.
    WriteFile("[Achievements]\nACH_TROPHY01=1\n" + std::string(100000, '#'));
    TAchievements big(Folder());
    // The oversized file is refused as a whole, so even its valid first line unlocks nothing.
    EXPECT_FALSE(big.Load());
    EXPECT_FALSE(big.Achieved(0));
}

TEST_F(AchievementsFile, AFailedWriteKeepsTheOldFileAndTheUnlockCountsForTheRun)
{
    WriteFile("[Achievements]\nACH_TROPHY01=1\n");
    TAchievements a(Folder());
    ASSERT_TRUE(a.Load());
    // Makes the folder read-only so the save fails. Full permissions are restored before the
    // checks so that TearDown can remove the folder.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The checks on the failed write run only when the process really cannot write to the folder.
    const bool writable = ::access(dir_.c_str(), W_OK) == 0;  // root writes anyway
    EXPECT_TRUE(a.Unlock(1));
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    EXPECT_TRUE(a.Achieved(1));
    // The unlock counts in memory even when it could not be saved, and the old file is left as it
    // was.
    if (!writable) {
        EXPECT_FALSE(a.LastWriteOk());
        EXPECT_EQ(FileText(), "[Achievements]\nACH_TROPHY01=1\n");
    }
}

TEST(Achievements, WithoutAFolderTheyLiveInMemory)
{
    // An empty folder keeps everything in memory: nothing loads, there is no path, and each index
    // still unlocks only once.
    TAchievements a("");
    EXPECT_FALSE(a.Load());
    EXPECT_TRUE(a.IsReady());
    EXPECT_TRUE(a.Unlock(3));
    EXPECT_FALSE(a.Unlock(3));
    EXPECT_EQ(a.Path(), "");
}

}  // namespace
