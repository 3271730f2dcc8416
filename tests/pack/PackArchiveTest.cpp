// Pack archives built with the writer (every version and kind), read back through LuPack and
// through LuFileSystem; name rules; cursors; and damaged archives.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/LuFileSystem.h"
#include "engine/base/LuMemoryStream.h"
#include "engine/pack/LuCrc16.h"
#include "engine/pack/LuPack.h"
#include "engine/pack/LuPackEntryStream.h"
#include "engine/pack/LuPackWriter.h"
#include "tests/pack/PackTestUtil.h"

using packtest::Bytes;
namespace F = LuPackFormat;

namespace {

// Copies the loaded entry's bytes out. When LoadEntry returns null it returns a fixed two-byte
// marker instead. That marker differs in length or content from every value these tests compare
// against, so a failed load shows up as a mismatch rather than a crash.
Bytes Load(LuPack& pack, const std::string& name)
{
    std::unique_ptr<LuMemoryStream> s = pack.LoadEntry(name);
    if (!s)
        return {0xDE, 0xAD};
    return Bytes(s->Data(), s->Data() + s->Size());
}

// Reports only whether a stream came back. It is used where the damage tests care about success,
// not content.
bool Loads(LuPack& pack, const std::string& name)
{
    return pack.LoadEntry(name) != nullptr;
}

// The fixed time value is passed unchanged for every entry. Because ASSERT_TRUE only returns from
// this helper, the calling test keeps running after a refusal, but it is already marked failed and
// the message carries the name and the writer's error text.
void AddOrFail(LuPackWriter& writer, const std::string& name, const Bytes& data, LuPackKindChoice kind)
{
    std::string error;
    ASSERT_TRUE(writer.Add(name, data.data(), data.size(), kind, 0x01D0000000000000ull, error)) << name << error;
}

class PackArchive : public ::testing::Test {
protected:
    // Writes the bytes into the fixture's temporary folder and returns the full path. Reusing a
    // name overwrites the earlier file, since WriteFile truncates.
    std::string Write(const Bytes& bytes, const std::string& name = "test.pak")
    {
        const std::string path = dir_.File(name);
        packtest::WriteFile(path, bytes);
        return path;
    }
    // Each test gets a fresh folder, which is removed with all its contents when the fixture is
    // destroyed.
    packtest::TempDir dir_;
};

} // namespace

TEST_F(PackArchive, EveryKindRoundTripsInEveryVersion)
{
    struct Data {
        const char* name;
        Bytes bytes;
    };
    // The sizes cover the edges: zero bytes, one byte, a long run of one value, incompressible
    // noise, and text with repeats near and far.
    const Data data[] = {
        {"EMPTY.TXT", {}},
        {"ONE.BIN", {0x5A}},
        {"RUN.BMP", Bytes(200000, 0x11)},
        {"NOISE.OGG", packtest::RandomBytes(50000, 1)},
        {"SCR0001.VBC", packtest::TextLike(120000, 2)},
    };
    // 3u << 20 is 3 MiB of mixed text, runs, noise and gradient.
    const Bytes big = packtest::Mixed(3u << 20, 3);
    const std::pair<const char*, LuPackKindChoice> kinds[] = {
        {"stored", LuPackKindChoice::kStored},   {"mariel", LuPackKindChoice::kMariel},
        {"cocotte", LuPackKindChoice::kCocotte}, {"complement", LuPackKindChoice::kComplement},
        {"auto", LuPackKindChoice::kAuto},
    };
    for (uint16_t version : {F::kVersion1, F::kVersion2, F::kVersion3, F::kVersion3b}) {
        for (const auto& [kindName, kind] : kinds) {
            // A version 1 writer records every entry as stored whatever kind was asked
            // (OlderDirectoriesAreWidened checks this), so only the stored pass is run for it.
            if (version == F::kVersion1 && kind != LuPackKindChoice::kStored)
                continue;
            LuPackWriter writer(version);
            for (const Data& d : data)
                AddOrFail(writer, d.name, d.bytes, kind);
            // One large entry per kind is enough to cross many blocks and flushes.
            if (version == F::kVersion3)
                AddOrFail(writer, "BIG.BMP", big, kind);
            const std::string path = Write(writer.Build());
            LuPack pack;
            // Only version 3 and later carry checksums; a version 2 entry reports hasCrc as 0.
            // Whole-file verification is therefore switched on just for those versions, and older
            // archives open without it.
            pack.SetVerifyMode(version >= F::kVersion3 ? LuPack::kVerifyFile : LuPack::kVerifyNone);
            ASSERT_TRUE(pack.OpenArchive(path)) << version << kindName;
            for (const Data& d : data) {
                EXPECT_EQ(Load(pack, d.name), d.bytes) << version << " " << kindName << " " << d.name;
                if (version >= F::kVersion3) {
                    // The per-entry checksum is checked after the content comparison, using the
                    // index FindEntry gives for the same name.
                    EXPECT_TRUE(pack.CheckEntryCrc(pack.FindEntry(d.name))) << d.name;
                }
            }
            if (version == F::kVersion3) {
                // Comparing with == inside EXPECT_TRUE means a failure prints only the kind name,
                // not the two 3 MiB vectors.
                EXPECT_TRUE(Load(pack, "BIG.BMP") == big) << kindName;
            }
        }
    }
}

TEST_F(PackArchive, OlderDirectoriesAreWidened)
{
    LuPackWriter v2(F::kVersion2);
    AddOrFail(v2, "A.TXT", packtest::TextLike(5000, 1), LuPackKindChoice::kCocotte);
    LuPack pack;
    // A version 2 directory record holds fewer fields. After opening, the kind is kept, the
    // checksum flag reads 0 and the time is the format's default.
    ASSERT_TRUE(pack.OpenArchive(Write(v2.Build())));
    EXPECT_EQ(pack.Entry(0).kind, F::kCocotte);
    EXPECT_EQ(pack.Entry(0).hasCrc, 0);
    EXPECT_EQ(pack.Entry(0).time, F::kDefaultTime);

    LuPackWriter v1(F::kVersion1);
    AddOrFail(v1, "B.TXT", {1, 2, 3}, LuPackKindChoice::kMariel);
    // The same LuPack object is opened on a second archive. Afterwards index 0 is that archive's
    // only entry, recorded as stored although kMariel was asked, and lookup ignores the letter
    // case.
    ASSERT_TRUE(pack.OpenArchive(Write(v1.Build(), "v1.pak")));
    EXPECT_EQ(pack.Entry(0).kind, F::kStored);
    EXPECT_EQ(Load(pack, "b.txt"), Bytes({1, 2, 3}));
}

TEST_F(PackArchive, ComplementedBytesAreInverted)
{
    LuPackWriter writer;
    std::string error;
    // AddRaw takes the payload with an explicit kind. Loading then inverts every bit: 0x00 becomes
    // 0xFF, 0xFF becomes 0x00 and 0x5A becomes 0xA5.
    ASSERT_TRUE(writer.AddRaw("C.DAT", {0x00, 0xFF, 0x5A}, 3, F::kComplement, 0, error));
    LuPack pack;
    ASSERT_TRUE(pack.OpenArchive(Write(writer.Build())));
    EXPECT_EQ(Load(pack, "C.DAT"), Bytes({0xFF, 0x00, 0xA5}));
}

TEST_F(PackArchive, NameRules)
{
    LuPackWriter writer(F::kVersion2);
    const std::string longest = "ABCDEFGHIJKLMNOPQRSTU.EXT"; // 21 + 1 + 3
    // A double-byte character whose trail byte is the letter 'a': it is not upper-cased.
    const std::string dbcs = "\x82"
                             "a.TXT";
    for (const std::string& name : {std::string("Song\\Chart.txt"), longest, std::string("NOEXT"), dbcs})
        AddOrFail(writer, name, Bytes(name.begin(), name.end()), LuPackKindChoice::kStored);
    std::string error;
    // Refused because names compare regardless of case, so this collides with "Song\\Chart.txt"
    // added above.
    EXPECT_FALSE(writer.Add("song\\chart.TXT", nullptr, 0, LuPackKindChoice::kStored, 0, error));
    // A 22-character stem, one more than longest allows. The next three are refused for a
    // four-character extension, an empty extension after the dot, and an empty stem.
    EXPECT_FALSE(writer.Add("ABCDEFGHIJKLMNOPQRSTUV.E", nullptr, 0, LuPackKindChoice::kStored, 0, error));
    EXPECT_FALSE(writer.Add("A.EXTN", nullptr, 0, LuPackKindChoice::kStored, 0, error));
    EXPECT_FALSE(writer.Add("TRAILING.", nullptr, 0, LuPackKindChoice::kStored, 0, error));
    EXPECT_FALSE(writer.Add(".EXT", nullptr, 0, LuPackKindChoice::kStored, 0, error));

    const std::string path = Write(writer.Build());
    LuPack pack;
    ASSERT_TRUE(pack.OpenArchive(path));

    struct Lookup {
        std::string name;
        int32_t index;
    };
    // Each probe must give this index from both lookups, with -1 for not found. ASCII case never
    // matters, a trailing dot does not match a name without an extension, and the empty name finds
    // nothing.
    const Lookup lookups[] = {
        {"song\\chart.TXT", 0},
        {"SONG\\CHART.TXT", 0},
        {longest, 1},
        {"abcdefghijklmnopqrstu.ext", 1},
        {longest + "X", -1}, // 26 characters are never found
        {"NOEXT", 2},
        {"noext", 2},
        {"NOEXT.", -1},
        {dbcs, 3},
        {"\x82"
         "A.TXT",
         -1},
        {"\x82"
         "a.txt",
         3},
        {"MISSING.TXT", -1},
        {"", -1},
    };
    for (const Lookup& l : lookups) {
        EXPECT_EQ(pack.FindEntry(l.name), l.index) << l.name;
        EXPECT_EQ(pack.FindEntryLinear(l.name), l.index) << l.name;
    }
    std::string name;
    // GetEntryName returns the spelling as added, with its original case.
    EXPECT_TRUE(pack.GetEntryName(1, name));
    EXPECT_EQ(name, longest);
    EXPECT_TRUE(pack.GetEntryName(2, name));
    EXPECT_EQ(name, "NOEXT");
    // Index 4 equals the entry count and -1 is negative, so both are out of range and return
    // false.
    EXPECT_FALSE(pack.GetEntryName(4, name));
    EXPECT_FALSE(pack.GetEntryName(-1, name));
}

TEST_F(PackArchive, LowestIndexWinsForDuplicateNames)
{
    LuPackWriter writer(F::kVersion2);
    AddOrFail(writer, "FIRST.TXT", {1}, LuPackKindChoice::kStored);
    AddOrFail(writer, "OTHER.TXT", {2}, LuPackKindChoice::kStored);
    Bytes bytes = writer.Build();
    // Rename the second entry to "first.txt" in the directory.
    const size_t second = F::kHeaderSize + 2 + F::kEntrySizeV2;
    std::memcpy(bytes.data() + second, "first\0\0\0", 8);
    std::memcpy(bytes.data() + second + F::kNameSize, "txt", 3);
    LuPack pack;
    ASSERT_TRUE(pack.OpenArchive(Write(bytes)));
    // Both lookups resolve the duplicate to index 0, and loading by any case yields the first
    // entry's byte.
    EXPECT_EQ(pack.FindEntry("FIRST.TXT"), 0);
    EXPECT_EQ(pack.FindEntryLinear("FIRST.TXT"), 0);
    EXPECT_EQ(Load(pack, "First.Txt"), Bytes({1}));
}

TEST_F(PackArchive, IndexAgreesWithTheScanOverManyNames)
{
    LuPackWriter writer;
    // The fixed seed gives the same names every run. Drawing 400 times from 1000 numbers produces
    // repeats, which AddRaw refuses, so only accepted names are kept.
    std::mt19937 rng(4);
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        std::string n = "f" + std::to_string(rng() % 1000) + (i % 3 ? ".png" : "");
        std::string error;
        if (writer.AddRaw(n, {}, 0, F::kStored, 0, error))
            names.push_back(n);
    }
    LuPack pack;
    ASSERT_TRUE(pack.OpenArchive(Write(writer.Build())));
    for (const std::string& n : names) {
        std::string upper = n;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The probes are the exact name, the upper-cased name, one extra character, and the name
        // without its leading 'f'. The last two can never be archive names here, since every name
        // is 'f' plus digits with an optional ".png", so the not-found paths are compared too.
        for (const std::string& probe : {n, upper, n + "x", n.substr(1)})
            ASSERT_EQ(pack.FindEntry(probe), pack.FindEntryLinear(probe)) << probe;
    }
}

TEST_F(PackArchive, CursorSeekAndRead)
{
    LuPackWriter writer;
    // Each byte equals its position, so the values read back show where a read started.
    Bytes hundred(100);
    for (size_t i = 0; i < hundred.size(); ++i)
        hundred[i] = static_cast<uint8_t>(i);
    AddOrFail(writer, "PLAIN.BIN", hundred, LuPackKindChoice::kStored);
    // The same content is packed with Mariel, so cursors are checked over both a stored and a
    // compressed entry.
    AddOrFail(writer, "PACKED.BIN", hundred, LuPackKindChoice::kMariel);
    LuPack pack;
    ASSERT_TRUE(pack.OpenArchive(Write(writer.Build())));
    for (const char* name : {"PLAIN.BIN", "PACKED.BIN"}) {
        std::unique_ptr<LuPackEntryStream> cursor = pack.OpenCursor(name);
        ASSERT_NE(cursor, nullptr);
        EXPECT_TRUE(pack.SeekEntry(cursor.get(), -4, LuStream::kEnd));
        EXPECT_EQ(cursor->GetPosition(), 96);
        // Seeking past the end is accepted and clamps to the size, 100.
        EXPECT_TRUE(pack.SeekEntry(cursor.get(), 4, LuStream::kEnd));
        EXPECT_EQ(cursor->GetPosition(), 100);
        EXPECT_TRUE(pack.SeekEntry(cursor.get(), 90, LuStream::kBegin));
        uint8_t buffer[16] = {};
        // ReadEntry counts whole items. One 16-byte item needs 16 bytes but only 10 remain
        // (90..99), so it returns 0 and the position stays at 90. A 10-byte item then fits and
        // returns 1.
        EXPECT_EQ(pack.ReadEntry(buffer, 16, 1, cursor.get()), 0); // 10 left: nothing is read
        EXPECT_EQ(cursor->GetPosition(), 90);
        EXPECT_EQ(pack.ReadEntry(buffer, 10, 1, cursor.get()), 1);
        EXPECT_EQ(buffer[0], 90);
        EXPECT_EQ(buffer[9], 99);
        // As a plain stream: a short read at the end delivers what is left.
        cursor->Seek(95, LuStream::kBegin);
        // Positions 95..99 give 5 bytes, then 0 at the end. Writing through a cursor returns 0.
        EXPECT_EQ(cursor->Read(buffer, 16), 5);
        EXPECT_EQ(cursor->Read(buffer, 16), 0);
        EXPECT_EQ(cursor->Write(buffer, 1), 0);
    }
    // A null cursor makes SeekEntry fail and ReadEntry return 0 items.
    EXPECT_FALSE(pack.SeekEntry(nullptr, 0, 0));
    EXPECT_EQ(pack.ReadEntry(nullptr, 4, 1, nullptr), 0);

    // A stream that outlives its archive reads nothing rather than touching a closed file.
    std::unique_ptr<LuPackEntryStream> orphan = pack.OpenCursor("PLAIN.BIN");
    pack.CloseArchive();
    uint8_t b;
    EXPECT_EQ(orphan->Read(&b, 1), 0);
}

TEST_F(PackArchive, OpenCloseAndEmptyArchives)
{
    LuPack pack;
    // An empty path to ReopenArchive counts as success and only leaves the pack closed. A missing
    // file or a folder makes OpenArchive fail, and lookups on a closed pack give -1.
    EXPECT_TRUE(pack.ReopenArchive(""));
    EXPECT_FALSE(pack.IsOpen());
    EXPECT_FALSE(pack.OpenArchive(dir_.File("missing.pak")));
    EXPECT_FALSE(pack.OpenArchive(dir_.Path())); // a folder
    EXPECT_EQ(pack.FindEntry("A"), -1);

    LuPackWriter empty;
    // A writer with no entries builds an archive that opens with an entry count of 0.
    ASSERT_TRUE(pack.ReopenArchive(Write(empty.Build())));
    EXPECT_TRUE(pack.IsOpen());
    EXPECT_EQ(pack.EntryCount(), 0);
    EXPECT_EQ(pack.FindEntry("ANY.TXT"), -1);
    EXPECT_TRUE(pack.ReopenArchive(""));
    EXPECT_FALSE(pack.IsOpen());

    // A negative entry count is an empty archive too.
    Bytes negative = LuPackWriter(F::kVersion2).Build();
    // Bytes 12..15 hold the little-endian entry count, the same field the "huge entry count" case
    // overwrites below. All 0xFF reads as -1 as a signed 32-bit value.
    negative[12] = negative[13] = negative[14] = negative[15] = 0xFF;
    ASSERT_TRUE(pack.OpenArchive(Write(negative, "neg.pak")));
    EXPECT_EQ(pack.EntryCount(), 0);
}

TEST_F(PackArchive, ChecksumsAreVerifiedWhenAsked)
{
    LuPackWriter writer;
    AddOrFail(writer, "A.TXT", packtest::TextLike(9000, 1), LuPackKindChoice::kStored);
    AddOrFail(writer, "B.TXT", packtest::TextLike(9000, 2), LuPackKindChoice::kMariel);
    Bytes bytes = writer.Build();
    // The file checksum covers everything before it.
    EXPECT_EQ(LuCrc16::Of(bytes.data(), bytes.size() - 2), bytes[bytes.size() - 2] | (bytes[bytes.size() - 1] << 8));
    // Flips the low bit of one byte. A is the first entry, stored and 9000 bytes long, so byte 100
    // of the data area lies in its content.
    bytes[F::kHeaderSize + 100] ^= 0x01; // inside A's data
    const std::string path = Write(bytes);

    LuPack plain;
    ASSERT_TRUE(plain.OpenArchive(path)); // no verification: the game's default
    // Without verification the damaged content is returned as if it were valid.
    EXPECT_NE(Load(plain, "A.TXT"), packtest::TextLike(9000, 1));

    ::testing::internal::CaptureStderr();
    LuPack whole;
    whole.SetVerifyMode(LuPack::kVerifyFile);
    // With whole-file verification the open itself fails, writing kCorruptMessage and one newline
    // to stderr.
    EXPECT_FALSE(whole.OpenArchive(path));
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, std::string(LuPack::kCorruptMessage) + "\n");

    LuPack perEntry;
    perEntry.SetVerifyMode(LuPack::kVerifyEntries);
    // Per-entry verification lets the archive open. Only the damaged entry fails to load, with a
    // message on stderr, and B loads intact.
    ASSERT_TRUE(perEntry.OpenArchive(path));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Loads(perEntry, "A.TXT"));
    EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(Load(perEntry, "B.TXT"), packtest::TextLike(9000, 2));
}

TEST_F(PackArchive, DamagedArchivesFailOrLoseOnlyTheDamagedEntry)
{
    LuPackWriter writer(F::kVersion2);
    AddOrFail(writer, "STORED.TXT", packtest::TextLike(3000, 1), LuPackKindChoice::kStored);
    AddOrFail(writer, "MARIEL.TXT", packtest::TextLike(3000, 2), LuPackKindChoice::kMariel);
    AddOrFail(writer, "COCOTTE.TXT", packtest::TextLike(3000, 3), LuPackKindChoice::kCocotte);
    AddOrFail(writer, "NOT.TXT", packtest::TextLike(3000, 4), LuPackKindChoice::kComplement);
    const Bytes good = writer.Build();
    // Bytes 8..11 are the little-endian data-area size, and the directory starts right after the
    // header plus that size.
    const uint32_t dataSize = good[8] | (good[9] << 8) | (good[10] << 16) | (good[11] << 24);
    const size_t dir = F::kHeaderSize + dataSize;
    // Gives the offset of a field inside one directory record. The cases use 24 for the data
    // offset, 28 and 32 for the two sizes and 36 for the kind byte, as their labels show.
    auto entryField = [&](int entry, int offset) { return dir + static_cast<size_t>(entry) * F::kEntrySizeV2 + offset; };
    // Writes v low byte first.
    auto put32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };

    // Each case damages a copy of good. opens says whether OpenArchive must still succeed, and
    // lost, when set, names the one entry that must fail to load.
    struct Damage {
        const char* what;
        std::function<void(Bytes&)> apply;
        bool opens;
        const char* lost; // the entry that must now be missing (others still load)
    };
    // Damage to the header, to the directory length or to the overall sizes must make the open
    // fail. Damage confined to one record or payload leaves the archive open and loses only that
    // entry.
    const Damage cases[] = {
        {"short header", [](Bytes& b) { b.resize(10); }, false, nullptr},
        {"unknown version", [](Bytes& b) { b[6] = 0x00; b[7] = 0x04; }, false, nullptr},
        {"directory cut short", [](Bytes& b) { b.resize(b.size() - 1); }, false, nullptr},
        {"huge entry count", [&](Bytes& b) { put32(b, 12, 0x7FFFFFFF); }, false, nullptr},
        {"huge data size", [&](Bytes& b) { put32(b, 8, 0xFFFFFFF0); }, false, nullptr},
        {"stored entry past the data area", [&](Bytes& b) { put32(b, entryField(0, 28), dataSize + 1); }, true,
         "STORED.TXT"},
        {"offset past the data area", [&](Bytes& b) { put32(b, entryField(1, 24), 0xFFFFFFF0); }, true,
         "MARIEL.TXT"},
        {"Mariel stored size cut", [&](Bytes& b) { put32(b, entryField(1, 32), 40); }, true, "MARIEL.TXT"},
        {"Mariel size larger than the stream", [&](Bytes& b) { put32(b, entryField(1, 28), 9000); }, true,
         "MARIEL.TXT"},
        {"Cocotte stored size cut", [&](Bytes& b) { put32(b, entryField(2, 32), 100); }, true, "COCOTTE.TXT"},
        {"Cocotte payload damaged", [&](Bytes& b) {
             // Only the low two bytes of COCOTTE's offset are read. The data area holds four
             // entries of at most 3000 bytes each, so every offset is below 65536. Payload bytes
             // 10..59 are then XOR-ed with 0x5A.
             const uint32_t at = b[entryField(2, 24)] | (b[entryField(2, 24) + 1] << 8);
             for (int i = 10; i < 60; ++i)
                 b[F::kHeaderSize + at + static_cast<uint32_t>(i)] ^= 0x5A;
         }, true, "COCOTTE.TXT"},
        {"size above the limit", [&](Bytes& b) { put32(b, entryField(2, 28), 0xF0000000); }, true, "COCOTTE.TXT"},
        {"unknown kind with size above stored size", [&](Bytes& b) {
             // 0x7F is not one of the kinds used here, and a stored size of 100 is below the
             // 3000-byte size.
             b[entryField(0, 36)] = 0x7F;
             put32(b, entryField(0, 32), 100);
         }, true, "STORED.TXT"},
        {"complemented entry past the data area", [&](Bytes& b) { put32(b, entryField(3, 28), 0x7FFFFFFF); }, true,
         "NOT.TXT"},
    };
    for (const Damage& d : cases) {
        // Every case starts from the undamaged bytes, so damage never accumulates.
        Bytes bytes = good;
        d.apply(bytes);
        LuPack pack;
        const bool opened = pack.OpenArchive(Write(bytes));
        EXPECT_EQ(opened, d.opens) << d.what;
        if (!opened)
            continue;
        for (const char* name : {"STORED.TXT", "MARIEL.TXT", "COCOTTE.TXT", "NOT.TXT"})
            EXPECT_EQ(Loads(pack, name), d.lost == nullptr || std::strcmp(name, d.lost) != 0) << d.what << " " << name;
    }

    // Truncation at every directory byte and a spread of data bytes: never a crash, never a
    // wrong answer dressed as content.
    for (size_t cut = 0; cut < good.size(); cut += cut < dir ? 97 : 1) {
        LuPack pack;
        EXPECT_FALSE(pack.OpenArchive(Write(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)))))
            << "an archive cut at " << cut << " opened";
    }
}

TEST_F(PackArchive, MountedThroughTheFileSystem)
{
    // LuPackRegister is called before MountPack.
    LuPackRegister();
    LuPackWriter writer;
    AddOrFail(writer, "Script\\Scene.tbl", packtest::TextLike(4000, 1), LuPackKindChoice::kCocotte);
    AddOrFail(writer, "BG01.png", packtest::RandomBytes(3000, 2), LuPackKindChoice::kStored);
    const std::string path = Write(writer.Build(), "Game.pak");
    LuFileSystem fs;
    ASSERT_TRUE(fs.MountPack(LuStrW::FromUtf8(path)));
    // Lookup through the file system ignores case but needs the folder part, so the bare file name
    // is not found.
    EXPECT_TRUE(fs.Exists("script\\scene.TBL"));
    EXPECT_FALSE(fs.Exists("Scene.tbl"));
    std::unique_ptr<LuMemoryStream> loaded = fs.Load("SCRIPT\\SCENE.TBL");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Bytes(loaded->Data(), loaded->Data() + loaded->Size()), packtest::TextLike(4000, 1));
    // A loaded stream is handed back through CloseLoaded and an opened one through Close.
    fs.CloseLoaded(loaded);
    std::unique_ptr<LuStream> stream = fs.Open("bg01.PNG");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetSize(), 3000);
    fs.Close(stream);
}
