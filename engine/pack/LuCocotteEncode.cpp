/*
 * Encodes data block by block. Each block goes through the rotation-sorting transform, then a
 * two-byte primary index is placed before its last column. Move-to-front is applied with one list
 * carried across all blocks, and the result is range coded. Every block starts with two
 * little-endian 16-bit values: the block length including this 4-byte header, and the input byte
 * count n. A block whose coded form is not shorter than its symbols is stored raw instead.
 */
#include "engine/pack/LuCocotteEncode.h"

#include <divsufsort.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "engine/pack/LuRangeEncode.h"

namespace {

constexpr int32_t kPrimaryIndexSize = 2;
constexpr int32_t kBlockHeaderSize = 4;

void PutLe16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Each byte is replaced by its current position in list and then moved to the front; starting from
// the identity list, bytes 5, 5, 3 become 5, 0, 4.
void MoveToFrontEncode(uint8_t* data, int32_t length, std::array<uint8_t, 256>& list)
{
    uint8_t* l = list.data();
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t v = data[i];
        uint32_t a = 0;
        while (l[a] != v)
            ++a;
        if (a != 0) {
            std::memmove(l + 1, l, a);
            l[0] = v;
        }
        data[i] = static_cast<uint8_t>(a);
    }
}

} // namespace

int32_t LuCocotteEncode::ForwardTransform(const uint8_t* block, int32_t n, uint8_t* lastColumn)
{
    // A one-byte block has a single rotation, which is the block itself at row 0.
    if (n == 1) {
        lastColumn[0] = block[0];
        return 0;
    }
    // Sorting the suffixes of the doubled block that start in its first half orders the rotations;
    // rotations that are equal may come in any order, which the inverse accepts.
    std::vector<uint8_t> doubled(static_cast<size_t>(2) * n);
    std::memcpy(doubled.data(), block, static_cast<size_t>(n));
    std::memcpy(doubled.data() + n, block, static_cast<size_t>(n));
    std::vector<saidx_t> suffixes(static_cast<size_t>(2) * n);
    divsufsort(doubled.data(), suffixes.data(), 2 * n);
    int32_t row = 0;
    int32_t primary = 0;
    for (saidx_t s : suffixes) {
        // Only suffixes starting in the first half stand for rotations, so exactly n rows are
        // written.
        if (s >= n)
            continue;
        if (s == 0)
            primary = row;
        // The last column of a rotation starting at s is the byte cyclically before s.
        lastColumn[row++] = block[(s + n - 1) % n];
    }
    return primary;
}

std::vector<uint8_t> LuCocotteEncode::Encode(const uint8_t* data, size_t size, int32_t blockSize)
{
    std::vector<uint8_t> out;
    // Clamping keeps n within 16 bits of the header and within the symbol buffers.
    blockSize = std::clamp(blockSize, 1, kMaxBlockData);
    std::array<uint8_t, 256> list;
    for (int i = 0; i < 256; ++i)
        list[i] = static_cast<uint8_t>(i);
    auto coder = std::make_unique<LuRangeEncode>();
    coder->PrepareCoder();
    std::vector<uint8_t> symbols(kMaxBlockData + kPrimaryIndexSize);
    std::vector<uint8_t> coded(kMaxBlockData + kPrimaryIndexSize);

    for (size_t pos = 0; pos < size;) {
        const auto n = static_cast<int32_t>(std::min<size_t>(size - pos, static_cast<size_t>(blockSize)));
        const int32_t primary = ForwardTransform(data + pos, n, symbols.data() + kPrimaryIndexSize);
        // primary is below n and n is at most 32768, so it fits in the two bytes.
        symbols[0] = static_cast<uint8_t>(primary);
        symbols[1] = static_cast<uint8_t>(primary >> 8);
        const int32_t symbolCount = n + kPrimaryIndexSize;
        // The index bytes pass through move-to-front together with the data, ahead of it.
        MoveToFrontEncode(symbols.data(), symbolCount, list);

        // A coded payload must be shorter than the symbols: one of exactly their length would read
        // as a stored block.
        const bool codedFits = coder->EncodeBuffer(symbols.data(), coded.data(), symbolCount, symbolCount - 1);
        // The length field counts the header; for n of 100 a stored block has 102 symbols and
        // length 106, the n + 6 that marks it as stored.
        PutLe16(out, static_cast<uint32_t>(codedFits ? coder->ResultLength() + kBlockHeaderSize
                                                     : symbolCount + kBlockHeaderSize));
        PutLe16(out, static_cast<uint32_t>(n));
        if (codedFits) {
            out.insert(out.end(), coded.begin(), coded.begin() + coder->ResultLength());
        } else {
            out.insert(out.end(), symbols.begin(), symbols.begin() + symbolCount);
            // The decoder starts its model afresh after a stored block.
            coder->ResetModel();
        }
        pos += static_cast<size_t>(n);
    }
    return out;
}
