#include "engine/pack/LuCocotteDecode.h"

#include "engine/pack/LuMoveToFront.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>


namespace {

constexpr int32_t kMaxBlockLength = 0xFFFF;
constexpr int32_t kMinBlockLength = LuCocotteDecode::kBlockHeaderSize + LuCocotteDecode::kPrimaryIndexSize;

uint32_t ReadLe16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}

} // namespace

bool LuCocotteDecode::Decode(int32_t inputLength, int32_t outputLength, const LuReadCallback& read,
                             const LuWriteCallback& write, const LuProgressCallback& progress)
{
    if (inputLength == 0)
        return true;
    if (busy_ || inputLength < 0 || outputLength < 0)
        return false;
    busy_ = true;
    bool ok = false;
    try {
        ok = Run(inputLength, outputLength, read, write, progress);
    } catch (const std::exception&) {
        ok = false;
    }
    busy_ = false;
    return ok;
}

void LuCocotteDecode::MoveToFrontDecode(uint8_t* data, int32_t length, std::array<uint8_t, 256>& list)
{
    for (int32_t i = 0; i < length; ++i)
        data[i] = LuMoveToFront::Step(list.data(), data[i]);
}

bool LuCocotteDecode::InverseTransform(const uint8_t* symbols, int32_t n, uint8_t* output, std::vector<uint32_t>& work)
{
    if (n + kPrimaryIndexSize < 3 || n > kMaxBlockData)
        return false;
    const uint32_t primary = ReadLe16(symbols);
    if (primary >= static_cast<uint32_t>(n))
        return false;
    const uint8_t* last = symbols + kPrimaryIndexSize;

    std::array<uint32_t, 256> bucketStart{};
    for (int32_t k = 0; k < n; ++k)
        ++bucketStart[last[k]];
    uint32_t sum = 0;
    for (uint32_t& b : bucketStart) {
        const uint32_t count = b;
        b = sum;
        sum += count;
    }
    // next[] is the successor vector of the plain walk (row k's successor is next[k]); prev[] is
    // its inverse. Each slot packs the row (low 16 bits) with that row's last-column byte, so a
    // step costs one dependent load. Filling rows in increasing k per bucket keeps positions in
    // increasing order within each bucket, as the plain counting sort does.
    work.resize(static_cast<size_t>(2) * n);
    uint32_t* next = work.data();
    uint32_t* prev = work.data() + n;
    for (int32_t k = 0; k < n; ++k) {
        const uint32_t row = bucketStart[last[k]]++;
        next[row] = static_cast<uint32_t>(k) | (static_cast<uint32_t>(last[k]) << 16);
        prev[k] = row | (static_cast<uint32_t>(last[row]) << 16);
    }

    // Walk forwards from the primary row for the first half and backwards for the second half, so
    // two independent chains of loads run side by side.
    const int32_t half = n / 2;
    uint32_t f = next[primary];
    uint32_t b = primary;
    output[n - 1] = last[primary];
    int32_t i = 0;
    int32_t r = n - 2;
    for (; i < half && r >= half; ++i, --r) {
        output[i] = static_cast<uint8_t>(f >> 16);
        const uint32_t pb = prev[b & 0xFFFF];
        output[r] = static_cast<uint8_t>(pb >> 16);
        f = next[f & 0xFFFF];
        b = pb;
    }
    for (; i < half; ++i) {
        output[i] = static_cast<uint8_t>(f >> 16);
        f = next[f & 0xFFFF];
    }
    for (; r >= half; --r) {
        b = prev[b & 0xFFFF];
        output[r] = static_cast<uint8_t>(b >> 16);
    }
    // The halves agree with one forward walk exactly when the walk returns to the primary row
    // after n steps, which every real transform does. Damaged data may not; walk it plainly then.
    if ((f & 0xFFFF) == (b & 0xFFFF) || n == 1)
        return true;
    uint32_t j = next[primary];
    for (int32_t k = 0; k < n; ++k) {
        output[k] = static_cast<uint8_t>(j >> 16);
        j = next[j & 0xFFFF];
    }
    return true;
}

bool LuCocotteDecode::Run(int32_t inputLength, int32_t outputLength, const LuReadCallback& read,
                          const LuWriteCallback& write, const LuProgressCallback& progress)
{
    if (!read || !write)
        throw std::logic_error("Invalid Callback");
    std::vector<uint8_t> block(kMaxBlockLength + 5);
    std::vector<uint8_t> symbols(kMaxBlockData + kPrimaryIndexSize);
    std::vector<uint8_t> decoded(kMaxBlockData);
    std::vector<uint32_t> work;
    work.reserve(kMaxBlockData);
    std::array<uint8_t, 256> list;
    for (int i = 0; i < 256; ++i)
        list[i] = static_cast<uint8_t>(i);
    auto coder = std::make_unique<LuRangeDecode>();
    if (!coder->PrepareCoder())
        return false;

    int64_t consumed = 0;
    int64_t written = 0;
    while (consumed < inputLength) {
        if (read(block.data(), 2) != 2)
            throw std::runtime_error("LuCocotteDecode : ReadBuffer Error");
        const int32_t blockLength = static_cast<int32_t>(ReadLe16(block.data()));
        // A block must hold its header and a primary index, and must lie inside the stream.
        if (blockLength < kMinBlockLength || consumed + blockLength > inputLength)
            return false;
        if (read(block.data() + 2, blockLength - 2) != blockLength - 2)
            throw std::runtime_error("LuCocotteDecode : ReadBuffer Error");
        consumed += blockLength;

        const int32_t n = static_cast<int32_t>(ReadLe16(block.data() + 2));
        if (n > kMaxBlockData)
            return false;
        const int32_t symbolCount = n + kPrimaryIndexSize;
        const uint8_t* payload = block.data() + kBlockHeaderSize;
        const int32_t payloadLength = blockLength - kBlockHeaderSize;
        if (blockLength == n + kMinBlockLength) {
            // A stored block; the encoder restarted its model after it, and so do we.
            std::memcpy(symbols.data(), payload, static_cast<size_t>(payloadLength));
            MoveToFrontDecode(symbols.data(), symbolCount, list);
            if (!coder->ResetModel())
                return false;
        } else {
            // The list step runs inside the decoder's loop: the two chains of work are
            // independent, so the processor overlaps them.
            if (!coder->DecodeBuffer(payload, symbols.data(), payloadLength, symbolCount,
                                     [&list](uint32_t s) { return LuMoveToFront::Step(list.data(), s); }))
                return false;
            if (coder->ResultLength() != symbolCount)
                return false;
        }
        if (!InverseTransform(symbols.data(), n, decoded.data(), work))
            return false;

        const int32_t count = static_cast<int32_t>(std::min<int64_t>(n, outputLength - written));
        if (count > 0 && write(decoded.data(), count) != count)
            throw std::runtime_error("LuCocotteDecode : WriteBuffer Error");
        written += count;
        if (progress)
            progress(LuProgressPercent(consumed, inputLength));
        if (written >= outputLength)
            return true;
    }
    return false;
}

bool LuCocotteDecodeBuffer(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputLength)
{
    int64_t inPos = 0;
    int64_t outPos = 0;
    LuReadCallback read = [&](uint8_t* buffer, int32_t count) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, inputLength - inPos));
        std::memcpy(buffer, input + inPos, static_cast<size_t>(n));
        inPos += n;
        return n;
    };
    LuWriteCallback write = [&](const uint8_t* buffer, int32_t count) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, outputLength - outPos));
        std::memcpy(output + outPos, buffer, static_cast<size_t>(n));
        outPos += n;
        return n;
    };
    LuCocotteDecode decoder;
    return decoder.Decode(inputLength, outputLength, read, write, nullptr) && outPos == outputLength;
}
