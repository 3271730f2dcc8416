// WAVE files from anywhere: the reader opens or refuses them, and every read, seek and rewind
// ends without a fault.
#include <cstdint>
#include <vector>

#include "engine/sound/LuWaveStream.h"
#include "fuzz_audio_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool seekable : {true, false}) {
        FuzzAudioSource source(data, size, seekable);
        LuWaveStream wave(&source, seekable);
        if (!wave.IsOpen()) continue;
        std::vector<uint8_t> buffer(4099);
        uint64_t total = 0;
        for (int i = 0; i < 4096 && !wave.IsEnd(); ++i) {
            const int32_t n = wave.Read(buffer.data(), int32_t(buffer.size()));
            if (n <= 0) break;
            total += uint32_t(n);
        }
        if (total > wave.GetPcmSize()) __builtin_trap();
        wave.Seek(int64_t(size) / 3, LuStream::kBegin);
        wave.Rewind();
        wave.Read(buffer.data(), 100);
    }
    return 0;
}
