/*
 * Implements the byte-level LuStream calls of every PCM stream through the decoder hooks, turning
 * byte seeks into frame seeks.
 */
#include "engine/sound/LuPcmStream.h"

int32_t LuPcmStream::Read(void* buffer, int32_t count) {
    if (buffer == nullptr || count <= 0) return 0;
    return ReadPcm(buffer, count);
}

int64_t LuPcmStream::Seek(int64_t offset, int32_t origin) {
    if (!seekable_ || !open_) return -1;
    int64_t base = GetPcmPosition();
    if (origin == kBegin) base = 0;
    if (origin == kEnd) base = GetPcmSize();
    if (offset > INT64_MAX - base) return -1;
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(UINT32_MAX)) return -1;
    const uint32_t frameSize = FrameSize();
    if (frameSize == 0) return -1;
    // The target is rounded down to a whole frame. Offset 10 with 4-byte frames seeks frame 2 and
    // answers byte 8.
    if (!SeekFrame(uint32_t(target / frameSize))) return -1;
    return GetPcmPosition();
}
