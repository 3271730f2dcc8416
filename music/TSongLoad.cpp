#include "music/TSongLoad.h"

#include "engine/base/LuFileStream.h"
#include "engine/base/LuNativePath.h"
#include "engine/base/LuTextLines.h"
#include "engine/image/LuImageLoad.h"
#include "music/SongFolder.h"
#include "music/SongText.h"
#include "music/TMusicIO.h"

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

bool MountSongSources(TSongData& song, const LuStrW& songFolder, int32_t level, TSongLog& log)
{
    song.chartFiles = std::make_unique<LuFileSystem>();
    song.keyFiles = std::make_unique<LuFileSystem>();
    bool ok = true;
    const LuStrW chart = ChartSetPath(songFolder, level);
    song.chartSet = level < 2 ? "song" : level == 2 ? "event" : "event" + std::to_string(level - 1);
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
        total += std::max<int64_t>(stream->GetSize(), 0);
        if (total > kMaxKeySoundBytes) {
            log.Add("key/" + keyName, 0, "the key sounds are larger than 64 MiB together");
            return false;
        }
        if (options.memorySaving) {
            song.keyStreams[i] = std::move(stream);
            continue;
        }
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

void LoadTitlePlate(TSongData& song)
{
    song.titlePlate.reset();
    song.titleAlpha.reset();
    std::unique_ptr<LuImage> image;
    std::unique_ptr<LuAlpha> alpha;
    if (song.chartFiles->Exists("curtain_cn.png") && CreateImageFromFile("curtain_cn.png", *song.chartFiles, image, alpha)) {
        song.titlePlate = std::move(image);
        song.titleAlpha = std::move(alpha);
    }
}

bool OpenBackingTrack(const LuStrW& songFolder, TMusicSound& sound, const TSongLoadOptions& options, TSongLog& log)
{
    static const char16_t* const kExtensions[] = {u".ogg", u".adp", u".wav"};
    for (const char16_t* ext : kExtensions) {
        const LuStrW path = songFolder + u"\\song" + ext;
        if (LuNativePathKind(LuNativePath(path)) != LuPathKind::kFile)
            continue;
        const std::string file = "song" + LuStrW(ext).ToUtf8();
        if (ext[1] == u'a') {
            log.Add(file, 0, "ADP backing tracks cannot be played (use song.ogg or song.wav)");
            return false;
        }
        auto stream = std::make_unique<LuFileStreamW>(path, LuFileStreamW::kRead);
        if (!stream->IsOpen()) {
            log.Add(file, 0, "cannot be opened");
            return false;
        }
        if (!sound.OpenTrack(std::move(stream), ext[1] == u'o' ? kSoundOgg : kSoundWave, options.mainVolume)) {
            log.Add(file, 0, "cannot be decoded as a sound");
            return false;
        }
        return true;
    }
    log.Add("song.ogg", 0, "no backing track (song.ogg or song.wav) in the song folder");
    return false;
}

void ReleaseSong(TSongData& song, TMusicSound& sound)
{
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
    for (TPictureSlot& slot : song.pictures)
        slot = TPictureSlot{};
    for (TBgAnimation& anim : song.bgAnimations)
        anim = TBgAnimation{};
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
    bool ok = IsSongFolderValid(songFolder, tag, true, nullptr, &log);
    ok = MountSongSources(song, songFolder, options.level, log) && ok;
    const bool chart = song.chartFiles->IsMounted(), keys = song.keyFiles->IsMounted();
    if (chart)
        ReadSongId(song);
    if (keys)
        ok = LoadKeySounds(song, sound, options, log) && ok;
    if (chart) {
        LoadTitlePlate(song);
        ok = LoadChart(song, options, log) && ok;
        ok = LoadDirection(song, sound, options, log) && ok;
    }
    ok = OpenBackingTrack(songFolder, sound, options, log) && ok;
    return ok && log.Ok();
}
