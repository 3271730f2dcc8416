// Song data: song folders ("Song\" + tag beside the program), their sources, the validity test
// and the picture loader the song menus use.
#pragma once

#include "engine/base/LuStr.h"

#include <cstdint>
#include <string>

class LuFileSystem;
class LuStdPanel;
class TSongLog;

// What SONG.ID says of a valid song.
struct TSongIdInfo {
    int32_t version = 0;
    LuStrA attributes;  // line 2: NAME=VALUE items separated by ":"
};

// "Song\" + tag.
LuStrW SongFolderOf(const LuStrA& tag);
// The chart set of a level: "\song" below 2, "\event" at 2, "\event" + (level - 1) above.
LuStrW ChartSetPath(const LuStrW& songFolder, int32_t level);

// Mounts path + ".pak" when that is a plain file, else the folder path when it is a folder.
bool MountSongSource(LuFileSystem& files, const LuStrW& path);

// The "song" chart set (or, with acceptEvent, the "event" set) holds a SONG.ID of at least 8
// lines, version 300, whose line 1 begins with the upper-cased tag. Tags other than four
// characters of 0-9 A-Z a-z _ - are never valid.
bool IsSongValid(const LuStrA& tag, bool acceptEvent, TSongIdInfo* info = nullptr);
// The same for a song folder anywhere (the tag is the folder's name); problems go to the log.
bool IsSongFolderValid(const LuStrW& songFolder, const LuStrA& tag, bool acceptEvent, TSongIdInfo* info,
                       TSongLog* log);

// Loads the picture "name" of a valid song's "song" chart set into the panel.
bool LoadSongPicture(const LuStrA& tag, LuStdPanel& panel, const LuStrA& name);
