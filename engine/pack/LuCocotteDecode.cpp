#include "engine/pack/LuCocotteDecode.h"

#include "engine/pack/LuCocotteInverse.h"
#include "engine/pack/LuMoveToFront.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>


namespace {

constexpr int32_t kMaxBlockLength = 0xFFFF;
constexpr int32_t kMinBlockLength = LuCocotteDecode::kBlockHeaderSize + LuCocotteDecode::kPrimaryIndexSize;
static_assert(LuCocotteInverse::kMaxBlockData == LuCocotteDecode::kMaxBlockData);

// What the range decoder does with each symbol of a coded block: undo move-to-front, and take
// one slice of the previous block's inverse transform.
struct SymbolSink {
    LuMoveToFrontList::Cursor list;
    LuCocotteInverse::Slices slices;

    uint8_t operator()(uint32_t s)
    {
        const uint8_t v = list.Step(s);
        slices.Step();
        return v;
    }
};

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

bool LuCocotteDecode::InverseTransform(const uint8_t* symbols, int32_t n, uint8_t* output)
{
    auto inverse = std::make_unique<LuCocotteInverse>();
    if (!inverse->Start(symbols, n))
        return false;
    inverse->Finish();
    std::memcpy(output, inverse->Output(), static_cast<size_t>(n));
    return true;
}

// Each coded block's symbols come out of the range decoder while the previous block's inverse
// transform runs in slices inside the same loop: the decoder waits on its arithmetic and the
// transform on its memory loads, so together they take little longer than the decoder alone.
// A block is therefore written only after the next one has been decoded; every way out writes
// the block still pending first, so what reaches the output is the same as block by block.
bool LuCocotteDecode::Run(int32_t inputLength, int32_t outputLength, const LuReadCallback& read,
                          const LuWriteCallback& write, const LuProgressCallback& progress)
{
    if (!read || !write)
        throw std::logic_error("Invalid Callback");
    std::vector<uint8_t> block(kMaxBlockLength + 5);
    // Two symbol buffers: the pending block's column stays put while the next block decodes.
    std::vector<uint8_t> symbolBuffers[2] = {std::vector<uint8_t>(kMaxBlockData + kPrimaryIndexSize),
                                             std::vector<uint8_t>(kMaxBlockData + kPrimaryIndexSize)};
    int current = 0;
    auto inverse = std::make_unique<LuCocotteInverse>();
    LuMoveToFrontList list;
    auto coder = std::make_unique<LuRangeDecode>();
    if (!coder->PrepareCoder())
        return false;

    int64_t consumed = 0;
    int64_t written = 0;
    bool pending = false;
    int64_t pendingConsumed = 0;
    // Completes and writes the pending block; true when the output is then complete.
    auto flush = [&]() {
        if (!pending)
            return false;
        pending = false;
        inverse->Finish();
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(inverse->Length(), outputLength - written));
        if (count > 0 && write(inverse->Output(), count) != count)
            throw std::runtime_error("LuCocotteDecode : WriteBuffer Error");
        written += count;
        if (progress)
            progress(LuProgressPercent(pendingConsumed, inputLength));
        return written >= outputLength;
    };
    // A damaged or cut stream: what was decoded before it still reaches the output.
    auto fail = [&]() {
        flush();
        return false;
    };

    while (consumed < inputLength) {
        // A block that completes the output ends the stream; nothing after it is read.
        if (pending && written + inverse->Length() >= outputLength)
            return flush();
        if (read(block.data(), 2) != 2)
            return fail();
        const int32_t blockLength = static_cast<int32_t>(ReadLe16(block.data()));
        // A block must hold its header and a primary index, and must lie inside the stream.
        if (blockLength < kMinBlockLength || consumed + blockLength > inputLength)
            return fail();
        if (read(block.data() + 2, blockLength - 2) != blockLength - 2)
            return fail();
        consumed += blockLength;

        const int32_t n = static_cast<int32_t>(ReadLe16(block.data() + 2));
        if (n > kMaxBlockData)
            return fail();
        const int32_t symbolCount = n + kPrimaryIndexSize;
        const uint8_t* payload = block.data() + kBlockHeaderSize;
        const int32_t payloadLength = blockLength - kBlockHeaderSize;
        uint8_t* symbols = symbolBuffers[current].data();
        if (blockLength == n + kMinBlockLength) {
            // A stored block; the encoder restarted its model after it, and so do we.
            flush();
            std::memcpy(symbols, payload, static_cast<size_t>(payloadLength));
            list.Decode(symbols, symbolCount);
            if (!coder->ResetModel())
                return false;
        } else {
            // The list step and a slice of the pending inverse run inside the decoder's loop, on
            // copies of their state that stay in registers there.
            SymbolSink sink{list.Open(), inverse->Open()};
            const bool decoded = coder->DecodeBuffer(payload, symbols, payloadLength, symbolCount, sink);
            list.Close(sink.list);
            inverse->Close(sink.slices);
            if (!decoded || coder->ResultLength() != symbolCount)
                return fail();
            flush();
        }
        if (!inverse->Start(symbols, n))
            return false;
        pending = true;
        pendingConsumed = consumed;
        current ^= 1;
    }
    return flush();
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
