// Save data: the music game's song list and best scores kept in the system data.
#pragma once

#include <cstdint>
#include <string_view>

#include "save/TSystemData.h"

// The list is compact: tags fill indexes 0, 1, 2, ... and the first empty tag (first byte 0) ends it.
// Record i of each of the three score tables belongs to tag i. A tag is given as up to four bytes;
// a shorter text is padded with zero bytes.
namespace song_list {

constexpr int32_t kCapacity = 256;
constexpr int32_t kDifficulties = 3;

// Number of tags before the first empty one.
int32_t Count(const TSystemData& data);

// Index of the tag, or -1. With add, a tag not yet listed is stored (its three records cleared),
// the list is sorted and the tag's new index answered; -1 when the list is full or the tag empty.
int32_t FindOrAdd(TSystemData& data, std::string_view tag, bool add);

// Stable order: the collection prefix ("QL" first, then "MW", "MX", "MY", "MZ", "NB", "NC", "NW",
// "NX", "NY", "NZ", then every other prefix), then the four bytes as text. The score tables move
// with their tags.
void Sort(TSystemData& data);

// Stores a result for a difficulty 0..2, adding the tag when needed: the score, the tick (1 when
// tick is 0), check = checkWord XOR tick, and the first four bytes of name padded with zeros.
// Nothing happens for another difficulty or when the tag cannot be added.
void WriteScore(TSystemData& data, int32_t difficulty, std::string_view tag, int32_t score, int32_t checkWord,
                std::string_view name, uint32_t tick);
// The same with the tick taken from the millisecond clock (wrapping at 32 bits).
void WriteScore(TSystemData& data, int32_t difficulty, std::string_view tag, int32_t score, int32_t checkWord,
                std::string_view name);

// True for a tag of exactly four characters from 0-9, A-Z, a-z, "_" and "-", the only tags that may
// become part of a song folder's path.
bool IsSafeTag(const char* tag4);

// Drops listed tags that are not safe, moving the following tags and their records down so the list
// stays compact and aligned; the freed entries at the end are cleared. Answers how many were dropped.
int32_t DropUnsafeTags(TSystemData& data);

} // namespace song_list
