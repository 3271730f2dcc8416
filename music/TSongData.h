// Song data: the records a song folder loads into (chart, key sounds, pictures, cell animations,
// direction commands) and the problems found while loading it.
#pragma once

#include "engine/base/LuFileSystem.h"
#include "engine/base/LuHashTableA.h"
#include "engine/base/LuStr.h"
#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LuStream;

constexpr int32_t kMaxNotes = 1024;          // records; at most 1,023 entries are accepted
constexpr int32_t kLyricUnits = 32767;
constexpr int32_t kMaxKeySounds = 512;
constexpr int32_t kPictureSlots = 32;
constexpr int32_t kBgAnimations = 8;
constexpr int32_t kBgAnimationFrames = 8;
constexpr int32_t kCharacters = 4;
constexpr int32_t kCharacterSets = 32;        // sets 0-31; record 32 is the miss animation
constexpr int32_t kCellFrames = 24;
constexpr int32_t kExtraSounds = 8;
constexpr int32_t kCommandWords = 16384;
// The stage behind the staff: pictures larger than this could never be shown whole.
constexpr int32_t kStageWidth = 1280;
constexpr int32_t kStageHeight = 450;

struct TNoteRecord {
    int32_t time = -1;        // chart ticks (1/88,200 s)
    int32_t secondTime = 0;   // milliseconds
    int32_t sound = -1;
    int32_t key = -1;         // after folding
    int32_t lyric = -1;       // offset in the lyric buffer
    uint8_t autoPlayed = 0;
    uint8_t hiddenStyle = 0;
    int32_t state = 0;        // 0 pending, 1 done, 2-5 just struck
    int32_t line = 0;         // the entry's line in Song.txt, for messages
};

// A picture kept as its opened file until shown: kind 0 BMP, 1 JPEG, 2 PNG.
struct TPictureSlot {
    int32_t kind = -1;
    std::unique_ptr<LuStream> stream;
    bool Present() const { return stream != nullptr; }
};

struct TBgAnimation {
    int32_t count = 0;
    std::array<TPictureSlot, kBgAnimationFrames> pictures;
    std::array<int32_t, kBgAnimationFrames> durations{};
};

struct TCellAnimation {
    int32_t frameCount = 0;
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t columns = 0, rows = 0;
    int32_t mode = 0;  // 0 once, 1 turn, 2 loop, 3 round
    // Shared by every animation that names the same picture file.
    std::shared_ptr<LuImage> picture;
    std::shared_ptr<LuAlpha> alpha;
    std::array<int32_t, kCellFrames> cells{};
    std::array<int32_t, kCellFrames> durations{};
};

// Command opcodes of the direction file.
enum TAnimeOp : int32_t {
    kOpNone = 0, kOpBgPic = 1, kOpBgAnim = 2, kOpChar = 3, kOpCharInt = 4, kOpPos = 5, kOpWave = 6, kOpEnd = 7
};

// One problem with the file and line it was found at (line 0: the file as a whole).
struct TSongProblem {
    std::string file;
    int32_t line = 0;
    std::string message;
};

class TSongLog {
public:
    void Add(std::string file, int32_t line, std::string message)
    {
        problems_.push_back({std::move(file), line, std::move(message)});
    }
    // A remark that does not stop the song from loading.
    void Warn(std::string file, int32_t line, std::string message)
    {
        warnings_.push_back({std::move(file), line, std::move(message)});
    }
    bool Ok() const { return problems_.empty(); }
    const std::vector<TSongProblem>& Problems() const { return problems_; }
    const std::vector<TSongProblem>& Warnings() const { return warnings_; }
    // "file:line: message" for the first problem (empty when none).
    std::string First() const;

private:
    std::vector<TSongProblem> problems_;
    std::vector<TSongProblem> warnings_;
};

// Everything a loaded song holds. Sources are released last (streams may read from them).
struct TSongData {
    std::unique_ptr<LuFileSystem> chartFiles;
    std::unique_ptr<LuFileSystem> keyFiles;
    LuStrW folder;                  // the song folder (the backing track lies there)
    std::string chartSet = "song";  // the chart set's name in the song folder, for messages

    // A chart set file's name as messages show it ("song/Song.txt").
    std::string ChartFile(std::string_view name) const { return chartSet + "/" + std::string(name); }

    int32_t version = 100;
    std::vector<TNoteRecord> notes = std::vector<TNoteRecord>(kMaxNotes);
    int32_t noteCount = 0;
    std::u16string lyrics;  // each lyric followed by its terminating zero

    std::vector<std::string> keyNames;  // upper-cased, table order
    LuHashTableA keyHash;
    std::vector<int32_t> keyKinds;
    std::vector<int32_t> keyBuffers;                      // sound handles (-1 deferred or none)
    std::vector<std::unique_ptr<LuStream>> keyStreams;    // memory saving: kept to decode on demand

    int32_t tempo = 120;
    std::array<TPictureSlot, kPictureSlots> pictures;
    std::array<TBgAnimation, kBgAnimations> bgAnimations;
    std::array<std::array<TCellAnimation, kCharacterSets + 1>, kCharacters> cells;
    std::array<int32_t, kExtraSounds> extraSounds{-1, -1, -1, -1, -1, -1, -1, -1};

    std::vector<int32_t> commands;  // records: length, time, opcode, arguments
    int32_t beforeStart = 0, performStart = 0, afterStart = 0, commandEnd = 0;

    std::unique_ptr<LuImage> titlePlate;
    std::unique_ptr<LuAlpha> titleAlpha;

    const char16_t* Lyric(int32_t offset) const
    {
        return offset >= 0 && offset < static_cast<int32_t>(lyrics.size()) ? lyrics.c_str() + offset : u"";
    }
};
