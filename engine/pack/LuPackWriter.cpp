/*
 * Builds pack archives in memory. Add encodes an entry's bytes by the chosen kind. AddRaw then
 * checks the name, the match key and the 32-bit data limit, appends the stored bytes to one data
 * area and records a directory entry holding their offset. Build lays out the header, the data
 * area, one fixed-size directory record per entry in insertion order and, for versions with file
 * checksums, a trailing CRC. WriteFile writes what Build returns through LuAtomicWrite.
 */
#include "engine/pack/LuPackWriter.h"

#include <algorithm>

#include "engine/base/LuAtomicWrite.h"
#include "engine/base/LuStream.h"
#include "engine/pack/LuCocotteEncode.h"
#include "engine/pack/LuCrc16.h"
#include "engine/pack/LuMarielEncode.h"
#include "engine/pack/LuPack.h"

namespace F = LuPackFormat;

namespace {

// The bytes exactly as they will be stored, paired with the kind value the directory records for
// them.
struct Encoded {
    std::vector<uint8_t> bytes;
    int8_t kind = F::kStored;
};

// Fixed choices encode once. kAuto calls itself for Mariel and then Cocotte and keeps a result
// only when it is strictly shorter. Ties therefore keep the stored copy, and Mariel beats Cocotte
// on a tie. For example, 100 input bytes with Mariel giving 100 and Cocotte giving 90 picks
// Cocotte.
Encoded EncodeAs(const uint8_t* data, size_t size, LuPackKindChoice choice)
{
    // One copy serves three ways: the stored result, the base that complement inverts in place,
    // and the baseline that kAuto must beat.
    Encoded plain{std::vector<uint8_t>(data, data + size), F::kStored};
    switch (choice) {
    case LuPackKindChoice::kStored:
        return plain;
    case LuPackKindChoice::kComplement:
        for (uint8_t& b : plain.bytes)
            b = static_cast<uint8_t>(~b);
        plain.kind = F::kComplement;
        return plain;
    case LuPackKindChoice::kMariel:
        return {LuMarielEncode::Encode(data, size), F::kMariel};
    case LuPackKindChoice::kCocotte:
        return {LuCocotteEncode::Encode(data, size), F::kCocotte};
    case LuPackKindChoice::kAuto:
        break;
    }
    Encoded best = std::move(plain);
    // kAuto never picks the complement kind; only an explicit kComplement produces it.
    for (LuPackKindChoice candidate : {LuPackKindChoice::kMariel, LuPackKindChoice::kCocotte}) {
        Encoded e = EncodeAs(data, size, candidate);
        if (e.bytes.size() < best.bytes.size())
            best = std::move(e);
    }
    return best;
}

} // namespace

// A version whose entry size is 0 is not reported as an error; the writer silently uses version 3
// instead.
LuPackWriter::LuPackWriter(uint16_t version) : version_(F::EntrySizeOf(version) != 0 ? version : F::kVersion3) {}

bool LuPackWriter::Add(std::string_view name, const uint8_t* data, size_t size, LuPackKindChoice kind,
                       uint64_t fileTime, std::string& error)
{
    // Checked here because the size is later narrowed to 32 bits for the directory.
    if (size > LuPack::kMaxEntrySize) {
        error = "too large for an archive entry (at most 512 MiB)";
        return false;
    }
    if (version_ == F::kVersion1)
        kind = LuPackKindChoice::kStored; // the oldest directory has no kind field
    Encoded e = EncodeAs(data, size, kind);
    // The directory keeps the original length as size and the encoded length as storedSize, so the
    // two differ for every kind but stored.
    return AddRaw(name, std::move(e.bytes), static_cast<uint32_t>(size), e.kind, fileTime, error);
}

bool LuPackWriter::AddRaw(std::string_view name, std::vector<uint8_t> stored, uint32_t size, int8_t kind,
                          uint64_t fileTime, std::string& error)
{
    F::Entry entry;
    if (!F::SetFullName(entry, name)) {
        error = "name does not fit an archive entry (at most 21 bytes, a dot and 3 bytes of extension)";
        return false;
    }
    // The key is inserted only after every check passes, so a rejected entry leaves the writer
    // unchanged.
    std::string key = F::MatchKey(name);
    if (keys_.count(key) != 0) {
        error = "another entry has the same name apart from letter case";
        return false;
    }
    // Offsets are 32-bit. For example, a data area of 4,294,967,000 bytes cannot take an entry of
    // 500 stored bytes.
    if (data_.size() + stored.size() > UINT32_MAX) {
        error = "the archive would exceed 4 GiB";
        return false;
    }
    entry.offset = static_cast<uint32_t>(data_.size());
    entry.size = size;
    entry.storedSize = static_cast<uint32_t>(stored.size());
    entry.kind = kind;
    entry.time = fileTime;
    if (F::HasFileCrc(version_)) {
        entry.hasCrc = 1;
        // The entry checksum covers the stored (encoded) bytes, not the decoded data.
        entry.crc = LuCrc16::Of(stored.data(), stored.size());
    }
    data_.insert(data_.end(), stored.begin(), stored.end());
    entries_.push_back(entry);
    keys_.insert(std::move(key));
    return true;
}

std::vector<uint8_t> LuPackWriter::Build() const
{
    const int32_t recordSize = F::EntrySizeOf(version_);
    // Space for the header is reserved first and filled once its fields are known.
    std::vector<uint8_t> out(F::kHeaderSize);
    F::Header header;
    header.version = version_;
    header.dataSize = static_cast<uint32_t>(data_.size());
    header.entryCount = static_cast<int32_t>(entries_.size());
    F::EncodeHeader(header, out.data());
    out.insert(out.end(), data_.begin(), data_.end());
    const size_t directoryAt = out.size();
    out.resize(directoryAt + entries_.size() * static_cast<size_t>(recordSize));
    for (size_t i = 0; i < entries_.size(); ++i)
        F::EncodeEntry(entries_[i], version_, out.data() + directoryAt + i * static_cast<size_t>(recordSize));
    if (F::HasFileCrc(version_)) {
        // The file checksum covers the header, data and directory, and is appended low byte first.
        const uint16_t crc = LuCrc16::Of(out.data(), out.size());
        out.push_back(static_cast<uint8_t>(crc));
        out.push_back(static_cast<uint8_t>(crc >> 8));
    }
    return out;
}

bool LuPackWriter::WriteFile(const std::string& nativePath, std::string& error) const
{
    const std::vector<uint8_t> bytes = Build();
    const bool ok = LuAtomicWrite(LuStrW::FromUtf8(nativePath), [&](LuStream& out) {
        // Each write takes at most 1 MiB, so its length fits the int32_t that Write takes. A short
        // write makes the callback answer false.
        constexpr size_t kPiece = 1 << 20;
        for (size_t done = 0; done < bytes.size(); done += kPiece) {
            const auto n = static_cast<int32_t>(std::min(kPiece, bytes.size() - done));
            if (out.Write(bytes.data() + done, n) != n)
                return false;
        }
        return true;
    });
    if (!ok)
        error = "cannot write the archive file";
    return ok;
}
