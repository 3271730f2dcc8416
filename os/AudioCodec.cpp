/*
 * Turns compressed WAVE sample data into little-endian 16-bit PCM. Open parses the "fmt " chunk
 * and picks one of three block decoders by format tag, and each decoder checks its own fields in
 * Make and returns null when they do not add up. Convert then walks whole source blocks. For each
 * block the subclass's DecodeBlock fills the shared scratch buffer with interleaved samples, which
 * Convert writes out byte by byte. Callers therefore feed the data chunk in order and pass back
 * any remainder that was not consumed.
 */
#include "os/AudioCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// WAVE format tags for the encodings decoded here; any other tag, plain PCM included, makes Open
// return null.
constexpr uint16_t kTagMsAdpcm = 2;
constexpr uint16_t kTagALaw = 6;
constexpr uint16_t kTagMuLaw = 7;
constexpr uint16_t kTagImaAdpcm = 0x11;

// These readers take bytes in file order, whatever the host's byte order and alignment.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
int16_t S16(const uint8_t* p) { return int16_t(U16(p)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
int16_t Clamp16(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

// The fields every WAVE format starts with.
struct WaveFmt {
    uint16_t tag, channels;
    uint32_t rate;
    uint16_t blockAlign, bits, extraSize;
    const uint8_t* extra;
};

// Reads the fixed 16-byte part at its standard offsets and skips the average byte rate at offset
// 8. extraSize is cut to the bytes actually present after the cbSize field, so a cbSize of 32 in
// an 18-byte chunk gives 0 and no decoder reads past the chunk.
bool ParseFmt(const uint8_t* fmt, uint32_t size, WaveFmt& f) {
    if (fmt == nullptr || size < 16) return false;
    f.tag = U16(fmt);
    f.channels = U16(fmt + 2);
    f.rate = U32(fmt + 4);
    f.blockAlign = U16(fmt + 12);
    f.bits = U16(fmt + 14);
    f.extraSize = size >= 18 ? std::min<uint32_t>(U16(fmt + 16), size - 18) : 0;
    f.extra = fmt + 18;
    // Only mono or stereo, a non-zero rate up to 384000 and a non-zero block size pass; the tag
    // itself is checked by Open.
    return (f.channels == 1 || f.channels == 2) && f.rate != 0 && f.rate <= 384000 && f.blockAlign != 0;
}

// Every decoder outputs 16-bit PCM with the source's channel count and rate.
OsAudioFormat Pcm16(const WaveFmt& f) { return {f.channels, f.rate, 16}; }

// Microsoft ADPCM: per channel a predictor index, a delta and two history samples, then nibbles
// (high first, channels interleaved) predicted from the two previous samples.
class MsAdpcmDecoder final : public OsWaveDecoder {
public:
    static std::unique_ptr<OsWaveDecoder> Make(const WaveFmt& f) {
        // The extra bytes hold samples per block and the coefficient count, then numCoef pairs of
        // 16-bit coefficients, four bytes per pair.
        if (f.extraSize < 4) return nullptr;
        const uint32_t samplesPerBlock = U16(f.extra);
        const uint32_t numCoef = U16(f.extra + 2);
        const uint32_t header = 7u * f.channels;
        if (numCoef < 1 || numCoef > 256 || f.extraSize < 4 + numCoef * 4 || f.blockAlign < header) return nullptr;
        // Two samples come from the header, the rest two per byte of all channels.
        const uint32_t capacity = (f.blockAlign - header) * 2 / f.channels + 2;
        // For mono 256-byte blocks the capacity is (256 - 7) * 2 / 1 + 2 = 500 samples. A larger
        // claim would make DecodeBlock read past the block.
        if (samplesPerBlock < 2 || samplesPerBlock > capacity) return nullptr;
        std::vector<std::array<int32_t, 2>> coef(numCoef);
        for (uint32_t i = 0; i < numCoef; ++i) coef[i] = {S16(f.extra + 4 + i * 4), S16(f.extra + 6 + i * 4)};
        return std::make_unique<MsAdpcmDecoder>(f, samplesPerBlock, std::move(coef));
    }

    MsAdpcmDecoder(const WaveFmt& f, uint32_t spb, std::vector<std::array<int32_t, 2>> coef)
        : OsWaveDecoder(Pcm16(f), f.blockAlign, spb), coef_(std::move(coef)) {}

private:

    void DecodeBlock(const uint8_t* block, int16_t* out) override {
        // Far above anything a real encoder produces, low enough that products stay small.
        static constexpr int64_t kMaxDelta = 1 << 20;
        static constexpr int32_t kAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                               768, 614, 512, 409, 307, 230, 230, 230};
        const int ch = output_.channels;
        int32_t c1[2], c2[2], delta[2], s1[2], s2[2];
        for (int c = 0; c < ch; ++c) {
            // An out-of-range predictor byte falls back to the last coefficient pair instead of
            // indexing past the table.
            const uint32_t predictor = std::min<uint32_t>(block[c], uint32_t(coef_.size() - 1));
            c1[c] = coef_[predictor][0];
            c2[c] = coef_[predictor][1];
            delta[c] = S16(block + ch + 2 * c);
            s1[c] = S16(block + 3 * ch + 2 * c);
            s2[c] = S16(block + 5 * ch + 2 * c);
            // The older history sample s2 is output first, then s1, so every block starts with its
            // two header samples.
            out[c] = int16_t(s2[c]);
            out[ch + c] = int16_t(s1[c]);
        }
        const uint8_t* p = block + 7 * ch;
        // Nibble i belongs to channel i % ch. It is the high nibble of byte i / 2 when i is even
        // and the low one when i is odd.
        const uint32_t nibbles = (samplesPerBlock_ - 2) * ch;
        for (uint32_t i = 0; i < nibbles; ++i) {
            const int c = int(i % ch);
            const int code = (i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4);
            // Codes 8..15 are negative, so 9 becomes -7.
            const int32_t signedCode = code >= 8 ? code - 16 : code;
            // 64-bit arithmetic: damaged blocks can carry any coefficient and let delta grow.
            const int64_t predicted = (int64_t(s1[c]) * c1[c] + int64_t(s2[c]) * c2[c]) >> 8;
            s2[c] = s1[c];
            s1[c] = Clamp16(int32_t(std::clamp<int64_t>(predicted + int64_t(signedCode) * delta[c], -32768, 32767)));
            // The step size is scaled by the table entry for the unsigned code, divided by 256,
            // and kept between 16 and kMaxDelta.
            delta[c] = int32_t(std::clamp<int64_t>((int64_t(kAdapt[code]) * delta[c]) >> 8, 16, kMaxDelta));
            // Output starts after the 2 * ch header samples.
            out[2 * ch + i] = int16_t(s1[c]);
        }
    }

    std::vector<std::array<int32_t, 2>> coef_;
};

// IMA/DVI ADPCM: per channel a 4-byte header (sample, step index), then groups of 4 bytes per
// channel holding 8 nibbles each, low nibble first.
class ImaAdpcmDecoder final : public OsWaveDecoder {
public:
    static std::unique_ptr<OsWaveDecoder> Make(const WaveFmt& f) {
        const uint32_t header = 4u * f.channels;
        // The header is 4 bytes per channel, and the data after it must be whole groups of 4 bytes
        // for every channel.
        if (f.bits != 4 || f.blockAlign <= header || (f.blockAlign - header) % header != 0) return nullptr;
        // Each data byte holds two samples, plus the header sample; mono 256-byte blocks give (256
        // - 4) * 2 / 1 + 1 = 505.
        const uint32_t samplesPerBlock = (f.blockAlign - header) * 2 / f.channels + 1;
        return std::make_unique<ImaAdpcmDecoder>(f, samplesPerBlock);
    }

    ImaAdpcmDecoder(const WaveFmt& f, uint32_t spb) : OsWaveDecoder(Pcm16(f), f.blockAlign, spb) {}

private:

    void DecodeBlock(const uint8_t* block, int16_t* out) override {
        static constexpr int32_t kIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
        static constexpr int32_t kStep[89] = {
            7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
            31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
            130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
            544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
            2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
            9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
        const int ch = output_.channels;
        for (int c = 0; c < ch; ++c) {
            int32_t sample = S16(block + 4 * c);
            // Header byte 2 is the step index, clamped into the 89-entry step table; byte 3 is not
            // read.
            int32_t index = std::clamp<int32_t>(block[4 * c + 2], 0, 88);
            out[c] = int16_t(sample);
            // Each channel's nibbles come in 4-byte groups, interleaved with the other channel's.
            const uint32_t groups = (blockAlign_ - 4u * ch) / (4u * ch);
            for (uint32_t g = 0; g < groups; ++g) {
                // For stereo, group g of channel c starts at 4 * ch + (g * 2 + c) * 4, so group 1
                // of the right channel starts at byte 20.
                const uint8_t* p = block + 4 * ch + (g * ch + c) * 4;
                for (int n = 0; n < 8; ++n) {
                    const int code = (n & 1) ? (p[n / 2] >> 4) : (p[n / 2] & 0x0F);
                    const int32_t step = kStep[index];
                    // The difference is step / 8, plus step / 4, step / 2 and step for code bits
                    // 0, 1 and 2; bit 3 gives the sign.
                    int32_t diff = step >> 3;
                    if (code & 1) diff += step >> 2;
                    if (code & 2) diff += step >> 1;
                    if (code & 4) diff += step;
                    sample = Clamp16((code & 8) ? sample - diff : sample + diff);
                    index = std::clamp(index + kIndex[code], 0, 88);
                    // Sample 0 is the header sample, so nibble n of group g is frame 1 + g * 8 +
                    // n.
                    out[(1 + g * 8 + n) * ch + c] = int16_t(sample);
                }
            }
        }
    }
};

// G.711 A-law and mu-law: one byte per sample through a fixed expansion.
class G711Decoder final : public OsWaveDecoder {
public:
    static std::unique_ptr<OsWaveDecoder> Make(const WaveFmt& f) {
        // One byte per sample per channel, so a block is exactly one frame.
        if (f.bits != 8 || f.blockAlign != f.channels) return nullptr;
        return std::make_unique<G711Decoder>(f, f.tag == kTagALaw);
    }

    G711Decoder(const WaveFmt& f, bool aLaw) : OsWaveDecoder(Pcm16(f), f.blockAlign, 1) {
        // The expansion is computed once into a 256-entry table, so decoding is one lookup per
        // byte.
        for (int i = 0; i < 256; ++i) table_[i] = aLaw ? ALaw(uint8_t(i)) : MuLaw(uint8_t(i));
    }

private:
    static int16_t ALaw(uint8_t v) {
        v ^= 0x55;
        int32_t t = (v & 0x0F) << 4;
        const int seg = (v & 0x70) >> 4;
        t = seg == 0 ? t + 8 : seg == 1 ? t + 0x108 : (t + 0x108) << (seg - 1);
        return int16_t((v & 0x80) ? t : -t);
    }
    static int16_t MuLaw(uint8_t v) {
        v = uint8_t(~v);
        int32_t t = (((v & 0x0F) << 3) + 0x84) << ((v & 0x70) >> 4);
        return int16_t((v & 0x80) ? 0x84 - t : t - 0x84);
    }
    void DecodeBlock(const uint8_t* block, int16_t* out) override {
        for (int c = 0; c < output_.channels; ++c) out[c] = table_[block[c]];
    }
    int16_t table_[256];
};

}  // namespace

// ParseFmt's checks apply to every format before the tag picks a decoder; A-law and mu-law share
// one class.
std::unique_ptr<OsWaveDecoder> OsWaveDecoder::Open(const uint8_t* fmt, uint32_t fmtSize) {
    WaveFmt f{};
    if (!ParseFmt(fmt, fmtSize, f)) return nullptr;
    switch (f.tag) {
        case kTagMsAdpcm: return MsAdpcmDecoder::Make(f);
        case kTagImaAdpcm: return ImaAdpcmDecoder::Make(f);
        case kTagALaw:
        case kTagMuLaw: return G711Decoder::Make(f);
        default: return nullptr;
    }
}

// For example, 1000 bytes of mono IMA data with 256-byte blocks is 3 whole blocks, giving 3 * 505
// * 2 = 3030 PCM bytes; the last 232 bytes count for nothing.
uint64_t OsWaveDecoder::PcmSizeForSource(uint64_t sourceBytes) const {
    return (sourceBytes / blockAlign_) * samplesPerBlock_ * output_.BlockAlign();
}

bool OsWaveDecoder::Convert(const uint8_t* src, uint32_t srcLen, uint32_t* srcUsed, uint8_t* dst, uint32_t dstCap,
                            uint32_t* dstUsed) {
    const uint32_t outBlock = samplesPerBlock_ * output_.BlockAlign();
    // The count is limited both by whole source blocks and by room for whole output blocks. A dst
    // too small for one block therefore decodes nothing and reports 0 bytes used on both sides.
    const uint32_t blocks = std::min(srcLen / blockAlign_, dstCap / outBlock);
    std::vector<int16_t>& samples = scratch_;
    // Does nothing once the constructor has sized scratch_.
    samples.resize(size_t(samplesPerBlock_) * output_.channels);
    for (uint32_t b = 0; b < blocks; ++b) {
        DecodeBlock(src + size_t(b) * blockAlign_, samples.data());
        // Little-endian 16-bit output whatever the host order.
        uint8_t* o = dst + size_t(b) * outBlock;
        for (size_t i = 0; i < samples.size(); ++i) {
            o[2 * i] = uint8_t(uint16_t(samples[i]) & 0xFF);
            o[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
        }
    }
    *srcUsed = blocks * blockAlign_;
    *dstUsed = blocks * outBlock;
    return true;
}
