#include "engine/pack/LuMarielDecode.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {
// Matches are copied eight bytes at a time where they do not overlap within a word, and literal
// runs (at most 32 bytes) as one 32-byte move; copies may run past their end, into bytes that
// later tokens overwrite and that are never written out. Both buffers carry slack for that.
constexpr int32_t kCopySlack = 48;
constexpr int32_t kInputSlack = 32;
constexpr uint32_t kLiteralMove = 32;
constexpr int32_t kLongestToken = 4;
constexpr int32_t kFlagWordSize = 4;
} // namespace

bool LuMarielDecode::Decode(int32_t inputLength, int32_t outputLength, const LuReadCallback& read,
                            const LuWriteCallback& write, const LuProgressCallback& progress)
{
    if (inputLength == 0)
        return true;
    if (busy_ || inputLength < 0 || outputLength < 0)
        return false;
    busy_ = true;
    bool ok = false;
    try {
        inputLength_ = inputLength;
        outputLength_ = outputLength;
        read_ = &read;
        write_ = &write;
        progress_ = &progress;
        if (!read || !write)
            throw std::logic_error("Invalid Callback");
        input_.assign(kInputPiece + kInputReserve + kInputSlack, 0);
        // The history starts zeroed so a distance reaching before the first byte is deterministic.
        output_.assign(kHistorySize + kPendingSize + kCopySlack, 0);
        ok = Run();
    } catch (const std::exception&) {
        ok = false;
    }
    input_ = {};
    output_ = {};
    read_ = nullptr;
    write_ = nullptr;
    progress_ = nullptr;
    busy_ = false;
    return ok;
}

void LuMarielDecode::Progress()
{
    if (progress_ && *progress_)
        (*progress_)(LuProgressPercent(inputOffset_ + readPos_, inputLength_));
}

void LuMarielDecode::Refill()
{
    const int32_t unconsumed = readEnd_ - readPos_;
    std::memmove(input_.data(), input_.data() + readPos_, static_cast<size_t>(unconsumed));
    inputOffset_ += readPos_;
    readPos_ = 0;
    readEnd_ = unconsumed;
    if (loaded_ < inputLength_) {
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(inputLength_ - loaded_, kInputPiece));
        const int32_t got = (*read_)(input_.data() + readEnd_, want);
        if (got != want)
            throw std::runtime_error("LuMarielDecode : ReadBuffer Error");
        readEnd_ += got;
        loaded_ += got;
    }
}

void LuMarielDecode::Flush(bool final)
{
    const int32_t pending = writePos_ - kHistorySize;
    if (!final && pending < kHistorySize)
        return;
    if (pending > 0) {
        const int32_t accepted = (*write_)(output_.data() + kHistorySize, pending);
        if (accepted != pending)
            throw std::runtime_error("LuMarielDecode : WriteBuffer Error");
        written_ += pending;
    }
    if (!final) {
        std::memcpy(output_.data(), output_.data() + writePos_ - kHistorySize, kHistorySize);
        writePos_ = kHistorySize;
    }
}

// Copies byte by byte in increasing order (so an overlapping match repeats what it just wrote),
// flushing whenever the pending area fills: every length the format can express decodes.
void LuMarielDecode::CopyMatch(uint32_t length, uint32_t distance)
{
    while (length > 0) {
        int32_t room = kHistorySize + kPendingSize - writePos_;
        if (room == 0) {
            Flush(false);
            room = kPendingSize;
        }
        const int32_t chunk = static_cast<int32_t>(std::min<uint32_t>(length, static_cast<uint32_t>(room)));
        uint8_t* dst = output_.data() + writePos_;
        const uint8_t* src = dst - distance;
        if (distance >= 8) {
            for (int32_t i = 0; i < chunk; i += 8)
                std::memcpy(dst + i, src + i, 8);
        } else if (distance == 1) {
            std::memset(dst, *src, static_cast<size_t>(chunk));
        } else {
            for (int32_t i = 0; i < chunk; ++i)
                dst[i] = src[i];
        }
        writePos_ += chunk;
        length -= static_cast<uint32_t>(chunk);
    }
}

// Stores through uint8_t pointers may alias any member, so the hot state lives in locals and is
// handed back to the members only around refills and flushes.
bool LuMarielDecode::Run()
{
    inputOffset_ = 0;
    loaded_ = 0;
    readPos_ = 0;
    readEnd_ = 0;
    writePos_ = kHistorySize;
    written_ = 0;
    Refill();

    const uint8_t* const in = input_.data();
    uint8_t* const out = output_.data();
    int32_t rp = readPos_;
    int32_t re = readEnd_;
    int32_t wp = writePos_;
    int64_t outLeft = outputLength_;
    uint32_t flags = 0;
    int flagsLeft = 0;
    for (;;) {
        int32_t avail = re - rp;
        if (flagsLeft == 0) {
            if (avail < kFlagWordSize)
                return false;
            const uint8_t* p = in + rp;
            flags = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
            rp += kFlagWordSize;
            avail -= kFlagWordSize;
            flagsLeft = 32;
        }
        if (avail < 1)
            return false;
        const uint8_t* p = in + rp;
        if (!(flags & 0x80000000u)) {
            // A run of literals (clear flag bits in a row) is copied at once. The checks below
            // then see the state they would see after the run's last literal; flushes may come a
            // few bytes later, which changes nothing but the size of one write.
            uint32_t run = flags == 0 ? 32u : static_cast<uint32_t>(__builtin_clz(flags));
            run = std::min<uint32_t>(run, static_cast<uint32_t>(flagsLeft));
            run = std::min<uint32_t>(run, static_cast<uint32_t>(avail));
            // An output length of 0 still takes one literal, as any token would.
            run = outLeft > 0 ? static_cast<uint32_t>(std::min<int64_t>(run, outLeft)) : 1u;
            std::memcpy(out + wp, p, kLiteralMove);
            wp += static_cast<int32_t>(run);
            rp += static_cast<int32_t>(run);
            outLeft -= run;
            flags = run < 32 ? flags << run : 0;
            flagsLeft -= static_cast<int>(run);
        } else {
            const uint32_t c = p[0];
            const uint32_t h = c >> 4;
            const uint32_t l = c & 15;
            const int32_t need = 1 + (h == 14 ? 1 : h == 15 ? 2 : 0) + (l >= 10 ? 1 : 0);
            if (avail < need)
                return false;
            int32_t k = 1;
            uint32_t length;
            if (h < 14) {
                length = h + 1;
            } else if (h == 14) {
                length = p[k++];
            } else {
                length = static_cast<uint32_t>(p[k]) | (static_cast<uint32_t>(p[k + 1]) << 8);
                k += 2;
            }
            const uint32_t distance = l < 10 ? l + 1 : ((l - 10) << 8) + p[k++];
            rp += k;
            // Bytes past the output length are cut anyway; never produce them.
            if (length > outLeft)
                length = static_cast<uint32_t>(outLeft);
            outLeft -= length;
            if (distance >= 8 && wp + static_cast<int32_t>(length) <= kHistorySize + kPendingSize) {
                uint8_t* dst = out + wp;
                const uint8_t* src = dst - distance;
                for (uint32_t i = 0; i < length; i += 8)
                    std::memcpy(dst + i, src + i, 8);
                wp += static_cast<int32_t>(length);
            } else {
                writePos_ = wp;
                CopyMatch(length, distance);
                wp = writePos_;
            }
            flags <<= 1;
            --flagsLeft;
        }

        if (outLeft <= 0) {
            // A literal with an output length of 0 is the one way to get ahead of the length.
            writePos_ = wp + static_cast<int32_t>(outLeft);
            readPos_ = rp;
            Flush(true);
            Progress();
            return true;
        }
        if (re - rp < kInputReserve) {
            if (loaded_ >= inputLength_) {
                if (rp >= re) {
                    writePos_ = wp;
                    Flush(false);
                    return false;
                }
            } else {
                readPos_ = rp;
                Refill();
                rp = readPos_;
                re = readEnd_;
                Progress();
            }
        }
        if (wp - kHistorySize > kFlushAbove) {
            writePos_ = wp;
            Flush(false);
            wp = writePos_;
        }
    }
}

bool LuMarielDecodeBuffer(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputLength)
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
    LuMarielDecode decoder;
    return decoder.Decode(inputLength, outputLength, read, write, nullptr) && outPos == outputLength;
}
