// Sound: Ogg Vorbis files decoded to 16-bit PCM as a stream.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sound/LuPcmStream.h"

struct OggVorbis_File;

// Opened on construction. Only 1 or 2 channels at 1 to 192000 Hz are accepted; a file that keeps
// reporting holes without delivering sound ends after a bounded number of them, and a chained
// file that changes its layout ends where the change happens.
class LuOggStream : public LuPcmStream {
public:
    static constexpr uint32_t kMaxRate = 192000;
    static constexpr int kMaxHoles = 64;

    explicit LuOggStream(LuStream* source);
    ~LuOggStream() override;

    uint32_t GetPcmSize() override { return pcmTotal_; }
    uint32_t GetPcmPosition() override { return pcmPosition_; }
    int32_t ReadPcm(void* buffer, int32_t length) override;
    bool RewindPcm() override;
    bool SeekFrame(uint32_t frame) override;

private:
    bool OpenOgg();
    void CloseOgg();
    // Decodes the next piece into the buffer; false at the end of the sound.
    bool DecodeMore();

    std::unique_ptr<OggVorbis_File> file_;
    bool fileOpen_ = false;
    int bitstream_ = 0;
    std::vector<char> buffer_;  // one second of PCM
    uint32_t bufferOffset_ = 0;
    uint32_t bufferFill_ = 0;
    uint32_t pcmPosition_ = 0;
    uint32_t pcmTotal_ = 0;
};
