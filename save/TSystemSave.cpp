// The window's system save: reset data until a file replaces it.
#include "save/TSystemSave.h"

#include "os/OsDebug.h"

#include <utility>

// The data is reset at construction, so Data() is usable even when Load is never called or fails.
TSystemSave::TSystemSave(std::string folder) : files_(std::move(folder))
{
    ResetSystemData(data_);
}

bool TSystemSave::Load()
{
    // An empty folder means no file is read, and the reset data stays.
    if (files_.Folder().empty())
        return false;
    const bool loaded = files_.LoadSystem(data_, history_);
    if (!loaded)
        os::DebugOut("no system save loaded from " + files_.SystemPath() + ": starting from reset data");
    return loaded;
}

bool TSystemSave::Save(uint64_t playTimeMs)
{
    if (files_.Folder().empty()) {
        os::DebugOut("no per-user folder: the system save is not written");
        return false;
    }
    // The play time is stored in data_ before writing, so it stays there even when the write
    // fails.
    data_.playTimeMs = playTimeMs;
    const bool saved = files_.SaveSystem(data_, history_);
    if (!saved)
        os::DebugOut("the system save could not be written to " + files_.SystemPath());
    return saved;
}
