// A stream over one pack entry: the decoded bytes in memory, or a window of the archive file.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/LuStream.h"

class LuMemoryStream;
class LuPack;
struct LuPackFile;

// Reads deliver what is left up to the count (0 at the end), like any stream; LuPack::ReadEntry
// offers the all-or-nothing read. Writing and resizing are refused.
class LuPackEntryStream : public LuStream {
public:
    LuPackEntryStream(std::shared_ptr<LuPackFile> file, int32_t index, int64_t dataOffset, uint32_t size,
                      uint32_t storedSize, int32_t kind, std::unique_ptr<LuMemoryStream> decoded);
    ~LuPackEntryStream() override;

    bool IsOpen() const override;
    bool IsSeekable() const override { return true; }
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetSize() override { return End(); }
    bool SetSize(int64_t) override { return false; }
    int64_t GetPosition() override { return position_; }
    bool Rewind() override
    {
        position_ = 0;
        return true;
    }

    int32_t Index() const { return index_; }
    int32_t Kind() const { return kind_; }
    // The decoded bytes of kinds 1-3; null for entries read from the file.
    LuMemoryStream* Decoded() { return decoded_.get(); }
    std::unique_ptr<LuMemoryStream> TakeDecoded();
    // size when the kind is 0 or the entry was decoded, else storedSize.
    int64_t End() const;

private:
    friend class LuPack;
    // Exactly length bytes at the position, or false with nothing moved.
    bool ReadExact(void* buffer, int32_t length);

    std::shared_ptr<LuPackFile> file_;
    int32_t index_;
    int64_t dataOffset_;
    uint32_t size_;
    uint32_t storedSize_;
    int32_t kind_;
    std::unique_ptr<LuMemoryStream> decoded_;
    int64_t position_ = 0;
};
