/*
 * Converts pack headers and directory records between their little-endian on-disk form and the
 * in-memory Header and Entry structs. Records of versions 0x0100, 0x0200 and 0x0300/0x0301 share a
 * common prefix, and each later version appends fields, so decoding and encoding stop early for
 * older versions. Entry names are stored as a fixed base field and an extension field; FullName
 * joins them and SetFullName splits them, while MatchKey builds the upper-cased key used for
 * lookups.
 */
#include "engine/pack/LuPackFormat.h"

#include <cstring>

#include "engine/base/LuStr.h"

namespace LuPackFormat {

namespace {

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

size_t FieldLength(const char* field, size_t capacity)
{
    // Fields filled to capacity carry no terminating NUL, so the scan stops at the capacity.
    size_t n = 0;
    while (n < capacity && field[n] != '\0')
        ++n;
    return n;
}

} // namespace

int32_t EntrySizeOf(uint16_t version)
{
    switch (version) {
    case kVersion1:
        return kEntrySizeV1;
    case kVersion2:
        return kEntrySizeV2;
    case kVersion3:
    // Version 0x0301 uses the same 48-byte record layout as 0x0300.
    case kVersion3b:
        return kEntrySize;
    default:
        return 0;
    }
}

bool HasFileCrc(uint16_t version)
{
    return version == kVersion3 || version == kVersion3b;
}

void DecodeHeader(const uint8_t* bytes, Header& header)
{
    std::memcpy(header.signature, bytes, 4);
    header.tag = Le16(bytes + 4);
    header.version = Le16(bytes + 6);
    header.dataSize = Le32(bytes + 8);
    // Stored as unsigned but read as signed; ReadDirectory treats a negative count as zero.
    header.entryCount = static_cast<int32_t>(Le32(bytes + 12));
}

void EncodeHeader(const Header& header, uint8_t* bytes)
{
    std::memcpy(bytes, header.signature, 4);
    Put16(bytes + 4, header.tag);
    Put16(bytes + 6, header.version);
    Put32(bytes + 8, header.dataSize);
    Put32(bytes + 12, static_cast<uint32_t>(header.entryCount));
}

void DecodeEntry(const uint8_t* record, uint16_t version, Entry& entry)
{
    // Reset first so fields a version lacks keep their defaults: kind stored, no checksum, default
    // time.
    entry = Entry{};
    std::memcpy(entry.name, record, kNameSize);
    std::memcpy(entry.ext, record + kNameSize, kExtSize);
    // Layout: name 0-20, extension 21-23, offset 24, size 28, storedSize 32, kind 36, hasCrc 37,
    // crc 38, time 40-47 as two 32-bit halves with the low half first.
    entry.offset = Le32(record + 24);
    entry.size = Le32(record + 28);
    if (version == kVersion1) {
        // No stored size: kind 0 reads `size` bytes and never looks at it.
        entry.storedSize = entry.size;
        return;
    }
    entry.storedSize = Le32(record + 32);
    entry.kind = static_cast<int8_t>(record[36]);
    if (version == kVersion2)
        return;
    entry.hasCrc = record[37];
    entry.crc = Le16(record + 38);
    entry.time = static_cast<uint64_t>(Le32(record + 40)) | (static_cast<uint64_t>(Le32(record + 44)) << 32);
}

void EncodeEntry(const Entry& entry, uint16_t version, uint8_t* record)
{
    // Pre-zeroing leaves every byte the version does not write at zero.
    std::memset(record, 0, static_cast<size_t>(EntrySizeOf(version)));
    std::memcpy(record, entry.name, kNameSize);
    std::memcpy(record + kNameSize, entry.ext, kExtSize);
    Put32(record + 24, entry.offset);
    Put32(record + 28, entry.size);
    if (version == kVersion1)
        return;
    Put32(record + 32, entry.storedSize);
    record[36] = static_cast<uint8_t>(entry.kind);
    if (version == kVersion2)
        return;
    record[37] = entry.hasCrc;
    Put16(record + 38, entry.crc);
    Put32(record + 40, static_cast<uint32_t>(entry.time));
    Put32(record + 44, static_cast<uint32_t>(entry.time >> 32));
}

std::string FullName(const Entry& entry)
{
    // Example: name "TITLE" and extension "BMP" give "TITLE.BMP"; a base filling all 21 bytes is
    // taken whole.
    std::string name(entry.name, FieldLength(entry.name, kNameSize));
    const size_t extLength = FieldLength(entry.ext, kExtSize);
    if (extLength > 0) {
        name += '.';
        name.append(entry.ext, extLength);
    }
    return name;
}

bool SetFullName(Entry& entry, std::string_view fullName)
{
    if (fullName.find('\0') != std::string_view::npos)
        return false;
    // Splits at the last dot: "a.b.txt" gives base "a.b" and extension "txt"; a name with no dot
    // keeps an empty extension.
    const size_t dot = fullName.rfind('.');
    const std::string_view base = dot == std::string_view::npos ? fullName : fullName.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : fullName.substr(dot + 1);
    // Base limited to 21 bytes and extension to 3; an empty base would come back as ".ext" without
    // a name.
    if (base.empty() || base.size() > kNameSize || ext.size() > kExtSize)
        return false;
    if (dot != std::string_view::npos && ext.empty())
        return false; // "name." would come back as "name"
    // Zero both fields so a shorter name leaves NUL padding, which FieldLength relies on.
    std::memset(entry.name, 0, sizeof entry.name);
    std::memset(entry.ext, 0, sizeof entry.ext);
    base.copy(entry.name, base.size());
    ext.copy(entry.ext, ext.size());
    return true;
}

std::string MatchKey(std::string_view name)
{
    // Both FindEntry and the directory index use this key, so lookups ignore the case of a-z.
    LuStrA upper(name);
    upper.ToUpper();
    return upper.Str();
}

} // namespace LuPackFormat
