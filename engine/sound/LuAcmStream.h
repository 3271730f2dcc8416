// Sound: WAVE sample data read as PCM, converting compressed formats on the way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sound/LuPcmStream.h"

class OsWaveDecoder;

// Plain PCM is read straight from the source; any other format tag goes through a decoder that
// works in pieces of about one second of whole source blocks. Compressed data cannot seek:
// rewinding restarts the decoding.
class LuAcmStream : public LuPcmStream {
public:
    static constexpr uint32_t kFormatAreaSize = 256;

    LuAcmStream(LuStream* source, bool realTime);
    ~LuAcmStream() override;

    uint32_t GetPcmSize() override { return pcmTotal_; }
    uint32_t GetPcmPosition() override { return pcmPosition_; }
    int32_t ReadPcm(void* buffer, int32_t length) override;
    bool RewindPcm() override;
    bool SeekFrame(uint32_t frame) override;

    bool IsCompressed() const { return decoder_ != nullptr; }
    bool IsRealTime() const { return realTime_; }

protected:
    // Opens on the format area (a zero-filled 256-byte copy of the "fmt " chunk) with the source
    // standing at the first byte of `dataSize` bytes of sample data.
    bool OpenAcm(const uint8_t* format, uint32_t formatSize, uint32_t dataSize);
    void CloseAcm();
    // Moves the source to an absolute offset, reading forward when it cannot seek.
    bool SeekSource(int64_t offset);

private:
    int32_t ReadPlain(uint8_t* out, uint32_t length);
    int32_t ReadConverted(uint8_t* out, uint32_t length);
    // Moves unconverted bytes to the front of the source buffer and tops it up from the chunk.
    void TopUpSource();

    bool realTime_;
    std::unique_ptr<OsWaveDecoder> decoder_;
    std::vector<uint8_t> sourceBuffer_;
    uint32_t sourceFill_ = 0;      // bytes waiting in sourceBuffer_
    uint32_t dataRead_ = 0;        // bytes of the data chunk taken from the source
    uint32_t dataSize_ = 0;
    std::vector<uint8_t> destBuffer_;
    uint32_t destOffset_ = 0;      // converted bytes not yet delivered start here
    uint32_t destLeft_ = 0;
    uint32_t pcmPosition_ = 0;
    uint32_t pcmTotal_ = 0;
    int64_t dataStart_ = 0;        // source offset of the first data byte
    uint32_t blockAlign_ = 0;      // of the PCM delivered
};
