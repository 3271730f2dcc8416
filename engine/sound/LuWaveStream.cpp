/*
 * Reads a RIFF WAVE header. It checks the RIFF and WAVE tags, walks the chunks to find "fmt " and
 * then "data", and leaves the source at the first data byte before handing the format to OpenAcm.
 */
#include "engine/sound/LuWaveStream.h"

#include <algorithm>
#include <cstring>

namespace {
// Packs the characters in the same little-endian order in which U32 reads file bytes, so IDs
// compare as they appear in the file.
constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
           (uint32_t(uint8_t(s[3])) << 24);
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
}  // namespace

LuWaveStream::LuWaveStream(LuStream* source, bool realTime) : LuAcmStream(source, realTime) {
    try {
        OpenWave();
    } catch (...) {
        // A source that throws leaves the stream closed, like any unreadable file.
        CloseAcm();
    }
}

bool LuWaveStream::OpenWave() {
    if (source_ == nullptr || !source_->IsOpen()) return false;
    const int64_t sourceSize = source_->GetSize();
    // At least the 12-byte RIFF header must be present.
    if (sourceSize <= 11 || !source_->Rewind()) return false;
    uint8_t head[12];
    if (source_->Read(head, 12) != 12) return false;
    if (U32(head) != FourCC("RIFF") || U32(head + 8) != FourCC("WAVE")) return false;

    // 64-bit offsets: a chunk size near 4 GB cannot wrap the walk backwards, and nothing past the
    // end of the source is believed.
    const int64_t end = std::min<int64_t>(int64_t(U32(head + 4)) + 8, sourceSize);
    uint8_t format[kFormatAreaSize] = {};
    uint32_t formatSize = 0;
    int64_t dataOffset = -1;
    uint32_t dataSize = 0;
    // The condition requires a whole 8-byte chunk header before end.
    for (int64_t offset = 12; offset + 8 <= end;) {
        uint8_t chunk[8];
        // Each chunk header is reached by an explicit seek, since the fmt body read leaves the
        // source at an uneven place and other bodies are never read.
        if (!SeekSource(offset) || source_->Read(chunk, 8) != 8) return false;
        const uint32_t id = U32(chunk);
        const uint32_t size = U32(chunk + 4);
        const int64_t body = offset + 8;
        if (id == FourCC("fmt ")) {
            if (size < 14 || size > kFormatAreaSize) return false;
            if (source_->Read(format, int32_t(size)) != int32_t(size)) return false;
            formatSize = size;
        } else if (id == FourCC("data")) {
            if (formatSize == 0) return false;  // sample data before its format
            dataOffset = body;
            // The data size is clipped to the bytes actually present in the source.
            dataSize = uint32_t(std::min<int64_t>(size, sourceSize - body));
            break;
        }
        // Chunk bodies are padded to even length: size 15 at body 20 puts the next chunk at 36.
        offset = body + ((int64_t(size) + 1) & ~int64_t(1));
    }
    if (dataOffset < 0 || dataSize == 0 || !SeekSource(dataOffset)) return false;
    // A 14-byte fmt chunk is read as 16; the missing bytes come from the zero-filled area.
    return OpenAcm(format, std::max<uint32_t>(formatSize, 16), dataSize);
}
