// A data file an effect loads whole from a file system and gives back whatever happens.
#pragma once

#include "engine/base/LuFileSystem.h"
#include "engine/base/LuMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class LuEffectFile {
public:
    // A file that cannot be read counts as missing (null stream); running out of memory is a
    // game error (EGameErr).
    LuEffectFile(LuFileSystem& files, const char* name);
    ~LuEffectFile();
    LuEffectFile(const LuEffectFile&) = delete;
    LuEffectFile& operator=(const LuEffectFile&) = delete;

    LuMemoryStream* Stream() const { return stream_.get(); }
    // The whole file, or nothing when it is missing or empty.
    std::span<const uint8_t> Bytes() const;

private:
    LuFileSystem& files_;
    std::unique_ptr<LuMemoryStream> stream_;
};
