// lucent-tool pack: create, list, extract and verify on real folders, damaged archives, and
// entry names that must not escape the extraction folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/LuMemoryStream.h"
#include "engine/pack/LuPack.h"
#include "engine/pack/LuPackWriter.h"
#include "tests/pack/PackTestUtil.h"
#include "tools/Tool.h"
#include "tools/pack/PackTool.h"

using packtest::Bytes;
namespace fs = std::filesystem;

namespace {

// args is taken by value, so the strings that argv points into live until ToolPack returns. argv
// holds only the subcommand and its arguments, with no program name in front.
int RunTool(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return ToolPack(static_cast<int>(argv.size()), argv.data());
}

} // namespace

TEST(PackTool, CreateListExtractVerify)
{
    packtest::TempDir dir;
    // The source tree has a nested folder, text, noise, an empty file and a non-ASCII name written
    // as UTF-8.
    const std::string src = dir.File("src");
    fs::create_directories(src + "/Song/QL01");
    packtest::WriteFile(src + "/Scene.txt", packtest::TextLike(80000, 1));
    packtest::WriteFile(src + "/Song/QL01/SONG.ID", {'Q', 'L', '0', '1'});
    packtest::WriteFile(src + "/noise.ogg", packtest::RandomBytes(20000, 2));
    packtest::WriteFile(src + "/empty", {});
    packtest::WriteFile(src + "/\xE4\xB8\xAD\xE6\x96\x87.txt", {'z'}); // a name outside ASCII

    // Each kind is taken through create, list, verify and extract in turn, each into its own
    // archive and output folder.
    for (const char* kind : {"auto", "stored", "mariel", "cocotte", "complement"}) {
        const std::string archive = dir.File(std::string(kind) + ".pak");
        ASSERT_EQ(RunTool({"create", archive, src, "--kind", kind}), 0) << kind;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(RunTool({"list", archive}), 0);
        const std::string listing = ::testing::internal::GetCapturedStdout();
        // list prints nested entries with backslashes between folders.
        EXPECT_NE(listing.find("Song\\QL01\\SONG.ID"), std::string::npos) << listing;
        ::testing::internal::CaptureStdout();
        // verify's output is captured only to keep it off the console.
        EXPECT_EQ(RunTool({"verify", archive}), 0);
        ::testing::internal::GetCapturedStdout();
        const std::string out = dir.File(std::string("out-") + kind);
        ASSERT_EQ(RunTool({"extract", archive, out}), 0);
        // Every regular file under src must match its extracted copy at the same relative path, so
        // the empty file and the non-ASCII name round-trip too.
        for (const auto& e : fs::recursive_directory_iterator(src)) {
            if (e.is_regular_file()) {
                const fs::path copy = out / e.path().lexically_relative(src);
                EXPECT_EQ(packtest::ReadFile(copy.string()), packtest::ReadFile(e.path().string())) << copy;
            }
        }
    }
}

TEST(PackTool, ErrorsAreOneLineAndNonZero)
{
    packtest::TempDir dir;
    const std::string src = dir.File("src");
    fs::create_directories(src);
    // A stem of 34 characters, well past the 21 that NameRules shows fitting an entry.
    packtest::WriteFile(src + "/a_name_much_longer_than_twenty_one.txt", {1});
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Code 2 is for command-line mistakes: no subcommand, an unknown subcommand, a missing folder,
    // an unknown kind. Code 1 is for failures while working. Every case writes to stderr, and
    // code-1 errors are exactly one line.
    const Case cases[] = {
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"create", dir.File("x.pak")}, 2},
        {{"create", dir.File("x.pak"), src, "--kind", "zip"}, 2},
        {{"create", dir.File("x.pak"), src}, 1},               // the name does not fit an entry
        {{"create", dir.File("x.pak"), dir.File("none")}, 1},  // no such folder
        {{"list", dir.File("none.pak")}, 1},
        {{"verify", src}, 1},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunTool(c.args), c.code);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(err.empty());
        if (c.code == 1) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
    // No create attempt leaves x.pak behind, including the one refused over the long name.
    EXPECT_FALSE(fs::exists(dir.File("x.pak")));
}

TEST(PackTool, DamagedArchivesAreReportedNotCrashed)
{
    packtest::TempDir dir;
    LuPackWriter writer;
    std::string error;
    const Bytes text = packtest::TextLike(30000, 3);
    ASSERT_TRUE(writer.Add("A.TXT", text.data(), text.size(), LuPackKindChoice::kCocotte, 0, error));
    ASSERT_TRUE(writer.Add("B.TXT", text.data(), text.size(), LuPackKindChoice::kMariel, 0, error));
    const Bytes good = writer.Build();
    std::mt19937 rng(5);
    // With a fixed seed, odd rounds cut the archive to a random shorter length and even rounds
    // flip one random bit. verify must return 1 each time, while list and extract only need to
    // return.
    for (int round = 0; round < 40; ++round) {
        Bytes bad = good;
        if (round % 2)
            bad.resize(rng() % bad.size());
        else
            bad[rng() % bad.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        const std::string path = dir.File("bad.pak");
        packtest::WriteFile(path, bad);
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(RunTool({"verify", path}), 1) << round;
        RunTool({"list", path});
        RunTool({"extract", path, dir.File("out")});
        ::testing::internal::GetCapturedStdout();
        ::testing::internal::GetCapturedStderr();
    }
}

// One flipped byte inside a compressed entry that still decodes: extraction checks every
// checksum, writes nothing of the damaged entry, names it and fails.
TEST(PackTool, ExtractRefusesEntriesWhoseChecksumFails)
{
    packtest::TempDir dir;
    LuPackWriter writer;
    std::string error;
    const Bytes text = packtest::TextLike(30000, 3);
    ASSERT_TRUE(writer.Add("A.TXT", text.data(), text.size(), LuPackKindChoice::kCocotte, 0, error));
    ASSERT_TRUE(writer.Add("B.TXT", text.data(), text.size(), LuPackKindChoice::kStored, 0, error));
    const Bytes good = writer.Build();
    const std::string path = dir.File("bad.pak");
    packtest::WriteFile(path, good);
    LuPack original;
    ASSERT_TRUE(original.OpenArchive(path));
    const LuPackFormat::Entry a = original.Entry(original.FindEntry("A.TXT"));
    ASSERT_EQ(a.kind, LuPackFormat::kCocotte);
    // An entry's offset counts from the end of the header.
    const size_t begin = LuPackFormat::kHeaderSize + a.offset;
    bool found = false;
    // Tries one flipped byte at a time from the middle of A's stored bytes until an archive opens
    // and A decodes but fails its checksum. path is rewritten on each try, so after the loop it
    // holds the found damage.
    for (size_t at = begin + a.storedSize / 2; at < begin + a.storedSize && !found; ++at) {
        Bytes bad = good;
        bad[at] ^= 0x10;
        packtest::WriteFile(path, bad);
        LuPack pack;
        if (!pack.OpenArchive(path))
            continue;
        const int32_t index = pack.FindEntry("A.TXT");
        found = pack.LoadEntryAt(index) != nullptr && !pack.CheckEntryCrc(index);
    }
    ASSERT_TRUE(found) << "no byte of the entry decodes with a wrong checksum";
    const std::string out = dir.File("out");
    ::testing::internal::CaptureStderr();
    // extract returns 1 and names A.TXT on stderr. It writes no A.TXT file, yet still extracts B
    // intact.
    EXPECT_EQ(RunTool({"extract", path, out}), 1);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("A.TXT"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(out + "/A.TXT"));
    EXPECT_EQ(packtest::ReadFile(out + "/B.TXT"), text);
}

TEST(PackTool, ExtractNeverLeavesTheTargetFolder)
{
    packtest::TempDir dir;
    LuPackWriter writer(LuPackFormat::kVersion2);
    std::string error;
    // The names hold a parent step, an empty component, a leading separator, a dot component and a
    // forward slash. Only "ok\\fine.txt" is a plain relative path.
    for (const char* name : {"..\\evil.txt", "a\\\\b.txt", "\\root.txt", ".\\dot.txt", "ok\\fine.txt", "x/y.txt"})
        ASSERT_TRUE(writer.AddRaw(name, {'!'}, 1, LuPackFormat::kStored, 0, error)) << name;
    const std::string archive = dir.File("names.pak");
    packtest::WriteFile(archive, writer.Build());
    ::testing::internal::CaptureStderr();
    // The target is nested one level down, so a parent-step escape would land in inner.
    EXPECT_EQ(RunTool({"extract", archive, dir.File("inner/out")}), 1);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(dir.File("inner/out/ok/fine.txt")));
    EXPECT_FALSE(fs::exists(dir.File("inner/evil.txt")));
    EXPECT_FALSE(fs::exists("/root.txt"));
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
        files += e.is_regular_file() ? 1 : 0;
    // Only the archive and fine.txt exist anywhere under the temporary folder, so every other name
    // is skipped, not just the escaping ones.
    EXPECT_EQ(files, 2u); // the archive and the one safe entry
}

TEST(PackTool, NamesBetweenDiskAndArchive)
{
    struct Case {
        const char* disk;
        const char* entry;
    };
    // Disk paths use '/' and entry names use '\\'. Non-ASCII characters convert to the code page
    // in both directions.
    const Case cases[] = {
        {"Scene.tbl", "Scene.tbl"},
        {"Song/QL01/SONG.ID", "Song\\QL01\\SONG.ID"},
        {"\xE4\xB8\xAD.txt", "\xD6\xD0.txt"}, // U+4E2D in code page 936
    };
    for (const Case& c : cases) {
        std::string entry;
        ASSERT_TRUE(PackEntryNameFromPath(c.disk, entry)) << c.disk;
        EXPECT_EQ(entry, c.entry);
        std::string disk;
        ASSERT_TRUE(PackPathFromEntryName(c.entry, disk)) << c.entry;
        EXPECT_EQ(disk, c.disk);
    }
    std::string out;
    // A character with no code-page form makes the conversion fail.
    EXPECT_FALSE(PackEntryNameFromPath("\xF0\x9F\x98\x80.txt", out)); // no code-page form
    int64_t s = 0;
    int64_t ns = 0;
    // Seconds and nanoseconds survive the trip to file time and back unchanged.
    ASSERT_TRUE(PackUnixFromFileTime(PackFileTimeFromUnix(1700000000, 123456700), s, ns));
    EXPECT_EQ(s, 1700000000);
    EXPECT_EQ(ns, 123456700);
    // Unix time zero maps to this fixed file-time value.
    EXPECT_EQ(PackFileTimeFromUnix(0, 0), 116444736000000000ull);
}
