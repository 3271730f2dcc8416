#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/base/LuAtomicWrite.h"
#include "engine/base/LuStream.h"
#include "TestSupport.h"

namespace {
int FileCount(const std::string& folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}
} // namespace

TEST(LuAtomicWrite, ReplacesTheFileAsAWhole)
{
    TempDir dir;
    WriteFile(dir.File("save.dat"), "old contents");
    ASSERT_TRUE(LuAtomicWriteBytes(dir.Wide("save.dat"), "new", 3));
    EXPECT_EQ(ReadFile(dir.File("save.dat")), "new");
    ASSERT_TRUE(LuAtomicWriteBytes(dir.Wide("empty.dat"), nullptr, 0));
    EXPECT_EQ(ReadFile(dir.File("empty.dat")), "");
    EXPECT_EQ(FileCount(dir.Path()), 2);
}

TEST(LuAtomicWrite, AFailureHalfWayKeepsTheOldFile)
{
    TempDir dir;
    WriteFile(dir.File("QL.ini"), "[Game]\r\nVolumeBGM=70\r\n");

    auto stopsHalfWay = [](LuStream& out) {
        out.Write("[Game]\r\n", 8);
        return false;
    };
    auto throwsHalfWay = [](LuStream& out) -> bool {
        out.Write("[Ga", 3);
        throw std::runtime_error("disk went away");
    };
    EXPECT_FALSE(LuAtomicWrite(dir.Wide("QL.ini"), stopsHalfWay));
    EXPECT_FALSE(LuAtomicWrite(dir.Wide("QL.ini"), throwsHalfWay));
    EXPECT_EQ(ReadFile(dir.File("QL.ini")), "[Game]\r\nVolumeBGM=70\r\n");
    EXPECT_EQ(FileCount(dir.Path()), 1); // no temporary file left behind

    // The target's folder is missing, or the target is a folder: nothing is written.
    EXPECT_FALSE(LuAtomicWriteBytes(dir.Wide("no/such/folder.ini"), "x", 1));
    std::filesystem::create_directories(dir.File("taken"));
    EXPECT_FALSE(LuAtomicWriteBytes(dir.Wide("taken"), "x", 1));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken")));
}

TEST(LuAtomicWriteDeathTest, AShortWriteFromTheSystemKeepsTheOldFile)
{
    // The file-size limit makes the kernel refuse writes past 4 KiB, as a full disk would, even
    // for root. It runs in a child process so the limit never touches the test runner; the child
    // exits 0 only when the write failed and left the old file and nothing else.
    auto child = [] {
        TempDir dir;
        const std::string old(100, 'o');
        WriteFile(dir.File("save.dat"), old);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            std::_Exit(3);
        std::string big(100000, 'n');
        // The producer ignores the results of its writes: the failure must still be caught.
        bool written = LuAtomicWrite(dir.Wide("save.dat"), [&big](LuStream& out) {
            for (size_t i = 0; i < big.size(); i += 1000)
                out.Write(big.data() + i, 1000);
            return true;
        });
        bool intact = ReadFile(dir.File("save.dat")) == old && FileCount(dir.Path()) == 1;
        std::_Exit(!written && intact ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}
