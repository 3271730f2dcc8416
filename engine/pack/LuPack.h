// Resource archives and compression: pack archives, their writer, the range coder and the
// Mariel and Cocotte codecs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/LuPackSource.h"
#include "engine/pack/LuPackFormat.h"

class LuMemoryStream;
class LuPackEntryStream;
struct LuPackFile;

// Installs the factory through which LuFileSystem::MountPack creates LuPack objects. The
// application calls it once at start-up.
void LuPackRegister();

// A read-only pack archive: header and directory are read once at open, entries are found by
// name and handed out whole (LoadEntry) or as a stream (OpenEntry).
//
// An entry whose bytes lie outside the data area, whose decoded size is implausible, or whose
// decoding or reading fails counts as missing: nothing zero-filled is ever handed out.
// Calls on one archive must not overlap; entry streams that outlive their archive read nothing.
class LuPack : public LuPackSource {
public:
    enum VerifyMode : int32_t { kVerifyNone = 0, kVerifyFile = 1, kVerifyEntries = 2 };
    // Decoded entries are held in memory whole; larger sizes are refused as damage.
    static constexpr uint32_t kMaxEntrySize = 512u << 20;
    // Written to the standard error stream when a checksum does not match.
    static constexpr char kCorruptMessage[] = "Packﾌｧｲﾙが壊れています。";

    LuPack();
    ~LuPack() override;

    // Closes first; false (and closed) for a missing file, a short header or directory, an
    // unsupported version, a directory that does not fit the file, or (verifying) a bad checksum.
    bool OpenArchive(const std::string& nativePath);
    // A non-empty path opens it; an empty one closes and answers true.
    bool ReopenArchive(const std::string& nativePath);
    void CloseArchive();

    // -1 when closed, not found, or the name has 26 or more bytes. The lowest index wins.
    int32_t FindEntry(std::string_view name) const;
    // The same answer by the plain scan over every entry (kept to check the index against).
    int32_t FindEntryLinear(std::string_view name) const;
    bool GetEntryName(int32_t index, std::string& name) const;

    // A cursor over one entry, positioned at 0; null when missing or damaged.
    std::unique_ptr<LuPackEntryStream> OpenCursor(std::string_view name);
    std::unique_ptr<LuPackEntryStream> OpenCursorAt(int32_t index);
    // The whole entry at an index (including one whose name an earlier entry shadows).
    std::unique_ptr<LuMemoryStream> LoadEntryAt(int32_t index);
    // Origin 0 start, 1 current, 2 end; the position is clamped to the entry.
    bool SeekEntry(LuPackEntryStream* cursor, int64_t offset, int32_t origin);
    // Reads exactly length bytes or nothing: 1 when all arrived, else 0. count is ignored.
    int32_t ReadEntry(void* buffer, int32_t length, int32_t count, LuPackEntryStream* cursor);

    void SetVerifyMode(int32_t mode) { verifyMode_ = mode; }
    int32_t VerifyMode() const { return verifyMode_; }
    // Receives 0..100 while entries decode and while the whole file is checked.
    void SetProgress(std::function<void(int32_t)> progress) { progress_ = std::move(progress); }

    const LuPackFormat::Header& Header() const { return header_; }
    const LuPackFormat::Entry& Entry(int32_t index) const { return entries_.at(static_cast<size_t>(index)); }
    const std::string& Path() const { return path_; }
    // The whole-file checksum as stored and as computed (versions 0x0300/0x0301); false otherwise.
    bool CheckFileCrc(uint16_t* stored = nullptr, uint16_t* computed = nullptr);
    // The entry's stored bytes against its checksum; true when it has none.
    bool CheckEntryCrc(int32_t index);

    // LuPackSource
    bool Open(const std::string& path) override { return OpenArchive(path); }
    bool IsOpen() const override { return open_; }
    bool Contains(const std::string& name) override { return FindEntry(name) >= 0; }
    std::unique_ptr<LuStream> OpenEntry(const std::string& name) override;
    std::unique_ptr<LuMemoryStream> LoadEntry(const std::string& name) override;
    int32_t EntryCount() const override { return static_cast<int32_t>(entries_.size()); }
    bool EntryName(int32_t index, std::string& name) override { return GetEntryName(index, name); }

private:
    bool ReadDirectory();
    bool EntryFitsArchive(const LuPackFormat::Entry& entry) const;
    bool CrcOfRange(int64_t position, int64_t length, int32_t piece, uint16_t& crc, bool report);
    std::unique_ptr<LuMemoryStream> DecodeEntry(const LuPackFormat::Entry& entry, int64_t dataOffset);
    void Report(int32_t percent);

    std::shared_ptr<LuPackFile> file_;
    LuPackFormat::Header header_;
    std::vector<LuPackFormat::Entry> entries_;
    std::unordered_map<std::string, int32_t> index_;
    std::string path_;
    bool open_ = false;
    int32_t verifyMode_ = kVerifyNone;
    std::function<void(int32_t)> progress_;
    int32_t lastPercent_ = -1;
};
