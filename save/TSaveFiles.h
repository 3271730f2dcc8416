// Save data: the system save and the numbered save slots as files in the per-user folder.
#pragma once

#include <cstdint>
#include <string>

#include "save/TGameState.h"
#include "save/TReadHistory.h"
#include "save/TSlotThumbnail.h"
#include "save/TSystemData.h"

class LuBaseImage;
class LuImage;

// What the save/load menu shows for one slot.
struct TSlotInfo {
    bool found = false;             // a plain file is there under the slot's name, in any letter case
    bool exists = false;            // the file is there, decodes and passes validation
    TSlotKey key;                   // of the file's bytes, when it exists
    int32_t month = 0, day = 0, hour = 0, minute = 0;   // the stored game's calendar
    bool hasFileTime = false;       // the file's last write time could be read
    int32_t year = 0, fileMonth = 0, fileDay = 0, fileHour = 0, fileMinute = 0;   // local time, whole minutes
};

// Every file is written through a temporary file in the same folder that is flushed and renamed over
// the old one, so a failed write (full disk, crash, folder gone) leaves the previous file as it was.
// Every file is read whole after a size check and decoded into scratch blocks; the caller's blocks
// change only when everything checked out. Game thread only.
class TSaveFiles {
public:
    static constexpr int32_t kLowestSlot = 0;
    static constexpr int32_t kHighestSlot = 99;

    // folder: the native per-user folder (with or without the final "/"); a save makes it again
    // when it is missing. An empty folder makes every operation fail instead of using the current
    // directory.
    explicit TSaveFiles(std::string folder);

    const std::string& Folder() const { return folder_; }
    // "QLCnSys.sav" and "QLCn%02d.sav" inside the folder; empty for a number outside the slots.
    std::string SystemPath() const;
    std::string SlotPath(int32_t number) const;
    // The slot's picture beside it: "QLCn%02d.png"; empty for a number outside the slots.
    std::string ThumbnailPath(int32_t number) const;

    // Replaces data (and history, when the file carries one) from the system save. A missing file
    // answers false and changes nothing. A file that is there but refused is renamed to
    // "QLCnSys.sav.bad" (replacing an older one) so the next SaveSystem does not destroy it.
    bool LoadSystem(TSystemData& data, TReadHistory& history) const;
    // Writes the system data and the history's used bytes. False when the file could not be written;
    // the previous file is then untouched.
    bool SaveSystem(const TSystemData& data, const TReadHistory& history) const;

    // Slot numbers are file numbers: the menu's slot n (0..98) is number n + 1.
    // True when the whole file was written; otherwise the previous file (and its picture) is
    // untouched. The thumbnail (kWidth x kHeight, see TSlotThumbnail.h) is written beside the slot
    // afterwards, keyed to the new file; without one, or when it cannot be written, the old picture
    // is removed. A picture never decides whether the save succeeded.
    bool SaveSlot(int32_t number, const TGameState& live, const TGameState& sceneStart,
                  LuBaseImage* thumbnail = nullptr) const;
    // True when the file decoded and both blocks passed validation; only then are live and
    // sceneStart replaced.
    bool LoadSlot(int32_t number, TGameState& live, TGameState& sceneStart) const;
    // Decodes a slot without applying it, for the save/load menu. The file is looked up the way
    // LoadSlot and SaveSlot find it (any letter case), so what the menu shows is what they touch.
    TSlotInfo PeekSlot(int32_t number) const;
    // The picture beside a slot that PeekSlot found to exist, decoded into out in out's pixel
    // format. False (out not created) when there is none, or it is damaged or keyed to another file.
    bool PeekThumbnail(int32_t number, const TSlotInfo& info, LuImage& out) const;

private:
    std::string folder_;
};
