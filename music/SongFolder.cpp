/*
 * Finds a song's files and checks them before use. SongFolderOf and ChartSetPath build paths, and
 * MountSongSource mounts a chart set as a .pak pack or a plain folder. IsSongFolderValid mounts
 * the song set, or the event set when allowed, into its own LuFileSystem and checks SONG.ID.
 * IsSongValid and LoadSongPicture run that check first, and every function here mounts into a
 * local LuFileSystem that ends with the call.
 */
#include "music/SongFolder.h"

#include "engine/base/LuFileSystem.h"
#include "engine/base/LuNativePath.h"
#include "engine/base/LuTextLines.h"
#include "engine/ui/LuPanelLoad.h"
#include "music/SongText.h"
#include "music/TSongData.h"

LuStrW SongFolderOf(const LuStrA& tag)
{
    // Example: tag "AB12" gives Song\AB12.
    return LuStrW(u"Song\\") + LuStrW::FromUtf8(tag.View());
}

LuStrW ChartSetPath(const LuStrW& songFolder, int32_t level)
{
    // Levels 0 and 1 map to song, 2 to event, 3 to event2 and 4 to event3.
    if (level < 2)
        return songFolder + u"\\song";
    if (level == 2)
        return songFolder + u"\\event";
    return songFolder + u"\\event" + LuStrW::FromUtf8(std::to_string(level - 1));
}

namespace {

LuPathKind KindOf(const LuStrW& path)
{
    return LuNativePathKind(LuNativePath(path));
}

} // namespace

bool MountSongSource(LuFileSystem& files, const LuStrW& path)
{
    const LuStrW pack = path + u".pak";
    // The pack is preferred; if it is absent or fails to mount, a folder of the same name is
    // tried.
    if (KindOf(pack) == LuPathKind::kFile && files.MountPack(pack))
        return true;
    if (KindOf(path) == LuPathKind::kDirectory)
        return files.MountFolder(path);
    return false;
}

bool IsSongFolderValid(const LuStrW& songFolder, const LuStrA& tag, bool acceptEvent, TSongIdInfo* info,
                       TSongLog* log)
{
    // Each failure is logged when a log was given, and the check returns false.
    auto fail = [&](const char* file, int32_t line, const std::string& message) {
        if (log)
            log->Add(file, line, message);
        return false;
    };
    if (!IsSafeSongTag(tag.View()))
        return fail("", 0, "the song tag \"" + tag.Str() + "\" is not four characters of 0-9, A-Z, a-z, _ or -");
    LuFileSystem files;
    const LuStrW song = ChartSetPath(songFolder, 0);
    bool mounted = false;
    // The event set is tried only when neither song.pak nor a song folder exists. If one exists
    // but fails to mount, the check fails without trying event.
    if (KindOf(song + u".pak") == LuPathKind::kFile || KindOf(song) == LuPathKind::kDirectory)
        mounted = MountSongSource(files, song);
    else if (acceptEvent)
        mounted = MountSongSource(files, ChartSetPath(songFolder, 2));
    if (!mounted)
        return fail("song", 0, "the chart set \"song\" (song.pak or the folder song) cannot be mounted");
    std::unique_ptr<LuMemoryStream> id = files.Load("SONG.ID");
    if (!id)
        return fail("song/SONG.ID", 0, "missing");
    LuTextLines lines;
    lines.LoadFromStream(*id);
    files.CloseLoaded(id);
    if (lines.Count() < 8)
        return fail("song/SONG.ID", 0, "has " + std::to_string(lines.Count()) + " lines; at least 8 are needed");
    const int32_t version = SongIdVersion(lines.LineView(0));
    if (version != 300)
        return fail("song/SONG.ID", 1, "version \"" + std::string(lines.LineView(0)) + "\" is not 3.00 (like VER3.00)");
    const std::string_view line1 = lines.LineView(1);
    if (line1.substr(0, 4) != UpperTag(tag.View()))
        return fail("song/SONG.ID", 2, "does not begin with the song tag " + UpperTag(tag.View()));
    if (info) {
        info->version = version;
        info->attributes = LuStrA(lines.LineView(2));
    }
    return true;
}

bool IsSongValid(const LuStrA& tag, bool acceptEvent, TSongIdInfo* info)
{
    // The tag is checked before the path is built, so an unsafe tag never becomes part of a path;
    // no log is kept.
    if (!IsSafeSongTag(tag.View()))
        return false;
    return IsSongFolderValid(SongFolderOf(tag), tag, acceptEvent, info, nullptr);
}

bool LoadSongPicture(const LuStrA& tag, LuStdPanel& panel, const LuStrA& name)
{
    // Only the song chart set counts here, not event.
    if (!IsSongValid(tag, false))
        return false;
    LuFileSystem files;
    // The set is mounted again into a new LuFileSystem, because the check's mount ended with that
    // call.
    if (!MountSongSource(files, ChartSetPath(SongFolderOf(tag), 0)))
        return false;
    return SetPanelImageFile(panel, name, files);
}
