// The archive file shared by a pack and the entry streams it handed out.
#pragma once

#include <cstdint>

#include "engine/base/LuFileStream.h"

// Entry streams keep this alive; once the archive closes, open is false and they read nothing.
struct LuPackFile {
    LuWinFileStream stream;
    bool open = false;

    // Exactly length bytes at position, seeking only when the file is elsewhere.
    bool ReadAt(int64_t position, void* buffer, int32_t length)
    {
        if (!open || length < 0)
            return false;
        if (stream.GetPosition() != position && stream.Seek(position, LuStream::kBegin) != position)
            return false;
        return stream.Read(buffer, length) == length;
    }
};
