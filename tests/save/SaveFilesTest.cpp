// The system save and the slot saves on disk: round trips, files built by hand from the byte layout,
// broken and foreign files refused without touching the caller's state, and failed writes that keep
// the previous file.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "engine/pack/LuRangeEncode.h"
#include "save/TSaveCodec.h"
#include "save/TSaveFiles.h"
#include "save/TSongList.h"
#include "tests/save/SaveTestSupport.h"

using namespace save_test;
namespace fmt = save_format;

namespace {

using Bytes = std::vector<uint8_t>;

// Every save file starts with these 8 bytes. The loader checks the magic and bytes 4 and 5, and
// ignores bytes 6 and 7.
const Bytes kHeader = {'Q', 'L', 'I', 'N', 0x00, 0x01, 0x00, 0x00};

// The coded form of image, made with the coder alone, so the file layout below is written by the
// test and not by the code under test.
Bytes Coded(const Bytes& image)
{
    // A fresh coder for each call keeps the output independent of any earlier coding.
    auto coder = std::make_unique<LuRangeEncode>();
    // The buffer leaves room for output larger than the input and is cut to the coder's result
    // length afterwards.
    Bytes out(image.size() * 2 + 64);
    // These are EXPECT rather than ASSERT because the helper returns a value.
    EXPECT_TRUE(coder->PrepareCoder());
    EXPECT_TRUE(coder->EncodeBuffer(image.data(), out.data(), static_cast<int32_t>(image.size()),
                                    static_cast<int32_t>(out.size())));
    out.resize(static_cast<size_t>(coder->ResultLength()));
    return out;
}

// A slot file is the header followed directly by the coded image, with no size field.
Bytes HandMadeSlotFile(const Bytes& image, Bytes header = kHeader)
{
    Bytes file = std::move(header);
    const Bytes stream = Coded(image);
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// A system file puts the declared image size in bytes 8..11 and the stream after it. The size is a
// parameter so tests can declare sizes that do not match the image.
Bytes HandMadeSystemFile(const Bytes& image, uint32_t declaredSize)
{
    Bytes file = kHeader;
    file.resize(12);
    PutU32(file, 8, declaredSize);
    const Bytes stream = Coded(image);
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// The layout is: the live block's 97580 bytes at 0, the snapshot's at 97580, and zeros from 195160
// to the end. The total length is exact: one byte more or less is refused.
Bytes SlotImage(const TGameState& live, const TGameState& sceneStart)
{
    Bytes image(342620, 0);
    std::memcpy(image.data(), &live, 97580);
    std::memcpy(image.data() + 97580, &sceneStart, 97580);
    return image;
}

// Both blocks are the same reset state. This is the image SaveSlot must produce for a reset game.
Bytes ResetSlotImage()
{
    auto reset = std::make_unique<TGameState>();
    ResetGameState(*reset);
    return SlotImage(*reset, *reset);
}

// The system data region of a system save image, from reset data, with the read history after it.
Bytes SystemImage(const Bytes& history)
{
    // The system data region is 13464 bytes, so an honest declared size is 13464 plus the history
    // length.
    auto reset = std::make_unique<TSystemData>();
    ResetSystemData(*reset);
    Bytes image(13464);
    std::memcpy(image.data(), reset.get(), 13464);
    image.insert(image.end(), history.begin(), history.end());
    return image;
}

// A history with one record: script 7, stamp 99, messages 5..9 read.
Bytes OneRecordHistory()
{
    // The 24 bytes are: used 24, one record, 4 range bytes, script 7, stamp 99, and one range with
    // first 5 in the low half and last 9 in the high half.
    Bytes h(24, 0);
    PutU32(h, 0, 24);
    PutU32(h, 4, 1);
    PutU32(h, 8, 4);
    PutU32(h, 12, 7);
    PutU32(h, 16, 99);
    PutU32(h, 20, 5 | 9u << 16);
    return h;
}

// The comparison is byte for byte over the whole struct, so any difference fails, padding
// included.
bool SameBlock(const TGameState& a, const TGameState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameData(const TSystemData& a, const TSystemData& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// folder_ is declared before files_, so the folder exists and its path is set when files_ is built
// from it.
class SaveFiles : public ::testing::Test {
protected:
    // An empty path would make every save fail for an unrelated reason, so the test stops at once.
    void SetUp() override { ASSERT_FALSE(folder_.Path().empty()); }

    TempFolder folder_;
    TSaveFiles files_{folder_.Path()};
};

TEST_F(SaveFiles, SystemSaveRoundTripsDataAndHistory)
{
    auto data = PlayedSystemData();
    TReadHistory history;
    // Message 65535 checks the top of the 16-bit range, and script 900 adds a second record.
    history.ScriptLoaded(3, 0xABCD);
    for (int n : {1, 2, 3, 40, 41, 65535})
        history.MarkRead(3, n);
    history.ScriptLoaded(900, 1);
    history.MarkRead(900, 0);
    ASSERT_TRUE(files_.SaveSystem(*data, history));

    auto loaded = std::make_unique<TSystemData>();
    ResetSystemData(*loaded);
    TReadHistory loadedHistory;
    ASSERT_TRUE(files_.LoadSystem(*loaded, loadedHistory));
    EXPECT_TRUE(SameData(*data, *loaded));
    // The value is wider than 32 bits, so a truncated play-time field would show here.
    EXPECT_EQ(loaded->playTimeMs, 0x0000123456789ABCull);
    ASSERT_EQ(loadedHistory.Used(), history.Used());
    EXPECT_EQ(std::memcmp(loadedHistory.Data(), history.Data(), history.Used()), 0);
    EXPECT_TRUE(loadedHistory.WasRead(3, 65535));
    EXPECT_TRUE(loadedHistory.WasRead(900, 0));
    EXPECT_FALSE(loadedHistory.WasRead(3, 4));
    // Only the final file is left in the folder, with no temporary file beside it.
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"QLCnSys.sav"});
}

TEST_F(SaveFiles, SlotRoundTripsBothBlocksAndThePeekShowsTheCalendar)
{
    auto live = PlayedState(0);
    auto start = PlayedState(1);
    ASSERT_TRUE(files_.SaveSlot(7, *live, *start));
    // Slot numbers are written with two digits in the file name.
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"QLCn07.sav"});

    auto loadedLive = std::make_unique<TGameState>();
    auto loadedStart = std::make_unique<TGameState>();
    ResetGameState(*loadedLive);
    ResetGameState(*loadedStart);
    ASSERT_TRUE(files_.LoadSlot(7, *loadedLive, *loadedStart));
    EXPECT_TRUE(SameBlock(*live, *loadedLive));
    EXPECT_TRUE(SameBlock(*start, *loadedStart));

    // The file time is taken from the file system, in local time, to the minute.
    const time_t written = 1700000000 + 17;
    // The access and modification times are both set to written. The extra 17 seconds stay inside
    // one minute.
    const struct timeval times[2] = {{written, 0}, {written, 0}};
    ASSERT_EQ(::utimes((folder_ / "QLCn07.sav").c_str(), times), 0);
    // The expected file time is worked out with the same local-time conversion the peek is checked
    // against.
    std::tm local{};
    ::localtime_r(&written, &local);

    // The calendar fields are read from the live block; the file fields come from the modification
    // time.
    const TSlotInfo info = files_.PeekSlot(7);
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.month, 3);
    EXPECT_EQ(info.day, 14);
    EXPECT_EQ(info.hour, 21);
    EXPECT_EQ(info.minute, 5);
    ASSERT_TRUE(info.hasFileTime);
    EXPECT_EQ(info.year, local.tm_year + 1900);
    EXPECT_EQ(info.fileMonth, local.tm_mon + 1);
    EXPECT_EQ(info.fileDay, local.tm_mday);
    EXPECT_EQ(info.fileHour, local.tm_hour);
    EXPECT_EQ(info.fileMinute, local.tm_min);

    // found is false when there is no file. The broken-file test shows that a present but unusable
    // file gives found true and exists false.
    EXPECT_FALSE(files_.PeekSlot(8).exists);
    EXPECT_FALSE(files_.PeekSlot(8).found);
}

// Peeking, loading and saving meet the same file whatever the case of its name's letters.
TEST_F(SaveFiles, ASlotFileNamedInOtherLettersIsTheSlotForEveryOperation)
{
    auto live = PlayedState(0);
    auto start = PlayedState(1);
    ASSERT_TRUE(files_.SaveSlot(7, *live, *start));
    // The file is renamed to a lower-case name with an upper-case extension.
    std::filesystem::rename(folder_ / "QLCn07.sav", folder_ / "qlcn07.SAV");
    const TSlotInfo info = files_.PeekSlot(7);
    EXPECT_TRUE(info.found);
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.month, 3);
    // The blocks are prefilled with a different state, so SameBlock proves the load really wrote
    // them.
    auto loaded = PlayedState(4);
    auto loadedStart = PlayedState(4);
    ASSERT_TRUE(files_.LoadSlot(7, *loaded, *loadedStart));
    EXPECT_TRUE(SameBlock(*live, *loaded));
    // The save must reuse the differently named file; otherwise two files for slot 7 would be
    // left.
    ASSERT_TRUE(files_.SaveSlot(7, *PlayedState(2), *start));
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"qlcn07.SAV"}) << "written over, not beside it";
}

TEST_F(SaveFiles, FilesStartWithTheHeaderWorkedOutByHand)
{
    auto data = std::make_unique<TSystemData>();
    ResetSystemData(*data);
    TReadHistory empty;
    ASSERT_TRUE(files_.SaveSystem(*data, empty));
    const Bytes system = ReadFile(folder_ / "QLCnSys.sav");
    // "QLIN", version 0x00 0x01, two zero bytes, then U = 13,464 + 8 = 13,472 = 0x34A0 little-endian,
    // then the coded stream, whose first byte is always 0.
    const Bytes systemStart = {'Q', 'L', 'I', 'N', 0x00, 0x01, 0x00, 0x00, 0xA0, 0x34, 0x00, 0x00, 0x00};
    // The file must be longer than the expected prefix before the prefix is compared.
    ASSERT_GT(system.size(), systemStart.size());
    EXPECT_EQ(Bytes(system.begin(), system.begin() + 13), systemStart);

    auto state = std::make_unique<TGameState>();
    ResetGameState(*state);
    ASSERT_TRUE(files_.SaveSlot(1, *state, *state));
    const Bytes slot = ReadFile(folder_ / "QLCn01.sav");
    // A slot file has no size field, so the stream's first byte follows the header at offset 8.
    const Bytes slotStart = {'Q', 'L', 'I', 'N', 0x00, 0x01, 0x00, 0x00, 0x00};
    ASSERT_GT(slot.size(), slotStart.size());
    EXPECT_EQ(Bytes(slot.begin(), slot.begin() + 9), slotStart);
    // The slot's stream is exactly the coded image laid out by hand, coded by a fresh coder.
    EXPECT_EQ(Bytes(slot.begin() + 8, slot.end()), Coded(ResetSlotImage()));
}

TEST_F(SaveFiles, SlotBuiltByHandLoadsFieldsFromTheirOffsets)
{
    Bytes image = ResetSlotImage();
    // Calendar bytes of the live block and of the snapshot; a trailer of 5 bytes the game ignores.
    const uint8_t liveClock[4] = {11, 30, 23, 59};
    // The four calendar bytes are month, day, hour and minute, as the assertions below read them
    // back.
    const uint8_t startClock[4] = {6, 1, 0, 0};
    // The calendar sits at offset 3448 in a block, so the snapshot's copy is at 97580+3448.
    std::memcpy(&image[3448], liveClock, 4);
    std::memcpy(&image[97580 + 3448], startClock, 4);
    PutU32(image, 97580 + 4564, 321);  // the snapshot's script number
    // At 195160, just past the two blocks, the word 5 gives the length of the five trailer bytes
    // that follow.
    PutU32(image, 195160, 5);
    std::memcpy(&image[195164], "extra", 5);
    // Bytes 6 and 7 of the header are not part of the check.
    Bytes header = kHeader;
    // Junk in bytes 6 and 7 must not stop the load.
    header[6] = 0xEE;
    header[7] = 0x77;
    WriteFile(folder_ / "QLCn42.sav", HandMadeSlotFile(image, header));

    auto live = std::make_unique<TGameState>();
    auto start = std::make_unique<TGameState>();
    ASSERT_TRUE(files_.LoadSlot(42, *live, *start));
    EXPECT_EQ(live->month, 11);
    EXPECT_EQ(live->day, 30);
    EXPECT_EQ(live->hour, 23);
    EXPECT_EQ(live->minute, 59);
    EXPECT_EQ(start->month, 6);
    EXPECT_EQ(start->scriptNumber, 321);
    // The script number was set only in the snapshot. The live block keeping 0 shows the two
    // blocks are not swapped.
    EXPECT_EQ(live->scriptNumber, 0);
    // The peek shows the live block's month, not the snapshot's.
    EXPECT_EQ(files_.PeekSlot(42).month, 11);
}

TEST_F(SaveFiles, SystemSaveBuiltByHandLoadsFieldsFromTheirOffsets)
{
    Bytes image = SystemImage(OneRecordHistory());
    // The play time is 50 hours plus 1 ms.
    const uint64_t playTime = 3600000ull * 50 + 1;
    std::memcpy(&image[56], &playTime, 8);
    std::memcpy(&image[64], "QL07", 4);
    // Score tables start at 1088, with 256 records of 16 bytes each, so table 2, record 0 is at
    // 1088+8192=9280.
    PutU32(image, 1088 + 16 * 256 * 2, 5000);  // hard table, record 0: score
    // Song unlock flags start at 13440, so this sets flag 7.
    image[13440 + 7] = 1;
    WriteFile(folder_ / "QLCnSys.sav", HandMadeSystemFile(image, static_cast<uint32_t>(image.size())));

    auto data = std::make_unique<TSystemData>();
    ResetSystemData(*data);
    TReadHistory history;
    ASSERT_TRUE(files_.LoadSystem(*data, history));
    EXPECT_EQ(data->playTimeMs, playTime);
    EXPECT_EQ(std::string(data->songTags[0], 4), "QL07");
    EXPECT_EQ(data->scores[2][0].score, 5000);
    EXPECT_EQ(data->songUnlocked[7], 1);
    for (int n = 5; n <= 9; ++n)
        EXPECT_TRUE(history.WasRead(7, n)) << n;
    EXPECT_FALSE(history.WasRead(7, 4));
    EXPECT_FALSE(history.WasRead(7, 10));
}

// 79000 is the largest declared size accepted. The 0xFF bytes fill the history region. Loading
// restores the data and returns true, but leaves the caller's history as it was.
TEST_F(SaveFiles, TheLargestSystemImageRestoresTheDataButNotTheHistory)
{
    Bytes image = SystemImage({});
    image.resize(79000, 0xFF);
    const uint64_t playTime = 77;
    std::memcpy(&image[56], &playTime, 8);
    WriteFile(folder_ / "QLCnSys.sav", HandMadeSystemFile(image, 79000));

    auto data = std::make_unique<TSystemData>();
    ResetSystemData(*data);
    TReadHistory history;
    history.ScriptLoaded(1, 1);
    history.MarkRead(1, 1);
    ASSERT_TRUE(files_.LoadSystem(*data, history));
    EXPECT_EQ(data->playTimeMs, 77u);
    EXPECT_TRUE(history.WasRead(1, 1));
}

TEST_F(SaveFiles, UnsafeSongTagsAreDroppedOnLoadWithTheirScores)
{
    auto data = PlayedSystemData();
    // A tag containing path characters is written out, and a valid tag is placed two entries
    // later.
    std::memcpy(data->songTags[0], "..\\a", 4);
    std::memcpy(data->songTags[2], "QL05", 4);
    // The score for table 0, record 2 belongs to the song at index 2.
    data->scores[0][2].score = 555;
    ASSERT_TRUE(files_.SaveSystem(*data, TReadHistory()));

    auto loaded = std::make_unique<TSystemData>();
    ResetSystemData(*loaded);
    TReadHistory history;
    ASSERT_TRUE(files_.LoadSystem(*loaded, history));
    // After the load the bad tag is gone and the later entries close up by one. Each score moves
    // with its tag, so [0][2] becomes [0][1].
    EXPECT_EQ(song_list::Count(*loaded), 2);
    EXPECT_EQ(std::string(loaded->songTags[0], 4), "NB03");
    EXPECT_EQ(loaded->scores[2][0].score, 98765);
    EXPECT_EQ(std::string(loaded->songTags[1], 4), "QL05");
    EXPECT_EQ(loaded->scores[0][1].score, 555);
}

// Each case pairs a label for failure messages with a function that builds the file bytes.
struct BrokenFile {
    const char* what;
    std::function<Bytes()> make;
};

Bytes Truncated(Bytes bytes, size_t size)
{
    // The size is capped at the input's length, so a cut longer than the file leaves it whole.
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

Bytes Flipped(Bytes bytes, size_t at, uint8_t mask)
{
    // at() throws for an offset past the end, so a bad case fails loudly instead of writing out of
    // bounds.
    bytes.at(at) ^= mask;
    return bytes;
}

Bytes ValidSlotFile()
{
    return EncodeSlotSave(*PlayedState(0), *PlayedState(1));
}

// The spoiled blocks are coded by hand, so the stream decodes cleanly and only block validation
// can refuse it.
Bytes SlotFileWith(const std::function<void(TGameState& live, TGameState& start)>& spoil)
{
    auto live = PlayedState(0);
    auto start = PlayedState(1);
    spoil(*live, *start);
    return HandMadeSlotFile(SlotImage(*live, *start));
}

TEST_F(SaveFiles, BrokenSlotFilesAreRefusedAndChangeNothing)
{
    const Bytes valid = ValidSlotFile();
    // The file must be over 40 bytes, so every cut below is shorter than the whole file.
    ASSERT_GT(valid.size(), 40u);
    const size_t n = valid.size();
    // The cases cover cuts at every stage of the file, the magic and version bytes, the file size
    // limit plus one, a file of the other kind, an image one byte off, and blocks that decode but
    // fail validation. The last case shows the snapshot is validated as well as the live block.
    const BrokenFile cases[] = {
        {"empty", [] { return Bytes{}; }},
        {"magic only", [&] { return Truncated(valid, 4); }},
        {"header only", [&] { return Truncated(valid, 8); }},
        {"header and one byte", [&] { return Truncated(valid, 9); }},
        {"cut after a few stream bytes", [&] { return Truncated(valid, 20); }},
        {"cut in half", [&] { return Truncated(valid, n / 2); }},
        {"cut before the closing bytes", [&] { return Truncated(valid, n - 5); }},
        {"wrong magic", [&] { return Flipped(valid, 3, 0x20); }},
        {"version 1.0", [&] { Bytes b = valid; b[4] = 0x01; b[5] = 0x00; return b; }},
        {"flipped byte early in the stream", [&] { return Flipped(valid, 12, 0x10); }},
        {"flipped byte in the middle", [&] { return Flipped(valid, n / 2, 0x01); }},
        {"larger than any file the encoder can make",
         [&] { Bytes b = valid; b.resize(static_cast<size_t>(fmt::kSlotFileLimit) + 1); return b; }},
        {"foreign text", [] { const std::string t(5000, 'z'); return Bytes(t.begin(), t.end()); }},
        {"a system save", [] { return EncodeSystemSave(*PlayedSystemData(), TReadHistory()); }},
        {"image one byte short",
         [] { Bytes image = ResetSlotImage(); image.pop_back(); return HandMadeSlotFile(image); }},
        {"image one byte long",
         [] { Bytes image = ResetSlotImage(); image.push_back(0); return HandMadeSlotFile(image); }},
        {"stack pointer 257", [] { return SlotFileWith([](TGameState& s, TGameState&) { s.stackPointer = 257; }); }},
        {"call depth 65", [] { return SlotFileWith([](TGameState& s, TGameState&) { s.callDepth = 65; }); }},
        {"log index 1000", [] { return SlotFileWith([](TGameState& s, TGameState&) { s.logWrite = 1000; }); }},
        {"month 13 in the snapshot",
         [] { return SlotFileWith([](TGameState&, TGameState& start) { start.month = 13; }); }},
    };
    // The sentinels are copied into the blocks before each case, so any write by a refused load
    // shows as a difference.
    auto sentinelLive = PlayedState(4);
    auto sentinelStart = PlayedState(5);
    auto live = std::make_unique<TGameState>();
    auto start = std::make_unique<TGameState>();
    for (const BrokenFile& c : cases) {
        const Bytes bytes = c.make();
        WriteFile(folder_ / "QLCn05.sav", bytes);
        *live = *sentinelLive;
        *start = *sentinelStart;
        EXPECT_FALSE(files_.LoadSlot(5, *live, *start)) << c.what;
        EXPECT_TRUE(SameBlock(*live, *sentinelLive)) << c.what;
        EXPECT_TRUE(SameBlock(*start, *sentinelStart)) << c.what;
        // The file is there, so found is true, but it is not a usable save, so exists is false.
        const TSlotInfo peek = files_.PeekSlot(5);
        EXPECT_TRUE(peek.found) << c.what;
        EXPECT_FALSE(peek.exists) << c.what;
        // Decoding the bytes directly must refuse them in the same way and must also leave the
        // block untouched.
        EXPECT_FALSE(DecodeSlotSave(bytes.data(), bytes.size(), *live, *start)) << c.what;
        EXPECT_TRUE(SameBlock(*live, *sentinelLive)) << c.what;
    }
    // The untouched file still loads, so every refusal above came from the damage.
    WriteFile(folder_ / "QLCn05.sav", valid);
    // The valid file still loads, which proves the fixed slot, path and blocks were not the cause
    // of the refusals.
    EXPECT_TRUE(files_.LoadSlot(5, *live, *start));
}

Bytes ValidSystemFile()
{
    TReadHistory history;
    history.ScriptLoaded(2, 2);
    history.MarkRead(2, 10);
    history.MarkRead(2, 30);
    return EncodeSystemSave(*PlayedSystemData(), history);
}

// The image is honest, and only the declared size in the header varies.
Bytes SystemFileDeclaring(uint32_t declared)
{
    Bytes image = SystemImage(OneRecordHistory());
    return HandMadeSystemFile(image, declared);
}

// The declared size matches the image, so only the history checks can refuse the file.
Bytes SystemFileWithHistory(const std::function<void(Bytes&)>& spoil)
{
    Bytes history = OneRecordHistory();
    spoil(history);
    const Bytes image = SystemImage(history);
    return HandMadeSystemFile(image, static_cast<uint32_t>(image.size()));
}

TEST_F(SaveFiles, BrokenSystemSavesAreRefusedKeptAsideAndChangeNothing)
{
    const Bytes valid = ValidSystemFile();
    const size_t n = valid.size();
    // This is the honest size for OneRecordHistory: 13464 data bytes plus the 24-byte history.
    const uint32_t actual = 13464 + 24;
    // Declared sizes are refused below the data region, above 79000, and at one byte either side
    // of the real image. A damaged history refuses the whole file.
    const BrokenFile cases[] = {
        {"empty", [] { return Bytes{}; }},
        {"header only", [&] { return Truncated(valid, 8); }},
        {"no stream", [&] { return Truncated(valid, 12); }},
        {"one stream byte", [&] { return Truncated(valid, 13); }},
        {"cut in half", [&] { return Truncated(valid, n / 2); }},
        {"cut before the closing bytes", [&] { return Truncated(valid, n - 5); }},
        {"wrong magic", [&] { return Flipped(valid, 0, 0x01); }},
        {"version 0.0", [&] { return Flipped(valid, 5, 0x01); }},
        {"flipped stream byte", [&] { return Flipped(valid, 14, 0x08); }},
        {"larger than any file the encoder can make",
         [&] { Bytes b = valid; b.resize(static_cast<size_t>(fmt::kSystemFileLimit) + 1); return b; }},
        {"a slot save", [] { return ValidSlotFile(); }},
        {"size below the system data", [] { return SystemFileDeclaring(13463); }},
        {"size above the largest image", [] { return SystemFileDeclaring(79001); }},
        {"size 4 GiB", [] { return SystemFileDeclaring(0xFFFFFFFFu); }},
        {"size one short of the stream", [&] { return SystemFileDeclaring(actual - 1); }},
        {"size one past the stream", [&] { return SystemFileDeclaring(actual + 1); }},
        {"history shorter than its header", [] {
             // A 4-byte history is shorter than the 8-byte history header.
             Bytes image = SystemImage({8, 0, 0, 0});
             return HandMadeSystemFile(image, static_cast<uint32_t>(image.size()));
         }},
        {"history used past the file", [] { return SystemFileWithHistory([](Bytes& h) { PutU32(h, 0, 4000); }); }},
        {"history used 70000", [] { return SystemFileWithHistory([](Bytes& h) { PutU32(h, 0, 70000); }); }},
        {"range bytes not a multiple of 4", [] { return SystemFileWithHistory([](Bytes& h) { PutU32(h, 8, 2); }); }},
        {"range bytes past the record", [] { return SystemFileWithHistory([](Bytes& h) { PutU32(h, 8, 400); }); }},
        {"reversed range", [] { return SystemFileWithHistory([](Bytes& h) { PutU32(h, 20, 9 | 5u << 16); }); }},
        {"record count past the records", [] { return SystemFileWithHistory([](Bytes& h) { PutU32(h, 4, 3); }); }},
    };
    // Changing sysVars[0] makes the sentinel differ from reset data, so a load that reset the data
    // would be caught.
    auto sentinel = PlayedSystemData();
    sentinel->sysVars[0] = 4242;
    auto data = std::make_unique<TSystemData>();
    for (const BrokenFile& c : cases) {
        const Bytes bytes = c.make();
        WriteFile(folder_ / "QLCnSys.sav", bytes);
        // Removing the .bad file from the previous case leaves the entry check below with exactly
        // one file to find.
        std::filesystem::remove(folder_ / "QLCnSys.sav.bad");
        *data = *sentinel;
        // The caller's history has its own record, to show a refused load neither clears it nor
        // adds to it.
        TReadHistory history;
        history.ScriptLoaded(6, 6);
        history.MarkRead(6, 6);
        const int32_t usedBefore = history.Used();
        EXPECT_FALSE(files_.LoadSystem(*data, history)) << c.what;
        EXPECT_TRUE(SameData(*data, *sentinel)) << c.what;
        EXPECT_EQ(history.Used(), usedBefore) << c.what;
        EXPECT_TRUE(history.WasRead(6, 6)) << c.what;
        // The refused file is kept aside, byte for byte, where the next save cannot overwrite it.
        EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"QLCnSys.sav.bad"}) << c.what;
        EXPECT_EQ(ReadFile(folder_ / "QLCnSys.sav.bad"), bytes) << c.what;
    }
    // The honest file loads afterwards, so every refusal came from the damage.
    WriteFile(folder_ / "QLCnSys.sav", valid);
    TReadHistory history;
    EXPECT_TRUE(files_.LoadSystem(*data, history));
}

TEST_F(SaveFiles, MissingFilesAndFoldersInTheirPlaceLoadNothing)
{
    auto data = PlayedSystemData();
    // A copy of the data before the load, used to check that nothing changed.
    const auto before = *data;
    TReadHistory history;
    EXPECT_FALSE(files_.LoadSystem(*data, history));
    EXPECT_TRUE(SameData(*data, before));
    EXPECT_TRUE(folder_.Entries().empty()) << "a missing system save is not kept aside";

    auto live = PlayedState(0);
    auto start = PlayedState(0);
    EXPECT_FALSE(files_.LoadSlot(3, *live, *start));
    // A folder with a slot file's name must be treated as no slot at all.
    std::filesystem::create_directory(folder_ / "QLCn03.sav");
    EXPECT_FALSE(files_.LoadSlot(3, *live, *start));
    EXPECT_FALSE(files_.PeekSlot(3).exists);
    EXPECT_FALSE(files_.PeekSlot(3).found) << "a folder is not a slot file";
    // Saving over a folder fails and leaves the folder.
    EXPECT_FALSE(files_.SaveSlot(3, *live, *start));
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "QLCn03.sav"));
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"QLCn03.sav"});
}

TEST_F(SaveFiles, SlotNumbersOutsideTheFileRangeAndAnEmptyFolderAreRefused)
{
    auto live = PlayedState(0);
    auto start = PlayedState(0);
    // Slot file names have two digits, so only 0..99 get a path. INT32_MIN checks the far negative
    // end.
    for (int32_t number : {-1, 100, 1000, INT32_MIN}) {
        EXPECT_EQ(files_.SlotPath(number), "") << number;
        EXPECT_FALSE(files_.SaveSlot(number, *live, *start)) << number;
        EXPECT_FALSE(files_.LoadSlot(number, *live, *start)) << number;
        EXPECT_FALSE(files_.PeekSlot(number).exists) << number;
    }
    EXPECT_EQ(files_.SlotPath(0), folder_ / "QLCn00.sav");
    EXPECT_EQ(files_.SlotPath(99), folder_ / "QLCn99.sav");
    // The refused saves created no file.
    EXPECT_TRUE(folder_.Entries().empty());

    // With an empty folder path, saves fail and no system path is given.
    const TSaveFiles nowhere("");
    EXPECT_FALSE(nowhere.SaveSlot(1, *live, *start));
    EXPECT_FALSE(nowhere.SaveSystem(*PlayedSystemData(), TReadHistory()));
    EXPECT_EQ(nowhere.SystemPath(), "");
}

TEST_F(SaveFiles, AFolderRemovedWhileTheGameRunsIsMadeAgain)
{
    // The save folder is two levels below the test folder, and the whole user tree is removed
    // after the first save.
    const std::string nested = folder_ / "user/saves";
    const TSaveFiles files(nested);
    auto state = PlayedState(0);
    ASSERT_TRUE(files.SaveSlot(2, *state, *state));
    std::filesystem::remove_all(folder_ / "user");
    // The system save creates the removed folders again and then writes its file.
    EXPECT_TRUE(files.SaveSystem(*PlayedSystemData(), TReadHistory()));
    EXPECT_TRUE(std::filesystem::is_regular_file(nested + "/QLCnSys.sav"));
}

TEST_F(SaveFiles, AFailedWriteKeepsThePreviousFile)
{
    auto firstLive = PlayedState(0);
    auto data = PlayedSystemData();
    TReadHistory history;
    ASSERT_TRUE(files_.SaveSlot(9, *firstLive, *firstLive));
    ASSERT_TRUE(files_.SaveSystem(*data, history));
    const Bytes slotBefore = ReadFile(folder_ / "QLCn09.sav");
    const Bytes systemBefore = ReadFile(folder_ / "QLCnSys.sav");

    auto secondLive = PlayedState(2);
    data->sysVars[1] = 99;
    {
        // The size limit applies only to the two saves inside these braces, and both must fail.
        const FileSizeLimit limit(64);
        EXPECT_FALSE(files_.SaveSlot(9, *secondLive, *secondLive));
        EXPECT_FALSE(files_.SaveSystem(*data, history));
    }
    EXPECT_EQ(ReadFile(folder_ / "QLCn09.sav"), slotBefore);
    EXPECT_EQ(ReadFile(folder_ / "QLCnSys.sav"), systemBefore);
    // A failed write leaves no temporary file, and the earlier file keeps its bytes.
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"QLCn09.sav", "QLCnSys.sav"})) << "no temporary file is left";

    auto live = std::make_unique<TGameState>();
    auto start = std::make_unique<TGameState>();
    ASSERT_TRUE(files_.LoadSlot(9, *live, *start));
    // The slot still loads the first state, not the second.
    EXPECT_TRUE(SameBlock(*live, *firstLive));

    // A folder that cannot hold files (a plain file in its place) fails the same way.
    WriteFile(folder_ / "notafolder", {1, 2, 3});
    // The folder path names a plain file, so no save file can be created under it.
    const TSaveFiles blocked(folder_ / "notafolder");
    EXPECT_FALSE(blocked.SaveSlot(1, *live, *start));
    EXPECT_FALSE(blocked.SaveSystem(*data, history));
}

// Coding the same input twice gives the same bytes, so no coder state is carried from one file to
// the next.
TEST(SaveCodec, EachFileIsCodedIndependently)
{
    auto live = PlayedState(0);
    const Bytes first = EncodeSlotSave(*live, *live);
    const Bytes second = EncodeSlotSave(*live, *live);
    EXPECT_EQ(first, second);
    auto data = PlayedSystemData();
    EXPECT_EQ(EncodeSystemSave(*data, TReadHistory()), EncodeSystemSave(*data, TReadHistory()));
}

} // namespace
