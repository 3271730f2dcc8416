/*
 * Reads a pack archive and hands out its entries. OpenArchive opens the file into a LuPackFile
 * shared with every cursor, and ReadDirectory decodes the header and all directory records into
 * entries_ and builds index_, keyed by upper-cased full name. OpenCursorAt checks an entry's
 * bounds and, in entry-verify mode, its checksum, then decodes kinds 1-3 whole into memory; kind 0
 * entries are read straight from their window in the file. LoadEntryAt uses the cursor to return
 * the entry as one memory stream. CloseArchive clears the open flag on the shared file, so cursors
 * still alive stop reading, and OpenArchive always closes first.
 */
#include "engine/pack/LuPack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "engine/base/LuMemoryStream.h"
#include "engine/pack/LuCocotteDecode.h"
#include "engine/pack/LuCrc16.h"
#include "engine/pack/LuMarielDecode.h"
#include "engine/pack/LuPackEntryStream.h"
#include "engine/pack/LuPackFile.h"

namespace F = LuPackFormat;

namespace {

// Chunk sizes for reading: 1 MiB pieces for the whole-file checksum, 32 KiB for an entry checksum
// and for copying complemented entries. They bound buffer size only, not results.
constexpr int32_t kFileCrcPiece = 0x100000;
constexpr int32_t kEntryCrcPiece = 0x8000;
constexpr int32_t kCopyPiece = 0x8000;

std::unique_ptr<LuPackSource> CreatePack()
{
    return std::make_unique<LuPack>();
}

void ReportCorrupt()
{
    std::fprintf(stderr, "%s\n", LuPack::kCorruptMessage);
}

// The length of the entry's bytes in the data area, as the reader uses them.
uint32_t StoredLength(const F::Entry& entry)
{
    // Stored and complemented entries occupy exactly their decoded length in the data area;
    // compressed kinds use storedSize, e.g. size 4096 packed into storedSize 1200 spans 1200
    // bytes.
    return (entry.kind == F::kStored || entry.kind == F::kComplement) ? entry.size : entry.storedSize;
}

} // namespace

void LuPackRegister()
{
    // The factory yields an unopened LuPack; the caller opens it through Open.
    LuRegisterPackFactory(&CreatePack);
}

LuPack::LuPack() = default;

LuPack::~LuPack()
{
    CloseArchive();
}

void LuPack::CloseArchive()
{
    if (file_) {
        // Cursors hold the same LuPackFile through shared_ptr, so it can outlive this pack;
        // clearing open makes their ReadAt calls fail instead of reading a closed stream.
        file_->open = false;
        file_->stream.Close();
        file_.reset();
    }
    entries_.clear();
    entries_.shrink_to_fit();
    index_.clear();
    path_.clear();
    open_ = false;
    // Reset so Header() after a close or failed open shows defaults, not the last archive's
    // values.
    header_ = F::Header{};
}

bool LuPack::ReopenArchive(const std::string& nativePath)
{
    if (!nativePath.empty())
        return OpenArchive(nativePath);
    CloseArchive();
    return true;
}

bool LuPack::OpenArchive(const std::string& nativePath)
{
    CloseArchive();
    auto file = std::make_shared<LuPackFile>();
    if (!file->stream.OpenNative(nativePath, LuWinFileStream::kRead))
        return false;
    // ReadAt refuses while open is false, so this must be set before ReadDirectory runs.
    file->open = true;
    file_ = std::move(file);
    bool ok = false;
    try {
        ok = ReadDirectory();
    } catch (const std::exception&) {
        ok = false; // out of memory for the directory
    }
    if (!ok) {
        CloseArchive();
        return false;
    }
    path_ = nativePath;
    open_ = true;
    return true;
}

bool LuPack::ReadDirectory()
{
    uint8_t headerBytes[F::kHeaderSize];
    if (!file_->ReadAt(0, headerBytes, F::kHeaderSize))
        return false;
    F::DecodeHeader(headerBytes, header_);
    // An unknown version gives record size 0, which fails the open before any directory read.
    const int32_t recordSize = F::EntrySizeOf(header_.version);
    if (recordSize == 0)
        return false;
    // A negative entry count is treated as an empty directory.
    const int64_t count = std::max<int32_t>(header_.entryCount, 0);
    // Everything the header promises must be in the file before anything is allocated for it.
    const int64_t directoryAt = F::kHeaderSize + static_cast<int64_t>(header_.dataSize);
    // Example: version 0x0300, dataSize 1000, 10 entries gives directoryAt 1016, 480 directory
    // bytes and needed 1016 + 480 + 2 = 1498.
    const int64_t directoryBytes = count * recordSize;
    const int64_t needed = directoryAt + directoryBytes + (F::HasFileCrc(header_.version) ? F::kFileCrcSize : 0);
    if (needed > file_->stream.GetSize())
        return false;
    if (count > 0) {
        std::vector<uint8_t> records(static_cast<size_t>(directoryBytes));
        if (!file_->ReadAt(directoryAt, records.data(), static_cast<int32_t>(directoryBytes)))
            return false;
        entries_.resize(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i)
            F::DecodeEntry(records.data() + i * recordSize, header_.version, entries_[static_cast<size_t>(i)]);
    }
    // The whole-file checksum is checked only in kVerifyFile mode and only for versions that store
    // one; a mismatch prints kCorruptMessage and fails the open.
    if (F::HasFileCrc(header_.version) && verifyMode_ == kVerifyFile && !CheckFileCrc()) {
        ReportCorrupt();
        return false;
    }
    index_.reserve(entries_.size());
    // emplace keeps the first key inserted, so among names equal after upper-casing the lowest
    // index wins, matching FindEntryLinear's first-match scan.
    for (size_t i = 0; i < entries_.size(); ++i)
        index_.emplace(F::MatchKey(F::FullName(entries_[i])), static_cast<int32_t>(i));
    return true;
}

void LuPack::Report(int32_t percent)
{
    // Suppresses repeats, so several chunks landing on the same percent produce one callback.
    if (progress_ && percent != lastPercent_) {
        lastPercent_ = percent;
        progress_(percent);
    }
}

bool LuPack::CrcOfRange(int64_t position, int64_t length, int32_t piece, uint16_t& crc, bool report)
{
    // The buffer is the smaller of the piece and the range, but at least one byte; for length 0
    // the loop never runs and crc stays at kInit.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(piece, std::max<int64_t>(length, 1))));
    crc = LuCrc16::kInit;
    for (int64_t done = 0; done < length;) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(buffer.size()), length - done));
        if (!file_->ReadAt(position + done, buffer.data(), n))
            return false;
        crc = LuCrc16::Update(crc, buffer.data(), static_cast<size_t>(n));
        done += n;
        if (report)
            Report(static_cast<int32_t>(done * 100 / length));
    }
    return true;
}

bool LuPack::CheckFileCrc(uint16_t* stored, uint16_t* computed)
{
    if (!file_ || !F::HasFileCrc(header_.version))
        return false;
    // The checksum covers header, data area and directory; the two checksum bytes follow
    // immediately, low byte first. Only versions with 48-byte records carry one, hence kEntrySize.
    const int64_t covered = F::kHeaderSize + static_cast<int64_t>(header_.dataSize) +
                            static_cast<int64_t>(entries_.size()) * F::kEntrySize;
    uint16_t crc = 0;
    uint8_t tail[F::kFileCrcSize];
    if (!CrcOfRange(0, covered, kFileCrcPiece, crc, true) || !file_->ReadAt(covered, tail, F::kFileCrcSize))
        return false;
    const auto storedCrc = static_cast<uint16_t>(tail[0] | (tail[1] << 8));
    if (stored)
        *stored = storedCrc;
    if (computed)
        *computed = crc;
    return storedCrc == crc;
}

bool LuPack::CheckEntryCrc(int32_t index)
{
    if (!open_ || index < 0 || index >= EntryCount())
        return false;
    const F::Entry& entry = entries_[static_cast<size_t>(index)];
    // An entry without a checksum passes, so entry verification never rejects it.
    if (!entry.hasCrc)
        return true;
    // Rejects a range that would reach past the data area before reading anything.
    if (static_cast<int64_t>(entry.offset) + entry.storedSize > header_.dataSize)
        return false;
    uint16_t crc = 0;
    // The checksum covers the stored bytes as they lie in the archive, not the decoded content,
    // and reports no progress.
    return CrcOfRange(F::kHeaderSize + static_cast<int64_t>(entry.offset), entry.storedSize, kEntryCrcPiece, crc,
                      false) &&
           crc == entry.crc;
}

int32_t LuPack::FindEntry(std::string_view name) const
{
    // No entry's full name exceeds 25 bytes, so longer names are refused before building a key.
    if (!open_ || name.size() >= static_cast<size_t>(F::kMaxFullName + 1))
        return -1;
    const auto it = index_.find(F::MatchKey(name));
    return it == index_.end() ? -1 : it->second;
}

int32_t LuPack::FindEntryLinear(std::string_view name) const
{
    if (!open_ || name.size() >= static_cast<size_t>(F::kMaxFullName + 1))
        return -1;
    const std::string key = F::MatchKey(name);
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (F::MatchKey(F::FullName(entries_[i])) == key)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool LuPack::GetEntryName(int32_t index, std::string& name) const
{
    if (!open_ || index < 0 || index >= EntryCount())
        return false;
    name = F::FullName(entries_[static_cast<size_t>(index)]);
    return true;
}

bool LuPack::EntryFitsArchive(const F::Entry& entry) const
{
    // Decoded entries are held whole in memory, so a decoded size above 512 MiB is treated as
    // damage.
    if (entry.size > kMaxEntrySize)
        return false;
    // 64-bit addition so offset plus length cannot wrap around 32 bits and pass the bound.
    return static_cast<uint64_t>(entry.offset) + StoredLength(entry) <= header_.dataSize;
}

std::unique_ptr<LuMemoryStream> LuPack::DecodeEntry(const F::Entry& entry, int64_t dataOffset)
{
    auto out = std::make_unique<LuMemoryStream>();
    // A zero-size entry skips allocation; the loops and callbacks below then touch no bytes.
    if (entry.size > 0 && !out->SetSize(entry.size))
        return nullptr;
    uint8_t* dst = out->Data();
    // Complemented entries store each byte bitwise inverted; pieces are read straight into the
    // output and inverted in place.
    if (entry.kind == F::kComplement) {
        for (uint32_t done = 0; done < entry.size;) {
            const auto n = static_cast<int32_t>(std::min<uint32_t>(kCopyPiece, entry.size - done));
            if (!file_->ReadAt(dataOffset + done, dst + done, n))
                return nullptr;
            for (int32_t i = 0; i < n; ++i)
                dst[done + i] = static_cast<uint8_t>(~dst[done + i]);
            done += static_cast<uint32_t>(n);
        }
        out->Rewind();
        return out;
    }

    // The decoders may pull only this entry's stored bytes.
    if (file_->stream.Seek(dataOffset, LuStream::kBegin) != dataOffset)
        return nullptr;
    // The read callback streams on from this single seek; left caps it at storedSize so a decoder
    // cannot consume the next entry's bytes.
    int64_t left = entry.storedSize;
    LuReadCallback read = [&](uint8_t* buffer, int32_t count) -> int32_t {
        const auto n = static_cast<int32_t>(std::min<int64_t>(count, left));
        const int32_t got = n > 0 ? file_->stream.Read(buffer, n) : 0;
        left -= got;
        return got;
    };
    int64_t written = 0;
    LuWriteCallback write = [&](const uint8_t* buffer, int32_t count) -> int32_t {
        // Output beyond entry.size is dropped, and written counts only kept bytes, so too much or
        // too little output shows up as written differing from size.
        const auto n = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(entry.size) - written));
        if (n > 0)
            std::memcpy(dst + written, buffer, static_cast<size_t>(n));
        written += n;
        return n;
    };
    LuProgressCallback progress;
    // Progress is wired through only when a sink is set; the callback always returns true.
    if (progress_)
        progress = [this](int32_t percent) {
            Report(percent);
            return true;
        };
    // The decoders take int32 lengths; outputLength fits because EntryFitsArchive already capped
    // size at 512 MiB.
    const auto inputLength = static_cast<int32_t>(std::min<uint32_t>(entry.storedSize, INT32_MAX));
    const auto outputLength = static_cast<int32_t>(entry.size);
    bool ok;
    if (entry.kind == F::kMariel)
        ok = LuMarielDecode().Decode(inputLength, outputLength, read, write, progress);
    else
        ok = LuCocotteDecode().Decode(inputLength, outputLength, read, write, progress);
    // An empty stream for a non-empty entry, or a failed decode, is damage, not content.
    if (!ok || written != entry.size)
        return nullptr;
    out->Rewind();
    return out;
}

std::unique_ptr<LuPackEntryStream> LuPack::OpenCursor(std::string_view name)
{
    return OpenCursorAt(FindEntry(name));
}

std::unique_ptr<LuPackEntryStream> LuPack::OpenCursorAt(int32_t index)
{
    if (!open_ || index < 0 || index >= EntryCount())
        return nullptr;
    const F::Entry& entry = entries_[static_cast<size_t>(index)];
    if (!EntryFitsArchive(entry))
        return nullptr;
    const int64_t dataOffset = static_cast<int64_t>(entry.offset) + F::kHeaderSize;
    // Order matters: bounds first, then checksum over the stored bytes, then decoding.
    if (verifyMode_ == kVerifyEntries && entry.hasCrc && !CheckEntryCrc(index)) {
        ReportCorrupt();
        return nullptr;
    }
    std::unique_ptr<LuMemoryStream> decoded;
    // Kinds 1-3 are decoded in full here; kind 0 and any other kind value get a cursor over the
    // file window instead.
    if (entry.kind == F::kMariel || entry.kind == F::kCocotte || entry.kind == F::kComplement) {
        try {
            decoded = DecodeEntry(entry, dataOffset);
        } catch (const std::exception&) {
            decoded.reset(); // out of memory
        }
        if (!decoded)
            return nullptr;
    }
    // The cursor shares file_, so file-backed reads keep working until CloseArchive clears the
    // open flag.
    return std::make_unique<LuPackEntryStream>(file_, index, dataOffset, entry.size, entry.storedSize, entry.kind,
                                               std::move(decoded));
}

bool LuPack::SeekEntry(LuPackEntryStream* cursor, int64_t offset, int32_t origin)
{
    if (cursor == nullptr)
        return false;
    // The clamped position the cursor returns is discarded; any non-null cursor gives true.
    cursor->Seek(offset, origin);
    return true;
}

int32_t LuPack::ReadEntry(void* buffer, int32_t length, int32_t /*count*/, LuPackEntryStream* cursor)
{
    if (!open_ || cursor == nullptr || length <= 0)
        return 0;
    // All or nothing: a short read leaves the cursor's position unchanged and yields 0.
    return cursor->ReadExact(buffer, length) ? 1 : 0;
}

std::unique_ptr<LuStream> LuPack::OpenEntry(const std::string& name)
{
    return OpenCursor(name);
}

std::unique_ptr<LuMemoryStream> LuPack::LoadEntry(const std::string& name)
{
    return LoadEntryAt(FindEntry(name));
}

std::unique_ptr<LuMemoryStream> LuPack::LoadEntryAt(int32_t index)
{
    std::unique_ptr<LuPackEntryStream> cursor = OpenCursorAt(index);
    if (!cursor)
        return nullptr;
    // Already decoded: the memory stream is handed over, rewound, with no copy.
    if (cursor->Decoded() != nullptr)
        return cursor->TakeDecoded();
    auto out = std::make_unique<LuMemoryStream>();
    const F::Entry& entry = entries_[static_cast<size_t>(cursor->Index())];
    // An empty entry yields an empty stream without allocating.
    if (entry.size == 0)
        return out;
    if (!out->SetSize(entry.size))
        return nullptr;
    cursor->Rewind();
    // For kind 0, End() equals entry.size, so this one exact read covers the whole entry.
    if (ReadEntry(out->Data(), static_cast<int32_t>(entry.size), 1, cursor.get()) != 1)
        return nullptr;
    out->Rewind();
    return out;
}
