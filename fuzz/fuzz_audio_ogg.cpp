// Ogg Vorbis files from anywhere: holes, truncation and odd headers end a read, never hang it.
#include <cstdint>
#include <vector>

#include "engine/sound/LuOggStream.h"
#include "fuzz_audio_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzAudioSource source(data, size, true);
    LuOggStream ogg(&source);
    if (!ogg.IsOpen()) return 0;
    std::vector<uint8_t> buffer(44100);
    uint64_t total = 0;
    for (int i = 0; i < 256 && !ogg.IsEnd(); ++i) {
        const int32_t n = ogg.Read(buffer.data(), int32_t(buffer.size()));
        if (n <= 0) break;
        total += uint32_t(n);
    }
    if (total > ogg.GetPcmSize()) __builtin_trap();
    ogg.SeekFrame(ogg.TotalFrames() / 2);
    ogg.Read(buffer.data(), 1000);
    ogg.Rewind();
    ogg.Read(buffer.data(), 1000);
    return 0;
}
