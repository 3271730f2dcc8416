// Song data: loading a song folder into TSongData, step by step, all or nothing.
#pragma once

#include "engine/base/LuStr.h"
#include "music/TSongData.h"

#include <cstdint>
#include <string>
#include <string_view>

class TMusicSound;

struct TSongLoadOptions {
    int32_t level = 0;
    int32_t rankMode = 0;  // 0 normal, 1 hard, 2 easy
    bool autoMode = false;
    bool memorySaving = false;
    int32_t keyboardVolume = 100;
    int32_t mainVolume = 100;
    // Decoded cell pictures of one song together stay below this many bytes.
    int64_t cellPictureBudget = int64_t{512} << 20;
};

// Text files of a song larger than this are refused (they would be read whole).
constexpr int64_t kMaxSongTextBytes = int64_t{16} << 20;
// The key sound files of one song together, and one of them at most.
constexpr int64_t kMaxKeySoundBytes = int64_t{64} << 20;

// The whole file in memory, or null when it is missing or larger than limit (tooLarge set).
std::unique_ptr<LuMemoryStream> LoadLimited(LuFileSystem& files, const LuStrA& name, int64_t limit, bool* tooLarge);

// The kind of a sound file by its extension (TSoundKind).
int32_t SoundKindOfName(std::string_view name);

// What the backing track's header says: enough to tell whether the game can play it and for how long.
struct TTrackInfo {
    std::string file;        // "song.ogg", "song.adp" or "song.wav"; empty when there is none
    LuStrW path;
    int32_t kind = -1;       // TSoundKind
    bool opened = false;     // the file could be opened
    bool readable = false;   // it opens as a sound of its kind
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint32_t frames = 0;

    uint32_t LengthMs() const;
    // The length in chart ticks (88,200 a second), the unit note times are given in.
    int64_t LengthTicks() const;
};

// The first of song.ogg, song.adp and song.wav in the song folder that is a file, read as far as
// its header. The file is not kept open.
TTrackInfo ProbeBackingTrack(const LuStrW& songFolder);
// True when the game can play the track; otherwise why not.
bool TrackPlayable(const TTrackInfo& track, std::string& why);

// Each step answers false (with the reasons in the log) when the song cannot be played.
bool MountSongSources(TSongData& song, const LuStrW& songFolder, int32_t level, TSongLog& log);
void ReadSongId(TSongData& song);
bool LoadKeySounds(TSongData& song, TMusicSound& sound, const TSongLoadOptions& options, TSongLog& log);
// The title plate is optional: one that cannot be shown is left out (with a warning when a log is given).
void LoadTitlePlate(TSongData& song, TSongLog* log = nullptr);
// Sorts the notes by time (file order among equal times); warns of notes after the end of the
// backing track, which the play never reaches.
bool LoadChart(TSongData& song, const TSongLoadOptions& options, TSongLog& log);
bool LoadDirection(TSongData& song, TMusicSound& sound, const TSongLoadOptions& options, TSongLog& log);
bool OpenBackingTrack(const LuStrW& songFolder, TMusicSound& sound, const TSongLoadOptions& options, TSongLog& log);

// Releases what the song holds, its sound buffers included (the sources last).
void ReleaseSong(TSongData& song, TMusicSound& sound);

// Every step of a load in order, going on past failures so that every problem is logged;
// the validity test first. True when the game would play the song.
bool CheckSong(const LuStrW& songFolder, const LuStrA& tag, const TSongLoadOptions& options, TMusicSound& sound,
               TSongData& song, TSongLog& log);
