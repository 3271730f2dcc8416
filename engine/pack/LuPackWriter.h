// Building pack archives: entries encoded by kind, the directory, and both checksums.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/pack/LuPackFormat.h"

enum class LuPackKindChoice {
    kAuto,       // the smallest of stored, Mariel and Cocotte
    kStored,
    kMariel,
    kCocotte,
    kComplement,
};

class LuPackWriter {
public:
    explicit LuPackWriter(uint16_t version = LuPackFormat::kVersion3);

    // Adds an entry; name is the full name in code-page bytes ("folder\file.ext"). False with a
    // message for a name that does not fit, a duplicate (letters compared as the reader does),
    // data too large, or a kind the version cannot hold (version 0x0100 stores everything plain).
    bool Add(std::string_view name, const uint8_t* data, size_t size, LuPackKindChoice kind, uint64_t fileTime,
             std::string& error);
    // Adds bytes exactly as given with any kind value, for building test archives.
    bool AddRaw(std::string_view name, std::vector<uint8_t> stored, uint32_t size, int8_t kind, uint64_t fileTime,
                std::string& error);

    // The archive as bytes: header, data area, directory and (versions 0x0300/0x0301) the file
    // checksum. Per-entry checksums are filled for those versions.
    std::vector<uint8_t> Build() const;
    // Writes the archive to a native path through a temporary file and a rename.
    bool WriteFile(const std::string& nativePath, std::string& error) const;

    size_t EntryCount() const { return entries_.size(); }
    const LuPackFormat::Entry& Entry(size_t i) const { return entries_[i]; }

private:
    uint16_t version_;
    std::vector<LuPackFormat::Entry> entries_;
    std::unordered_set<std::string> keys_;
    std::vector<uint8_t> data_;
};
