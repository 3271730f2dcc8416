/*
 * Encodes a byte buffer as Mariel tokens (literals and matches) grouped under 32-bit flag words. A
 * MatchFinder keeps hash chains over the input: heads for three-byte hashes, a ring of links, and
 * a last-seen table for two-byte pairs. Positions must be added to it in increasing order through
 * InsertUpTo before each Find. Encode runs either a greedy parse or a cost-optimal parse in 64 KiB
 * chunks, and both hand tokens to one TokenWriter. The bit costs used for choosing match the bytes
 * TokenWriter emits.
 */
#include "engine/pack/LuMarielEncode.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// It must also be a power of two, because link slots are picked by masking with kWindowRing - 1.
constexpr int32_t kWindowRing = 2048; // > kMaxDistance, so a ring of chain links suffices
constexpr int kHashBits = 15;
// Distances 1..10 fit in the token's low nibble as 0..9; nibbles 10..15 mark a far distance whose
// high bits are the nibble minus 10, followed by one byte of low bits.
constexpr int32_t kNearDistances = 10;
constexpr int32_t kChunk = 1 << 16;
constexpr uint32_t kLiteralBits = 9;
constexpr uint32_t kMatchBits = 9;
constexpr uint32_t kFarDistanceBits = 8;
constexpr uint32_t kUnreached = std::numeric_limits<uint32_t>::max();

uint32_t LengthExtraBits(int32_t length)
{
    // Lengths 1..14 fit in the high nibble as length - 1; nibble 14 adds one length byte and
    // nibble 15 adds two.
    return length <= 14 ? 0 : length <= 255 ? 8 : 16;
}

uint32_t MatchBits(int32_t length, int32_t distance)
{
    // Example: length 20 at distance 300 costs 9 + 8 + 8 = 25 bits, against 20 * 9 = 180 bits as
    // literals.
    return kMatchBits + LengthExtraBits(length) + (distance > kNearDistances ? kFarDistanceBits : 0);
}

int32_t MatchLength(const uint8_t* a, const uint8_t* b, int32_t limit)
{
    int32_t n = 0;
    while (n + 8 <= limit) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            return n + (__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

// Groups tokens under 32-bit flag words, bit 31 first; a group holds only the tokens it needs.
class TokenWriter {
public:
    explicit TokenWriter(std::vector<uint8_t>& out) : out_(out) {}
    ~TokenWriter() { Close(); }

    // A literal leaves its flag bit clear, so only the byte itself is written.
    void Literal(uint8_t byte)
    {
        Open();
        out_.push_back(byte);
        ++used_;
    }

    void Match(int32_t length, int32_t distance)
    {
        Open();
        // Bits are set from bit 31 downward, so a decoder reading the top bit first sees the
        // tokens in order.
        flags_ |= 0x80000000u >> used_;
        ++used_;
        // Example: distance 300 gives nibble 10 + 1 = 11 and a trailing byte of 300 & 0xFF = 44;
        // the decoder rebuilds (1 << 8) + 44.
        const uint8_t lowNibble = distance <= kNearDistances ? static_cast<uint8_t>(distance - 1)
                                                             : static_cast<uint8_t>(10 + (distance >> 8));
        if (length <= 14) {
            out_.push_back(static_cast<uint8_t>(((length - 1) << 4) | lowNibble));
        } else if (length <= 255) {
            out_.push_back(static_cast<uint8_t>((14 << 4) | lowNibble));
            out_.push_back(static_cast<uint8_t>(length));
        } else {
            out_.push_back(static_cast<uint8_t>((15 << 4) | lowNibble));
            out_.push_back(static_cast<uint8_t>(length));
            out_.push_back(static_cast<uint8_t>(length >> 8));
        }
        if (distance > kNearDistances)
            out_.push_back(static_cast<uint8_t>(distance & 0xFF));
    }

    // Fills in the word that Open reserved, low byte first. It does nothing while the group is
    // empty, so calling it again (as the destructor does) adds nothing.
    void Close()
    {
        if (used_ == 0)
            return;
        for (int i = 0; i < 4; ++i)
            out_[flagPos_ + i] = static_cast<uint8_t>(flags_ >> (8 * i));
        used_ = 0;
        flags_ = 0;
    }

private:
    void Open()
    {
        // A full group is closed, and a fresh four-byte word is reserved at the current end of
        // out_.
        if (used_ == 32)
            Close();
        if (used_ == 0) {
            flagPos_ = out_.size();
            out_.insert(out_.end(), 4, 0);
        }
    }

    std::vector<uint8_t>& out_;
    size_t flagPos_ = 0;
    int used_ = 0;
    uint32_t flags_ = 0;
};

struct Candidate {
    int32_t length = 0;
    int32_t distance = 0;
};

class MatchFinder {
public:
    MatchFinder(const uint8_t* data, int32_t size, int chainDepth)
        : data_(data), size_(size), chainDepth_(chainDepth), head3_(1u << kHashBits, -1), head2_(1u << 16, -1),
          prev_(kWindowRing, -1)
    {
    }

    // Adds every position below pos to the chains.
    void InsertUpTo(int32_t pos)
    {
        // Positions with fewer than three bytes left get no chain link, and positions with fewer
        // than two get no pair entry, so the hashes never read past size_.
        for (; inserted_ < pos; ++inserted_) {
            const int32_t i = inserted_;
            if (i + 2 < size_) {
                const uint32_t h = Hash3(i);
                prev_[i & (kWindowRing - 1)] = head3_[h];
                head3_[h] = i;
            }
            if (i + 1 < size_)
                head2_[Pair(i)] = i;
        }
    }

    // The longest match within distance 10, and the longest at any distance in the window.
    void Find(int32_t pos, int32_t limit, Candidate& nearBest, Candidate& farBest) const
    {
        nearBest = {};
        farBest = {};
        // Every match is at least two bytes, so a limit below 2 yields two empty candidates.
        if (limit < 2)
            return;
        const uint8_t* cur = data_ + pos;
        const int32_t nearMax = std::min(pos, kNearDistances);
        // Near distances are scanned directly rather than through the chains; min(pos, 10) keeps
        // cur[-d] inside the data.
        for (int32_t d = 1; d <= nearMax; ++d) {
            if (cur[-d] != cur[0] || cur[1 - d] != cur[1])
                continue;
            const int32_t len = MatchLength(cur, cur - d, limit);
            if (len > nearBest.length)
                nearBest = {len, d};
        }
        // Seeding farBest with nearBest means a chain candidate replaces it only when it is
        // strictly longer.
        farBest = nearBest;
        if (farBest.length >= limit)
            return;
        if (limit >= 3) {
            int32_t cand = head3_[Hash3(pos)];
            for (int depth = chainDepth_; cand >= 0 && depth > 0; --depth) {
                const int32_t d = pos - cand;
                // Chains run toward older positions, so once one is too far, all later ones are
                // too.
                if (d > LuMarielEncode::kMaxDistance)
                    break;
                // Skips any candidate that cannot beat the best so far, by testing the byte just
                // past the current best length.
                if (cur[-d + farBest.length] == cur[farBest.length]) {
                    const int32_t len = MatchLength(cur, cur - d, limit);
                    if (len > farBest.length) {
                        farBest = {len, d};
                        if (len >= limit)
                            break;
                    }
                }
                cand = prev_[cand & (kWindowRing - 1)];
            }
        }
        // The pair table is exact, not hashed, but holds only the latest position with those two
        // bytes.
        if (farBest.length < 2) {
            const int32_t cand = head2_[Pair(pos)];
            const int32_t d = pos - cand;
            if (cand >= 0 && d <= LuMarielEncode::kMaxDistance)
                farBest = {2, d};
        }
    }

private:
    uint32_t Hash3(int32_t i) const
    {
        const uint32_t v = data_[i] | (data_[i + 1] << 8) | (data_[i + 2] << 16);
        // Keeps the top kHashBits bits of the product as the bucket index.
        return (v * 2654435761u) >> (32 - kHashBits);
    }
    uint32_t Pair(int32_t i) const { return data_[i] | (data_[i + 1] << 8); }

    const uint8_t* data_;
    int32_t size_;
    int chainDepth_;
    std::vector<int32_t> head3_;
    std::vector<int32_t> head2_;
    std::vector<int32_t> prev_;
    int32_t inserted_ = 0;
};

// The cheapest known way to reach a position: price in bits from the chunk start, plus the token
// that arrives there.
struct Node {
    uint32_t price;
    uint16_t length; // 1 with distance 0 is a literal
    uint16_t distance;
};

void EncodeGreedy(const uint8_t* data, int32_t size, MatchFinder& finder, TokenWriter& writer)
{
    int32_t pos = 0;
    while (pos < size) {
        finder.InsertUpTo(pos);
        Candidate nearBest;
        Candidate farBest;
        const int32_t limit = std::min(size - pos, LuMarielEncode::kMaxLength);
        finder.Find(pos, limit, nearBest, farBest);
        // A far match costs an extra byte, so it is preferred only when it covers at least two
        // more bytes than the near one.
        const Candidate& pick = (farBest.length > nearBest.length + 1) ? farBest : nearBest;
        // Example: a length-2 far match costs 9 + 8 = 17 bits against 18 for two literals.
        const bool pays = pick.length >= 2 && MatchBits(pick.length, pick.distance) < kLiteralBits * pick.length;
        if (pays) {
            writer.Match(pick.length, pick.distance);
            pos += pick.length;
        } else {
            writer.Literal(data[pos]);
            ++pos;
        }
    }
}

// One chunk of the cost-optimal parse: every position is a node, every literal and every
// usable match length an edge weighted by its exact size in bits (flag bit included).
void EncodeOptimalChunk(const uint8_t* data, int32_t start, int32_t end, MatchFinder& finder,
                        const LuMarielOptions& options, std::vector<Node>& nodes, TokenWriter& writer)
{
    const int32_t count = end - start;
    // Node k stands for k bytes of the chunk encoded; only node 0 starts reached.
    nodes.assign(static_cast<size_t>(count) + 1, Node{kUnreached, 0, 0});
    nodes[0].price = 0;
    // Only a strictly lower price replaces a node, so ties keep the edge found first.
    auto relax = [&](int32_t at, uint32_t price, int32_t length, int32_t distance) {
        Node& n = nodes[at];
        if (price < n.price)
            n = {price, static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
    };

    int32_t i = 0;
    while (i < count) {
        const int32_t pos = start + i;
        finder.InsertUpTo(pos);
        // Each step relaxes the node it moves to (i + 1 or i + longest.length), so every node
        // visited here already has a finite price.
        const uint32_t base = nodes[i].price;
        relax(i + 1, base + kLiteralBits, 1, 0);
        // Capping at count - i keeps every edge inside this chunk's nodes.
        const int32_t limit = std::min(count - i, LuMarielEncode::kMaxLength);
        Candidate nearBest;
        Candidate farBest;
        finder.Find(pos, limit, nearBest, farBest);
        const Candidate& longest = farBest.length > nearBest.length ? farBest : nearBest;
        if (longest.length >= options.niceLength) {
            // Long repeats: weighing every length would cost far more than it could save. The
            // positions inside are never expanded, so no path can start from them.
            relax(i + longest.length, base + MatchBits(longest.length, longest.distance), longest.length,
                  longest.distance);
            i += longest.length;
            continue;
        }
        // Every prefix of the longest near match is itself a match at the same distance.
        for (int32_t len = 2; len <= nearBest.length; ++len)
            relax(i + len, base + MatchBits(len, nearBest.distance), len, nearBest.distance);
        // Lengths up to nearBest.length are already priced at the cheaper near distance, and a far
        // candidate with distance 10 or less is just nearBest again.
        if (farBest.distance > kNearDistances) {
            for (int32_t len = std::max(2, nearBest.length + 1); len <= farBest.length; ++len)
                relax(i + len, base + MatchBits(len, farBest.distance), len, farBest.distance);
        }
        ++i;
    }

    std::vector<Node> path;
    // Walking back by each node's edge length recovers the chosen tokens in reverse.
    for (int32_t at = count; at > 0;) {
        const Node& n = nodes[at];
        path.push_back(n);
        at -= n.length;
    }
    int32_t pos = start;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (it->distance == 0)
            writer.Literal(data[pos]);
        else
            writer.Match(it->length, it->distance);
        pos += it->length;
    }
}

} // namespace

std::vector<uint8_t> LuMarielEncode::Encode(const uint8_t* data, size_t size, const LuMarielOptions& options)
{
    std::vector<uint8_t> out;
    if (size == 0)
        return out;
    const auto n = static_cast<int32_t>(std::min<size_t>(size, std::numeric_limits<int32_t>::max()));
    out.reserve(size / 2 + 64);
    MatchFinder finder(data, n, std::max(1, options.chainDepth));
    {
        TokenWriter writer(out);
        if (!options.optimal) {
            EncodeGreedy(data, n, finder, writer);
        } else {
            std::vector<Node> nodes;
            // All chunks share one finder, so matches may reach back across a chunk boundary. The
            // nodes vector is reused between chunks.
            for (int32_t start = 0; start < n; start += kChunk)
                EncodeOptimalChunk(data, start, std::min(n, start + kChunk), finder, options, nodes, writer);
        }
    }
    return out;
}
