// Engine foundation: the seam through which LuFileSystem reaches pack archives.
//
// The archive code lives above the foundation, so the file system only knows this interface;
// engine/pack registers a factory at start-up (LuRegisterPackFactory) and from then on
// LuFileSystem::MountPack creates real archives through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class LuStream;
class LuMemoryStream;

class LuPackSource {
public:
    virtual ~LuPackSource() = default;
    // Opens the archive at a file-system path (UTF-8 on this platform).
    virtual bool Open(const std::string& path) = 0;
    virtual bool IsOpen() const = 0;
    // Entry names are narrow bytes (code page 936), matched as the archive's own rules say.
    virtual bool Contains(const std::string& name) = 0;
    // A stream over one entry, owned by the caller; null when missing or corrupt.
    virtual std::unique_ptr<LuStream> OpenEntry(const std::string& name) = 0;
    // The whole entry decoded into memory, position 0; null when missing or corrupt.
    virtual std::unique_ptr<LuMemoryStream> LoadEntry(const std::string& name) = 0;
    virtual int32_t EntryCount() const = 0;
    // False when the index is out of range or the name cannot be read.
    virtual bool EntryName(int32_t index, std::string& name) = 0;
};

using LuPackFactory = std::unique_ptr<LuPackSource> (*)();

// Installs the factory used by LuFileSystem::MountPack; null removes it (mounting packs then fails).
void LuRegisterPackFactory(LuPackFactory factory);
LuPackFactory LuGetPackFactory();
