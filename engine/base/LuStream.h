// Engine foundation: the abstract byte stream every read and write of the engine goes through.
#pragma once

#include <cstdint>

// The virtual operations are kept in this order; file, memory, pack and audio streams implement them.
class LuStream {
public:
    enum Origin : int32_t { kBegin = 0, kCurrent = 1, kEnd = 2 };

    virtual ~LuStream() = default;
    virtual bool IsOpen() const = 0;
    // When false, a reader that must move backwards calls Rewind and reads forward.
    virtual bool IsSeekable() const = 0;
    // Bytes actually read: 0 at the end, on error or when closed.
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    // The new position; what a failure answers depends on the class (negative for most).
    virtual int64_t Seek(int64_t offset, int32_t origin) = 0;
    virtual int64_t GetSize() = 0;
    virtual bool SetSize(int64_t size) = 0;
    virtual int64_t GetPosition() = 0;
    // Back to position 0; decoding streams restart decoding.
    virtual bool Rewind() = 0;

    bool SetPosition(int64_t pos) { return Seek(pos, kBegin) >= 0; }

protected:
    LuStream() = default;
    LuStream(const LuStream&) = delete;
    LuStream& operator=(const LuStream&) = delete;
};
