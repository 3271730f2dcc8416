// Decoders that turn compressed WAVE data (ADPCM, G.711) into 16-bit PCM.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "os/AudioFormat.h"

// Works on whole blocks of the source format, like a stream converter: one decoder per stream,
// fed pieces of the WAVE data chunk in order.
class OsWaveDecoder {
public:
    virtual ~OsWaveDecoder() = default;

    // A decoder for the "fmt " chunk bytes (at least 16 of them), or null when the format tag is
    // not one we decode or its fields are inconsistent (zero sizes, more than 2 channels, ...).
    static std::unique_ptr<OsWaveDecoder> Open(const uint8_t* fmt, uint32_t fmtSize);

    // The 16-bit PCM format it produces.
    const OsAudioFormat& Output() const { return output_; }
    // Bytes of one source block (decoding always consumes whole blocks).
    uint32_t SourceBlockAlign() const { return blockAlign_; }
    // PCM bytes that `sourceBytes` of data decode to; a trailing partial block counts for nothing.
    uint64_t PcmSizeForSource(uint64_t sourceBytes) const;
    // Decodes as many whole blocks of src as fit into dst. False only for data the decoder
    // cannot handle at all; damaged blocks decode to whatever their bits say, clamped.
    bool Convert(const uint8_t* src, uint32_t srcLen, uint32_t* srcUsed, uint8_t* dst, uint32_t dstCap,
                 uint32_t* dstUsed);

protected:
    OsWaveDecoder(const OsAudioFormat& output, uint32_t blockAlign, uint32_t samplesPerBlock)
        : output_(output), blockAlign_(blockAlign), samplesPerBlock_(samplesPerBlock) {
        scratch_.resize(size_t(samplesPerBlock) * output.channels);
    }
    // Decodes one block of blockAlign_ bytes into samplesPerBlock_ × channels samples.
    virtual void DecodeBlock(const uint8_t* block, int16_t* out) = 0;

    OsAudioFormat output_;
    uint32_t blockAlign_;
    uint32_t samplesPerBlock_;  // per channel
    std::vector<int16_t> scratch_;  // one decoded block, sized once so converting never allocates
};
