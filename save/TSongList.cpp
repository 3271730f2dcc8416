/*
 * Keeps the song tag list compact and ordered, with record i of every score table moving with tag
 * i: SwapEntries and ClearEntry always touch the tag and all three tables together. FindOrAdd
 * writes a new tag into the first free entry, runs the insertion sort in Sort, then searches again
 * for the tag's new index. WriteScore goes through FindOrAdd, so writing a score for an unknown
 * tag can reorder the list and shift every later index. DropUnsafeTags compacts the list the same
 * way, moving safe tags down and clearing the tail.
 */
#include "save/TSongList.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <utility>

namespace song_list {

namespace {

// A prefix's rank is its index here; any prefix not listed ranks kPrefixCount, after every listed
// one.
constexpr const char* kPrefixOrder[] = {"QL", "MW", "MX", "MY", "MZ", "NB", "NC", "NW", "NX", "NY", "NZ"};
constexpr int32_t kPrefixCount = static_cast<int32_t>(std::size(kPrefixOrder));

struct Tag {
    char bytes[4] = {0, 0, 0, 0};
};

// Longer text is cut to four bytes, and shorter text leaves the rest zero: "AB" gives 'A','B',0,0.
Tag MakeTag(std::string_view text)
{
    Tag tag;
    std::memcpy(tag.bytes, text.data(), std::min<size_t>(text.size(), 4));
    return tag;
}

// Only the first two bytes are compared, so "MX01" and "MXzz" both rank 2.
int32_t PrefixRank(const char* tag4)
{
    for (int32_t i = 0; i < kPrefixCount; ++i) {
        if (tag4[0] == kPrefixOrder[i][0] && tag4[1] == kPrefixOrder[i][1])
            return i;
    }
    return kPrefixCount;
}

// True when tag a belongs strictly after tag b.
bool OrdersAfter(const char* a, const char* b)
{
    const int32_t rankA = PrefixRank(a);
    const int32_t rankB = PrefixRank(b);
    if (rankA != rankB)
        return rankA > rankB;
    // Within one rank the tie is broken by the bytes; strncmp stops at a zero byte, so the padded
    // "AB" orders before "AB01".
    return std::strncmp(a, b, 4) > 0;
}

void ClearRecord(THighScore& record)
{
    record.score = 0;
    record.tick = 0;
    record.check = 0;
    // Four spaces, the same blank name that ResetSystemData gives every record.
    std::memcpy(record.name, "    ", 4);
}

void ClearEntry(TSystemData& data, int32_t index)
{
    // A zero first byte makes this entry the end of the list for Count.
    std::memset(data.songTags[index], 0, 4);
    for (auto& table : data.scores)
        ClearRecord(table[index]);
}

void SwapEntries(TSystemData& data, int32_t a, int32_t b)
{
    std::swap(data.songTags[a], data.songTags[b]);
    for (auto& table : data.scores)
        std::swap(table[a], table[b]);
}

bool IsTagChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

uint32_t MillisecondTick()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

int32_t Count(const TSystemData& data)
{
    int32_t count = 0;
    // Capped at kCapacity because a full list has no empty tag after it to end the loop.
    while (count < kCapacity && data.songTags[count][0] != 0)
        ++count;
    return count;
}

int32_t FindOrAdd(TSystemData& data, std::string_view text, bool add)
{
    const Tag tag = MakeTag(text);
    const int32_t count = Count(data);
    for (int32_t i = 0; i < count; ++i) {
        if (std::memcmp(data.songTags[i], tag.bytes, 4) == 0)
            return i;
    }
    // An empty tag would end the list where it was stored.
    if (!add || count == kCapacity || tag.bytes[0] == 0)
        return -1;
    // Here count < kCapacity, and the new entry's records are cleared so that scores left in that
    // slot do not attach to the new tag.
    ClearEntry(data, count);
    std::memcpy(data.songTags[count], tag.bytes, 4);
    // Sort may move the new tag anywhere among the count + 1 entries, so the index is searched for
    // again.
    Sort(data);
    for (int32_t i = 0; i <= count; ++i) {
        if (std::memcmp(data.songTags[i], tag.bytes, 4) == 0)
            return i;
    }
    return -1;
}

void Sort(TSystemData& data)
{
    const int32_t count = Count(data);
    // An insertion sort that swaps only while the earlier tag orders strictly after the later one,
    // so equal tags keep their order. It is quadratic, but the list holds at most 256 tags.
    for (int32_t i = 1; i < count; ++i) {
        for (int32_t j = i; j > 0 && OrdersAfter(data.songTags[j - 1], data.songTags[j]); --j)
            SwapEntries(data, j - 1, j);
    }
}

void WriteScore(TSystemData& data, int32_t difficulty, std::string_view tag, int32_t score, int32_t checkWord,
                std::string_view name, uint32_t tick)
{
    if (difficulty < 0 || difficulty >= kDifficulties)
        return;
    const int32_t index = FindOrAdd(data, tag, true);
    if (index < 0)
        return;
    // A cleared record has tick 0, so a written record never shares that value.
    if (tick == 0)
        tick = 1;
    THighScore& record = data.scores[difficulty][index];
    record.score = score;
    record.tick = static_cast<int32_t>(tick);
    // With checkWord 5 and tick 3 the stored check is 6; XOR with the stored tick gives back
    // checkWord.
    record.check = static_cast<int32_t>(static_cast<uint32_t>(checkWord) ^ tick);
    std::memset(record.name, 0, 4);
    // Copying stops at four bytes or at the first zero byte, whichever comes first: "AB" is stored
    // as 'A','B',0,0.
    for (size_t i = 0; i < 4 && i < name.size() && name[i] != 0; ++i)
        record.name[i] = name[i];
}

void WriteScore(TSystemData& data, int32_t difficulty, std::string_view tag, int32_t score, int32_t checkWord,
                std::string_view name)
{
    WriteScore(data, difficulty, tag, score, checkWord, name, MillisecondTick());
}

bool IsSafeTag(const char* tag4)
{
    for (int32_t i = 0; i < 4; ++i) {
        if (!IsTagChar(tag4[i]))
            return false;
    }
    return true;
}

int32_t DropUnsafeTags(TSystemData& data)
{
    const int32_t count = Count(data);
    int32_t kept = 0;
    // Every entry between kept and i is unsafe, so each swap moves a safe tag down and keeps the
    // safe tags in their order.
    for (int32_t i = 0; i < count; ++i) {
        if (!IsSafeTag(data.songTags[i]))
            continue;
        if (kept != i)
            SwapEntries(data, kept, i);
        ++kept;
    }
    // Entries kept through count - 1 now hold only unsafe tags; clearing them ends the list at
    // kept.
    for (int32_t i = kept; i < count; ++i)
        ClearEntry(data, i);
    return count - kept;
}

} // namespace song_list
