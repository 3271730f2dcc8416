// Engine foundation: a source of resource files over one or two pack archives or folders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/LuMemoryStream.h"
#include "engine/base/LuPackSource.h"
#include "engine/base/LuReport.h"
#include "engine/base/LuStr.h"
#include "engine/base/LuStream.h"

// Game code asks a file system for a file by name and it answers from what it has mounted.
// Folder lookups find names whatever the case of their letters; a name that could reach
// outside the folder (absolute, "..", ":", a separator) is simply not found.
//
// Streams handed out by Open and Load are owned by the caller, who gives them back with Close
// and CloseLoaded; while a report callback is installed, the file system keeps a record of each
// and reports those never given back when it is destroyed.
class LuFileSystem {
public:
    LuFileSystem() = default;
    ~LuFileSystem();
    LuFileSystem(const LuFileSystem&) = delete;
    LuFileSystem& operator=(const LuFileSystem&) = delete;

    // Mounts an existing archive file through the pack factory (engine/pack registers it).
    bool MountPack(const LuStrW& path);
    // Both files must exist; an empty path2 leaves the second archive closed.
    bool MountPacks(const LuStrW& path1, const LuStrW& path2);
    // Why the last MountPack or MountPacks failed, naming the file: "Game.pak: not found",
    // "Game.pak: damaged or not a pack archive (...)"; empty after one that worked.
    const std::string& MountError() const { return mountError_; }
    // Always true; the folder is not checked. An empty path means the current folder.
    bool MountFolder(const LuStrW& path);
    bool MountFolders(const LuStrW& path1, const LuStrW& path2);
    void Unmount();

    bool IsMounted() const { return mounted_; }
    bool HasPacks() const { return pack1_ != nullptr; }
    // The mounted folders, each ending in "\" (empty when packs are mounted or the path was).
    const LuStrW& Folder1() const { return folder1_; }
    const LuStrW& Folder2() const { return folder2_; }

    // 0 when not found, else the source (1 or 2) that holds the name; source 1 is preferred.
    int32_t Locate(const LuStrA& name);
    bool Exists(const LuStrA& name) { return Locate(name) != 0; }

    std::unique_ptr<LuStream> Open(const LuStrA& name);
    void Close(std::unique_ptr<LuStream>& stream);
    // The whole file in memory at position 0; null when missing. A short read from a folder
    // throws std::runtime_error("Read Error").
    std::unique_ptr<LuMemoryStream> Load(const LuStrA& name);
    void CloseLoaded(std::unique_ptr<LuMemoryStream>& stream);

    // Enumerates pack1 or folder1 with a wildcard pattern ("*", "?", letters in any case).
    void FindFirst(const LuStrA& pattern);
    bool FindNext(LuStrA& name);

    // Installs a clone of callback (null turns tracking off) and whether records keep names.
    void SetReportCallback(const LuReportCallback* callback);
    void SetKeepNames(bool keep) { keepNames_ = keep; }
    int32_t OpenRecordCount() const { return static_cast<int32_t>(openRecords_.size()); }

private:
    struct OpenRecord {
        const void* stream;
        uintptr_t callerId;
        LuStrA name;
    };

    bool CheckPackFile(const LuStrW& path, const std::string& nativePath);
    bool PackDamaged(const LuStrW& path);
    std::string FolderFilePath(int32_t source, const std::string& utf8Name) const;
    int32_t LocateInFolders(const LuStrA& name, std::string* path) const;
    std::unique_ptr<LuStream> OpenStream(const LuStrA& name);
    std::unique_ptr<LuMemoryStream> LoadStream(const LuStrA& name);
    void CollectFolderNames(std::vector<LuStrA>& names) const;
    void Track(const void* stream, uintptr_t callerId, const LuStrA& name);
    void Untrack(const void* stream);
    void ReportFailure(const char* what, uintptr_t callerId, const LuStrA& name);
    void Report(const LuStrA& text);
    void ReportUnclosed();
    void EndFind();
    bool FindNextInFolder(LuStrA& name);
    bool FindNextInPack(LuStrA& name);

    bool mounted_ = false;
    std::string mountError_;
    std::unique_ptr<LuPackSource> pack1_;
    std::unique_ptr<LuPackSource> pack2_;
    LuStrW folder1_;
    LuStrW folder2_;
    std::string nativeFolder1_;
    std::string nativeFolder2_;
    std::vector<OpenRecord> openRecords_;
    std::unique_ptr<LuReportCallback> reportCallback_;
    bool keepNames_ = false;
    // Folder enumeration: the names found by the first FindNext, in order, and the next one.
    bool findActive_ = false;
    std::vector<LuStrA> findNames_;
    size_t findNext_ = 0;
    int32_t findIndex_ = -1;
    LuStrA findPattern_;
};
