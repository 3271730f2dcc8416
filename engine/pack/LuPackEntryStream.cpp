/*
 * Serves one pack entry, either from a decoded memory stream or from a window of the shared
 * archive file starting at dataOffset_. The position is kept within 0..End(). ReadExact reads all
 * requested bytes or none; Read trims its count to what remains and then calls ReadExact. Reads
 * from the file go through LuPackFile::ReadAt, so they fail once the archive has closed.
 */
#include "engine/pack/LuPackEntryStream.h"

#include <algorithm>
#include <cstring>

#include "engine/base/LuMemoryStream.h"
#include "engine/pack/LuPackFile.h"

LuPackEntryStream::LuPackEntryStream(std::shared_ptr<LuPackFile> file, int32_t index, int64_t dataOffset,
                                     uint32_t size, uint32_t storedSize, int32_t kind,
                                     std::unique_ptr<LuMemoryStream> decoded)
    : file_(std::move(file)), index_(index), dataOffset_(dataOffset), size_(size), storedSize_(storedSize),
      kind_(kind), decoded_(std::move(decoded))
{
}

LuPackEntryStream::~LuPackEntryStream() = default;

bool LuPackEntryStream::IsOpen() const
{
    // Decoded bytes live in memory, so such a stream stays readable after the archive closes.
    return decoded_ != nullptr || (file_ && file_->open);
}

int64_t LuPackEntryStream::End() const
{
    return (kind_ == 0 || decoded_ != nullptr) ? size_ : storedSize_;
}

std::unique_ptr<LuMemoryStream> LuPackEntryStream::TakeDecoded()
{
    if (decoded_)
        decoded_->Rewind();
    // Afterwards decoded_ is null, so End() and later reads fall back to the file window.
    return std::move(decoded_);
}

int64_t LuPackEntryStream::Seek(int64_t offset, int32_t origin)
{
    int64_t target = offset;
    if (origin == kCurrent)
        target = position_ + offset;
    else if (origin == kEnd)
        target = End() + offset;
    // Example: with End() 100, Seek(-10, kEnd) gives 90, and then Seek(50, kCurrent) clamps to
    // 100.
    position_ = std::clamp<int64_t>(target, 0, End());
    return position_;
}

bool LuPackEntryStream::ReadExact(void* buffer, int32_t length)
{
    const int64_t end = End();
    // Re-clamp first, since End() can shrink when the decoded bytes are taken away.
    position_ = std::min(position_, end);
    if (length < 0 || position_ + length > end)
        return false;
    bool ok;
    if (decoded_) {
        std::memcpy(buffer, decoded_->Data() + position_, static_cast<size_t>(length));
        ok = true;
    } else {
        ok = file_ && file_->ReadAt(dataOffset_ + position_, buffer, length);
    }
    if (ok)
        position_ += length;
    return ok;
}

int32_t LuPackEntryStream::Read(void* buffer, int32_t count)
{
    const int64_t left = End() - std::min(position_, End());
    // Example: End() 100, position 90, count 32 gives n 10; at position 100 it gives 0.
    const auto n = static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), left));
    if (n == 0 || !ReadExact(buffer, n))
        return 0;
    return n;
}
