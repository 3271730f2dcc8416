/*
 * Loads a named file whole through the file system when constructed, and hands the stream back to
 * the file system when destroyed. Bytes views the loaded data without copying it.
 */
#include "engine/image/LuEffectFile.h"

#include "engine/base/LuErrors.h"

#include <new>
#include <stdexcept>

LuEffectFile::LuEffectFile(LuFileSystem& files, const char* name) : files_(files)
{
    try {
        stream_ = files.Load(name);
    } catch (const std::bad_alloc&) {
        throw EGameErr();
    } catch (const std::runtime_error&) {
        // A read failure leaves no stream, so Bytes answers empty and the destructor hands nothing
        // back.
        stream_.reset();
    }
}

LuEffectFile::~LuEffectFile()
{
    if (stream_)
        files_.CloseLoaded(stream_);
}

std::span<const uint8_t> LuEffectFile::Bytes() const
{
    if (!stream_ || stream_->Data() == nullptr)
        return {};
    return {stream_->Data(), static_cast<size_t>(stream_->Size())};
}
