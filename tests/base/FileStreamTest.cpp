/*
 * Exercises the file stream over a temporary folder: create truncates or makes the file, update
 * writes in place, read refuses writes, and missing files, unknown mode numbers and folders fail
 * to open; then seeking, resizing, reading to the end and a closed stream's failures; and finally
 * engine paths with backslashes and any letter case mapped onto the files on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/base/LuFileStream.h"
#include "TestSupport.h"

TEST(LuFileStream, OpenModes)
{
    TempDir dir;
    {
        LuFileStreamW created(dir.Wide("new.bin"), LuWinFileStream::kCreate);
        ASSERT_TRUE(created.IsOpen());
        EXPECT_EQ(created.Write("abcdef", 6), 6);
    }
    EXPECT_EQ(ReadFile(dir.File("new.bin")), "abcdef");

    {
        LuFileStreamW update(dir.Wide("new.bin"), LuWinFileStream::kUpdate);
        ASSERT_TRUE(update.IsOpen());
        // Update mode keeps the contents and overwrites from position 2: "abcdef" becomes
        // "abXYef".
        update.Seek(2, LuStream::kBegin);
        update.Write("XY", 2);
    }
    EXPECT_EQ(ReadFile(dir.File("new.bin")), "abXYef");

    {
        LuFileStreamW read(dir.Wide("new.bin"), LuWinFileStream::kRead);
        ASSERT_TRUE(read.IsOpen());
        // A stream opened for reading takes the write call but writes 0 bytes.
        EXPECT_EQ(read.Write("zz", 2), 0);
    }
    {
        LuFileStreamW recreate(dir.Wide("new.bin"), LuWinFileStream::kCreate);
        // Create mode on an existing file truncates it to size 0.
        EXPECT_EQ(recreate.GetSize(), 0);
    }

    EXPECT_FALSE(LuFileStreamW(dir.Wide("missing.bin"), LuWinFileStream::kRead).IsOpen());
    EXPECT_FALSE(LuFileStreamW(dir.Wide("missing.bin"), LuWinFileStream::kUpdate).IsOpen());
    // Only the named mode numbers open; 3 and -1 fail even on an existing file.
    EXPECT_FALSE(LuFileStreamW(dir.Wide("new.bin"), 3).IsOpen());
    EXPECT_FALSE(LuFileStreamW(dir.Wide("new.bin"), -1).IsOpen());
    // A folder is never opened as a file.
    EXPECT_FALSE(LuFileStreamW(dir.Wide(), LuWinFileStream::kRead).IsOpen());
}

TEST(LuFileStream, SizeSeekAndFailures)
{
    TempDir dir;
    WriteFile(dir.File("data.bin"), std::string(1000, 'q'));
    LuFileStreamW file(dir.Wide("data.bin"), LuWinFileStream::kUpdate);
    ASSERT_TRUE(file.IsOpen());

    file.Seek(123, LuStream::kBegin);
    EXPECT_EQ(file.GetSize(), 1000);
    EXPECT_EQ(file.GetPosition(), 123);

    // A failed seek answers a negative value, so SetPosition reports it.
    EXPECT_LT(file.Seek(-10, LuStream::kBegin), 0);
    EXPECT_FALSE(file.SetPosition(-1));
    // The failed seeks leave the position where it was.
    EXPECT_EQ(file.GetPosition(), 123);
    EXPECT_LT(file.Seek(0, 7), 0);

    // Truncating to 10 leaves the position at the new end, so Rewind is needed before the read; it
    // then gets 10 bytes and 0 at the end of the file.
    ASSERT_TRUE(file.SetSize(10));
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_TRUE(file.Rewind());
    char buffer[32];
    EXPECT_EQ(file.Read(buffer, 32), 10);
    EXPECT_EQ(file.Read(buffer, 32), 0);

    // A default-constructed stream is closed: reads give 0, seeks a negative value and Rewind
    // false.
    LuWinFileStream closed;
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(closed.Read(buffer, 4), 0);
    EXPECT_LT(closed.Seek(0, LuStream::kBegin), 0);
    EXPECT_FALSE(closed.Rewind());
}

TEST(LuFileStream, EnginePathsFindFilesWhateverTheirCase)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("Save/Slots"));
    WriteFile(dir.File("Save/Slots/QLCn01.sav"), "slot");
    // Every level of the engine path differs in case from the disk and uses backslashes, yet it
    // must open Save/Slots/QLCn01.sav and its 4 bytes.
    LuStrW enginePath = LuStrW::FromUtf8(dir.Path()) + u"\\save\\SLOTS\\qlcn01.SAV";
    LuFileStreamW file(enginePath, LuWinFileStream::kRead);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 4);

    // Creating in a folder written in another case uses the existing folder.
    LuFileStreamW created(LuStrW::FromUtf8(dir.Path()) + u"\\SAVE\\new.txt", LuWinFileStream::kCreate);
    ASSERT_TRUE(created.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(dir.File("Save/new.txt")));
}
