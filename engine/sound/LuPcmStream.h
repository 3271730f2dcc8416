// Sound: the abstract PCM stream that every audio decoder of the engine implements.
#pragma once

#include <cstdint>

#include "engine/base/LuStream.h"

// Reading yields PCM bytes (16-bit signed or 8-bit unsigned, little-endian, interleaved); the size
// is the PCM length and seeking moves by whole sample frames. The source stream belongs to the
// caller and must outlive the PCM stream.
class LuPcmStream : public LuStream {
public:
    ~LuPcmStream() override = default;

    bool IsOpen() const override { return open_; }
    bool IsSeekable() const override { return seekable_; }
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void*, int32_t) override { return 0; }
    // Fails (-1) when not seekable, when the target is outside 0..0xFFFFFFFF or when the frame
    // cannot be reached; otherwise answers the new PCM position. Unknown origins count from the
    // current position.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetSize() override { return GetPcmSize(); }
    bool SetSize(int64_t) override { return false; }
    int64_t GetPosition() override { return GetPcmPosition(); }
    bool Rewind() override { return RewindPcm(); }

    virtual uint32_t GetPcmSize() = 0;
    virtual uint32_t GetPcmPosition() = 0;
    // Bytes delivered: 0 on failure or at the end.
    virtual int32_t ReadPcm(void* buffer, int32_t length) = 0;
    virtual bool RewindPcm() = 0;
    virtual bool SeekFrame(uint32_t frame) = 0;

    // True once all PCM was delivered, and while not open.
    bool IsEnd() const { return end_; }
    uint16_t Channels() const { return channels_; }
    uint32_t SampleRate() const { return rate_; }
    uint16_t BitsPerSample() const { return bits_; }
    uint32_t TotalFrames() const { return frames_; }
    uint32_t FrameSize() const { return uint32_t(channels_) * bits_ / 8; }

protected:
    explicit LuPcmStream(LuStream* source) : source_(source) {}

    LuStream* source_;
    bool open_ = false;
    bool seekable_ = false;
    bool end_ = true;
    uint16_t channels_ = 0;
    uint32_t rate_ = 0;
    uint16_t bits_ = 0;
    uint32_t frames_ = 0;
};
