// The pack archive's on-disk layout: header, directory entries of the three versions, and kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace LuPackFormat {

constexpr uint16_t kVersion1 = 0x0100;
constexpr uint16_t kVersion2 = 0x0200;
constexpr uint16_t kVersion3 = 0x0300;
constexpr uint16_t kVersion3b = 0x0301;

constexpr int32_t kHeaderSize = 16;
constexpr int32_t kNameSize = 21;
constexpr int32_t kExtSize = 3;
constexpr int32_t kEntrySize = 48;     // versions 0x0300/0x0301, and every entry in memory
constexpr int32_t kEntrySizeV2 = 40;
constexpr int32_t kEntrySizeV1 = 32;
constexpr int32_t kFileCrcSize = 2;
// Base name, dot and extension: the longest full name an entry can have.
constexpr int32_t kMaxFullName = kNameSize + 1 + kExtSize;

// Last-write time given to entries of versions that do not store one: 1989-12-31 15:00:00 UTC.
constexpr uint64_t kDefaultTime = 0x01B41DDEA8EE9800ull;

enum Kind : int8_t { kStored = 0, kMariel = 1, kCocotte = 2, kComplement = 3 };

// 0 for an unsupported version.
int32_t EntrySizeOf(uint16_t version);
bool HasFileCrc(uint16_t version);

struct Header {
    uint8_t signature[4] = {'P', 'A', 'C', 'K'};
    uint16_t tag = 0;
    uint16_t version = kVersion3;
    uint32_t dataSize = 0;
    int32_t entryCount = 0;
};

// The in-memory form of a directory entry, whatever the file's version.
struct Entry {
    char name[kNameSize] = {};
    char ext[kExtSize] = {};
    uint32_t offset = 0;     // relative to the end of the header
    uint32_t size = 0;       // decoded length
    uint32_t storedSize = 0; // length in the data area
    int8_t kind = kStored;
    uint8_t hasCrc = 0;
    uint16_t crc = 0;
    uint64_t time = kDefaultTime;
};

void DecodeHeader(const uint8_t* bytes, Header& header);
void EncodeHeader(const Header& header, uint8_t* bytes);
// Widens one directory record of the given version into the in-memory form.
void DecodeEntry(const uint8_t* record, uint16_t version, Entry& entry);
// Writes the record of the given version (the fields it has).
void EncodeEntry(const Entry& entry, uint16_t version, uint8_t* record);

// "base.ext", or the base alone when the extension is empty.
std::string FullName(const Entry& entry);
// Splits a full name at its last dot into the entry's fields. False when a part does not fit or
// when the entry could not give the same full name back (empty base, trailing dot, NUL bytes).
bool SetFullName(Entry& entry, std::string_view fullName);

// Upper-cases the letters a-z, leaving both bytes of a double-byte character alone, as entry
// names are compared.
std::string MatchKey(std::string_view name);

} // namespace LuPackFormat
