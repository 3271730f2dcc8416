/*
 * Loads a song folder into TSongData in separate steps: mounting the chart set and key-sound
 * sources, reading the SONG.ID version, decoding or keeping key sounds, reading the optional title
 * plate, and probing then opening the backing track. Each step logs its problems into a TSongLog
 * and answers false instead of stopping, so CheckSong can run them all in order and collect every
 * reason a song cannot play. The mounted LuFileSystem objects in TSongData are the shared state:
 * later steps read through song.chartFiles and song.keyFiles, so MountSongSources must run first.
 * ReleaseSong closes streams and sound buffers before it drops those sources.
 */
#include "music/TSongLoad.h"

#include "engine/base/LuFileStream.h"
#include "engine/base/LuNativePath.h"
#include "engine/base/LuTextLines.h"
#include "engine/image/LuImageLoad.h"
#include "engine/sound/LuOggStream.h"
#include "engine/sound/LuWaveStream.h"
#include "music/SongFolder.h"
#include "music/SongPicture.h"
#include "music/SongText.h"
#include "music/TMusicIO.h"

namespace {

// Sample rates a backing track may have: the sound device plays these, and a rate outside them
// is a damaged header rather than a sound.
constexpr uint32_t kMinTrackRate = 1000;
constexpr uint32_t kMaxTrackRate = 192000;
// Chart ticks per second; LengthTicks converts frames with it, so at 44,100 Hz one frame is two
// ticks.
constexpr int64_t kTicksPerSecond = 88200;

// Formats an integer with comma groups. For 1234567 the digit string is 7 long, so commas go in at
// index 4 and then 1, giving 1,234,567; the sign is taken off first and put back in front so it is
// never grouped.
std::string Thousands(int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}

} // namespace

std::string TSongLog::First() const
{
    if (problems_.empty())
        return {};
    const TSongProblem& p = problems_.front();
    std::string text = p.file.empty() ? std::string("song") : p.file;
    if (p.line > 0)
        text += ":" + std::to_string(p.line);
    return text + ": " + p.message;
}

// Opens the file only to read its size, closes it, then loads it whole only when the size is
// within limit. A missing file returns null with tooLarge left false, so callers tell the two null
// cases apart by the flag.
std::unique_ptr<LuMemoryStream> LoadLimited(LuFileSystem& files, const LuStrA& name, int64_t limit, bool* tooLarge)
{
    *tooLarge = false;
    std::unique_ptr<LuStream> probe = files.Open(name);
    if (!probe)
        return nullptr;
    const int64_t size = probe->GetSize();
    files.Close(probe);
    if (size > limit) {
        *tooLarge = true;
        return nullptr;
    }
    return files.Load(name);
}

// The name is upper-cased before the suffix test, so .ogg and .OGG match alike; any other suffix,
// or none, falls back to wave.
int32_t SoundKindOfName(std::string_view name)
{
    const std::string upper = UpperTag(name);
    auto endsWith = [&](std::string_view ext) {
        return upper.size() >= ext.size() && upper.compare(upper.size() - ext.size(), ext.size(), ext) == 0;
    };
    if (endsWith(".OGG"))
        return kSoundOgg;
    if (endsWith(".ADP"))
        return kSoundAdp;
    return kSoundWave;
}

// Frames times 1000 over the rate, in 64 bits so the product cannot wrap: 2,646,000 frames at
// 44,100 Hz give 60,000 ms. A zero rate, as in a track whose header was never read, gives 0
// instead of dividing by zero.
uint32_t TTrackInfo::LengthMs() const
{
    return rate == 0 ? 0 : static_cast<uint32_t>(uint64_t{frames} * 1000 / rate);
}

// The same scaling to 88,200 ticks a second: 2,646,000 frames at 44,100 Hz give 5,292,000 ticks.
int64_t TTrackInfo::LengthTicks() const
{
    return rate == 0 ? 0 : static_cast<int64_t>(uint64_t{frames} * kTicksPerSecond / rate);
}

TTrackInfo ProbeBackingTrack(const LuStrW& songFolder)
{
    // The search order: an .ogg wins over an .adp, and either wins over a .wav, when several are
    // present.
    static const char16_t* const kExtensions[] = {u".ogg", u".adp", u".wav"};
    TTrackInfo track;
    for (const char16_t* ext : kExtensions) {
        const LuStrW path = songFolder + u"\\song" + ext;
        if (LuNativePathKind(LuNativePath(path)) == LuPathKind::kFile) {
            track.file = "song" + LuStrW(ext).ToUtf8();
            track.path = path;
            track.kind = SoundKindOfName(track.file);
            break;
        }
    }
    // When nothing is found, or the track is ADP, which is not decoded here, the result comes back
    // with opened and readable still false.
    if (track.file.empty() || track.kind == kSoundAdp)
        return track;
    // The file stream is local, so it closes on return; pcm is declared after it and is destroyed
    // first, while the stream it reads is still alive.
    LuFileStreamW file(track.path, LuFileStreamW::kRead);
    track.opened = file.IsOpen();
    if (!track.opened)
        return track;
    std::unique_ptr<LuPcmStream> pcm;
    if (track.kind == kSoundOgg)
        pcm = std::make_unique<LuOggStream>(&file);
    else
        pcm = std::make_unique<LuWaveStream>(&file, false);
    // A header the decoder rejects leaves readable false but opened true, which lets
    // OpenBackingTrack tell the two failures apart.
    if (!pcm->IsOpen())
        return track;
    track.readable = true;
    track.channels = pcm->Channels();
    track.rate = pcm->SampleRate();
    track.bits = pcm->BitsPerSample();
    track.frames = pcm->TotalFrames();
    return track;
}

bool TrackPlayable(const TTrackInfo& track, std::string& why)
{
    // The checks run in this order and only the first failing one is reported; a track that passes
    // channels, bits and rate can still fail when its frame count rounds down to 0 ms.
    if (track.channels < 1 || track.channels > 2)
        why = "has " + std::to_string(track.channels) + " channels; a backing track is mono or stereo";
    else if (track.bits != 8 && track.bits != 16)
        why = "has " + std::to_string(track.bits) + "-bit samples; a backing track has 8 or 16";
    else if (track.rate < kMinTrackRate || track.rate > kMaxTrackRate)
        why = "plays at " + Thousands(track.rate) + " Hz; a backing track plays at 1,000 to 192,000 Hz";
    else if (track.LengthMs() == 0)
        why = "lasts 0 ms";
    else
        return true;
    return false;
}

bool MountSongSources(TSongData& song, const LuStrW& songFolder, int32_t level, TSongLog& log)
{
    song.folder = songFolder;
    song.chartFiles = std::make_unique<LuFileSystem>();
    song.keyFiles = std::make_unique<LuFileSystem>();
    bool ok = true;
    const LuStrW chart = ChartSetPath(songFolder, level);
    // Levels 0 and 1 use the set named song, level 2 uses event, and higher levels use event
    // followed by the level minus one, so level 3 gives event2.
    song.chartSet = level < 2 ? "song" : level == 2 ? "event" : "event" + std::to_string(level - 1);
    // Both mounts are tried even when the first fails, so both problems reach the log; the
    // LuFileSystem objects exist either way, and callers test IsMounted.
    if (!MountSongSource(*song.chartFiles, chart)) {
        log.Add(song.chartSet, 0, "the chart set of level " + std::to_string(level) +
                                      " cannot be mounted (neither " + song.chartSet + ".pak nor a folder " +
                                      song.chartSet + ")");
        ok = false;
    }
    if (!MountSongSource(*song.keyFiles, songFolder + u"\\key")) {
        log.Add("key", 0, "the key sounds (key.pak or the folder key) cannot be mounted");
        ok = false;
    }
    return ok;
}

void ReadSongId(TSongData& song)
{
    // 100 is the version kept when SONG.ID is absent or has no lines; otherwise its first line
    // decides.
    song.version = 100;
    std::unique_ptr<LuMemoryStream> id = song.chartFiles->Load("SONG.ID");
    if (!id)
        return;
    LuTextLines lines;
    lines.LoadFromStream(*id);
    if (lines.Count() > 0)
        song.version = SongIdVersion(lines.LineView(0));
}

bool LoadKeySounds(TSongData& song, TMusicSound& sound, const TSongLoadOptions& options, TSongLog& log)
{
    LuFileSystem& files = *song.keyFiles;
    song.keyNames.clear();
    song.keyHash.Clear();
    files.FindFirst("*.*");
    LuStrA name;
    // Collects at most kMaxKeySounds names of 1 to 25 characters; the hash grows by one slot
    // before each insert and maps the upper-cased name to its index in keyNames.
    while (static_cast<int32_t>(song.keyNames.size()) < kMaxKeySounds && files.FindNext(name)) {
        if (name.Length() < 1 || name.Length() > 25)
            continue;
        const std::string upper = UpperTag(name.View());
        song.keyHash.SetCount(static_cast<int32_t>(song.keyNames.size()) + 1);
        song.keyHash.Set(static_cast<int32_t>(song.keyNames.size()), upper, static_cast<int32_t>(song.keyNames.size()));
        song.keyNames.push_back(upper);
    }
    bool ok = true;
    int64_t total = 0;
    const size_t count = song.keyNames.size();
    // Every per-key array is sized to the name count up front, with buffers at -1, so a key that
    // fails later keeps its index with no buffer.
    song.keyKinds.assign(count, kSoundWave);
    song.keyBuffers.assign(count, -1);
    song.keyStreams.clear();
    song.keyStreams.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const std::string& keyName = song.keyNames[i];
        song.keyKinds[i] = SoundKindOfName(keyName);
        std::unique_ptr<LuStream> stream = files.Open(LuStrA(keyName));
        if (!stream) {
            log.Add("key/" + keyName, 0, "cannot be opened");
            ok = false;
            continue;
        }
        // A negative size counts as 0. Sizes add up across keys, and the first key that pushes the
        // running total past kMaxKeySoundBytes ends the whole step at once, leaving the remaining
        // keys without buffers or streams.
        total += std::max<int64_t>(stream->GetSize(), 0);
        if (total > kMaxKeySoundBytes) {
            log.Add("key/" + keyName, 0, "the key sounds are larger than 64 MiB together");
            return false;
        }
        // In memory-saving mode the open stream is kept in keyStreams instead of being decoded, so
        // the buffer handle stays -1 for every key.
        if (options.memorySaving) {
            song.keyStreams[i] = std::move(stream);
            continue;
        }
        // ADP keys get no buffer and are logged as an error; other kinds are decoded at the
        // keyboard volume. The stream is closed either way.
        const int32_t handle = song.keyKinds[i] == kSoundAdp
                                   ? -1
                                   : sound.MakeBuffer(*stream, song.keyKinds[i], options.keyboardVolume);
        files.Close(stream);
        if (handle < 0) {
            log.Add("key/" + keyName, 0,
                    song.keyKinds[i] == kSoundAdp ? "ADP sounds cannot be played (use .ogg or .wav)"
                                                  : "cannot be decoded as a sound");
            ok = false;
            continue;
        }
        song.keyBuffers[i] = handle;
    }
    return ok;
}

void LoadTitlePlate(TSongData& song, TSongLog* log)
{
    static constexpr const char* kPlate = "curtain_cn.png";
    // Any earlier plate is dropped first, so a missing or refused plate leaves none behind.
    song.titlePlate.reset();
    song.titleAlpha.reset();
    if (!song.chartFiles->Exists(kPlate))
        return;
    auto leaveOut = [&](const std::string& why) {
        if (log)
            log->Warn(song.ChartFile(kPlate), 0, why + "; the song is shown without its title plate");
    };
    // The size first: a huge plate is refused before it is given memory.
    std::unique_ptr<LuStream> stream = song.chartFiles->Open(kPlate);
    TPictureSize size;
    const bool sized = stream && ReadPictureSize(*stream, kSongPng, size);
    // The stream is closed before decoding; CreateImageFromFile opens the plate again by name.
    song.chartFiles->Close(stream);
    if (!sized)
        return leaveOut("is not a PNG picture");
    // Each side is checked on its own against the stage size, so a plate that is only too wide or
    // only too tall is refused too.
    if (size.width > kStageWidth || size.height > kStageHeight)
        return leaveOut("is " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                        ", larger than the stage (1280 x 450)");
    std::unique_ptr<LuImage> image;
    std::unique_ptr<LuAlpha> alpha;
    if (!CreateImageFromFile(kPlate, *song.chartFiles, image, alpha))
        return leaveOut("cannot be decoded");
    song.titlePlate = std::move(image);
    song.titleAlpha = std::move(alpha);
}

bool OpenBackingTrack(const LuStrW& songFolder, TMusicSound& sound, const TSongLoadOptions& options, TSongLog& log)
{
    // The probe answers from the header without keeping the file open; the checks below log the
    // reason it left, in order: no file, ADP, not opened or not decoded, header not playable.
    const TTrackInfo track = ProbeBackingTrack(songFolder);
    if (track.file.empty()) {
        log.Add("song.ogg", 0, "no backing track (song.ogg or song.wav) in the song folder");
        return false;
    }
    if (track.kind == kSoundAdp) {
        log.Add(track.file, 0, "ADP backing tracks cannot be played (use song.ogg or song.wav)");
        return false;
    }
    if (!track.readable) {
        log.Add(track.file, 0, track.opened ? "cannot be decoded as a sound" : "cannot be opened");
        return false;
    }
    // A header the device would refuse, or one that gives no length, would end the song at once.
    std::string why;
    if (!TrackPlayable(track, why)) {
        log.Add(track.file, 0, why);
        return false;
    }
    // Anything other than 44,100 Hz 16-bit stereo still plays and only draws a warning.
    if (track.channels != 2 || track.bits != 16 || track.rate != 44100)
        log.Warn(track.file, 0,
                 "is " + Thousands(track.rate) + " Hz, " + std::to_string(track.bits) + "-bit, " +
                     (track.channels == 1 ? "mono" : "stereo") +
                     "; charts are timed for 44,100 Hz 16-bit stereo, so wave timing runs at another speed");
    // A second stream is needed because the probe's stream is already closed; ownership of this
    // one passes to the sound object in OpenTrack.
    auto stream = std::make_unique<LuFileStreamW>(track.path, LuFileStreamW::kRead);
    if (!stream->IsOpen()) {
        log.Add(track.file, 0, "cannot be opened");
        return false;
    }
    if (!sound.OpenTrack(std::move(stream), track.kind, options.mainVolume)) {
        log.Add(track.file, 0, "cannot be decoded as a sound");
        return false;
    }
    return true;
}

void ReleaseSong(TSongData& song, TMusicSound& sound)
{
    // Only valid handles are released; keyBuffers is emptied below, while extraSounds keeps its
    // size with each handle set back to -1.
    for (int32_t& handle : song.keyBuffers)
        if (handle >= 0)
            sound.ReleaseBuffer(handle);
    for (int32_t& handle : song.extraSounds) {
        if (handle >= 0)
            sound.ReleaseBuffer(handle);
        handle = -1;
    }
    sound.CloseTrack();
    song.keyBuffers.clear();
    song.keyStreams.clear();
    // Picture streams come from chartFiles, so they are closed through it while it still exists;
    // the sources themselves are reset last, after every stream that reads them.
    auto close = [&](TPictureSlot& slot) {
        if (song.chartFiles)
            song.chartFiles->Close(slot.stream);
        slot = TPictureSlot{};
    };
    for (TPictureSlot& slot : song.pictures)
        close(slot);
    for (TBgAnimation& anim : song.bgAnimations) {
        for (TPictureSlot& picture : anim.pictures)
            close(picture);
        anim = TBgAnimation{};
    }
    for (auto& character : song.cells)
        for (TCellAnimation& cell : character)
            cell = TCellAnimation{};
    song.titlePlate.reset();
    song.titleAlpha.reset();
    song.commands.clear();
    song.keyFiles.reset();
    song.chartFiles.reset();
}

bool CheckSong(const LuStrW& songFolder, const LuStrA& tag, const TSongLoadOptions& options, TMusicSound& sound,
               TSongData& song, TSongLog& log)
{
    // Each step is written as step && ok so that it runs even after an earlier failure and logs
    // its own problems. Steps that need a source run only when that source mounted: the version,
    // title plate, chart and direction need the chart set, and key sounds need the key files; the
    // backing track is always tried.
    bool ok = IsSongFolderValid(songFolder, tag, true, nullptr, &log);
    ok = MountSongSources(song, songFolder, options.level, log) && ok;
    const bool chart = song.chartFiles->IsMounted(), keys = song.keyFiles->IsMounted();
    if (chart)
        ReadSongId(song);
    if (keys)
        ok = LoadKeySounds(song, sound, options, log) && ok;
    if (chart) {
        LoadTitlePlate(song, &log);
        ok = LoadChart(song, options, log) && ok;
        ok = LoadDirection(song, sound, options, log) && ok;
    }
    ok = OpenBackingTrack(songFolder, sound, options, log) && ok;
    // A step may answer true yet log a problem, so the log is checked too.
    return ok && log.Ok();
}
