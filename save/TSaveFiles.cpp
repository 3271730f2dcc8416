#include "save/TSaveFiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/base/LuAtomicWrite.h"
#include "engine/base/LuFileStream.h"
#include "engine/base/LuNativePath.h"
#include "engine/image/LuImage.h"
#include "save/TSaveCodec.h"

namespace {

constexpr const char* kSystemName = "QLCnSys.sav";
constexpr const char* kBadSuffix = ".bad";

// The path the atomic writer resolves a name to (an existing file is found whatever the case of its
// letters), so that reading, writing and renaming always meet the same file.
std::string Resolved(const std::string& path)
{
    if (path.empty())
        return {};
    const LuStrW enginePath = LuStrW::FromUtf8(path);
    return enginePath.IsEmpty() ? std::string() : LuNativePath(enginePath);
}

enum class ReadOutcome { kMissing, kRefused, kRead };

// Reads a plain file whole when it is no larger than limit; folders and larger files are refused
// before anything is allocated for them.
ReadOutcome ReadWholeFile(const std::string& path, int64_t limit, std::vector<uint8_t>& bytes)
{
    if (path.empty() || LuNativePathKind(path) != LuPathKind::kFile)
        return ReadOutcome::kMissing;
    LuWinFileStream file;
    if (!file.OpenNative(path, LuWinFileStream::kRead))
        return ReadOutcome::kRefused;
    const int64_t size = file.GetSize();
    if (size <= 0 || size > limit)
        return ReadOutcome::kRefused;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return ReadOutcome::kRefused;
    }
    if (file.Read(bytes.data(), static_cast<int32_t>(size)) != size)
        return ReadOutcome::kRefused;
    return ReadOutcome::kRead;
}

// The folder is made again when it went away while the game ran; a file in its place makes the
// write fail below.
void EnsureFolder(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

bool WriteWholeFile(const std::string& folder, const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (path.empty() || bytes.empty())
        return false;
    EnsureFolder(folder);
    const LuStrW enginePath = LuStrW::FromUtf8(path);
    if (enginePath.IsEmpty())
        return false;
    return LuAtomicWriteBytes(enginePath, bytes.data(), static_cast<int32_t>(bytes.size()));
}

// An old picture that no longer goes with its slot; a failure leaves a file whose key no longer
// matches, which is never shown.
void RemovePlainFile(const std::string& path)
{
    if (!path.empty() && LuNativePathKind(path) == LuPathKind::kFile)
        std::remove(path.c_str());
}

// The file's last write time in local time, to the minute as the menu shows it.
bool ReadFileTime(const std::string& path, TSlotInfo& info)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return false;
    std::tm local{};
    const time_t seconds = status.st_mtim.tv_sec;
    if (::localtime_r(&seconds, &local) == nullptr)
        return false;
    info.year = local.tm_year + 1900;
    info.fileMonth = local.tm_mon + 1;
    info.fileDay = local.tm_mday;
    info.fileHour = local.tm_hour;
    info.fileMinute = local.tm_min;
    info.hasFileTime = true;
    return true;
}

} // namespace

TSaveFiles::TSaveFiles(std::string folder) : folder_(std::move(folder))
{
    if (!folder_.empty() && folder_.back() != '/')
        folder_.push_back('/');
}

std::string TSaveFiles::SystemPath() const
{
    if (folder_.empty())
        return {};
    return folder_ + kSystemName;
}

std::string TSaveFiles::SlotPath(int32_t number) const
{
    if (folder_.empty() || number < kLowestSlot || number > kHighestSlot)
        return {};
    char name[16];
    std::snprintf(name, sizeof name, "QLCn%02d.sav", static_cast<int>(number));
    return folder_ + name;
}

std::string TSaveFiles::ThumbnailPath(int32_t number) const
{
    if (folder_.empty() || number < kLowestSlot || number > kHighestSlot)
        return {};
    char name[16];
    std::snprintf(name, sizeof name, "QLCn%02d.png", static_cast<int>(number));
    return folder_ + name;
}

bool TSaveFiles::LoadSystem(TSystemData& data, TReadHistory& history) const
{
    const std::string path = Resolved(SystemPath());
    std::vector<uint8_t> bytes;
    const ReadOutcome outcome = ReadWholeFile(path, save_format::kSystemFileLimit, bytes);
    if (outcome == ReadOutcome::kMissing)
        return false;
    if (outcome == ReadOutcome::kRead && DecodeSystemSave(bytes.data(), bytes.size(), data, history))
        return true;
    // Keep what is left of the player's progress out of the way of the next save.
    const std::string badPath = path + kBadSuffix;
    std::rename(path.c_str(), badPath.c_str());
    return false;
}

bool TSaveFiles::SaveSystem(const TSystemData& data, const TReadHistory& history) const
{
    return WriteWholeFile(folder_, SystemPath(), EncodeSystemSave(data, history));
}

bool TSaveFiles::SaveSlot(int32_t number, const TGameState& live, const TGameState& sceneStart,
                          LuBaseImage* thumbnail) const
{
    const std::string path = SlotPath(number);
    if (path.empty())
        return false;
    const std::vector<uint8_t> bytes = EncodeSlotSave(live, sceneStart);
    if (!WriteWholeFile(folder_, path, bytes))
        return false;
    const std::string picturePath = ThumbnailPath(number);
    std::vector<uint8_t> picture;
    if (thumbnail != nullptr)
        picture = EncodeSlotThumbnail(*thumbnail, SlotKeyOf(bytes.data(), bytes.size()));
    if (picture.empty() || !WriteWholeFile(folder_, picturePath, picture))
        RemovePlainFile(Resolved(picturePath));
    return true;
}

bool TSaveFiles::LoadSlot(int32_t number, TGameState& live, TGameState& sceneStart) const
{
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(Resolved(SlotPath(number)), save_format::kSlotFileLimit, bytes) != ReadOutcome::kRead)
        return false;
    return DecodeSlotSave(bytes.data(), bytes.size(), live, sceneStart);
}

TSlotInfo TSaveFiles::PeekSlot(int32_t number) const
{
    TSlotInfo info;
    const std::string path = Resolved(SlotPath(number));
    std::vector<uint8_t> bytes;
    const ReadOutcome outcome = ReadWholeFile(path, save_format::kSlotFileLimit, bytes);
    if (outcome == ReadOutcome::kMissing)
        return info;
    info.found = true;
    ReadFileTime(path, info);
    if (outcome != ReadOutcome::kRead)
        return info;
    try {
        auto live = std::make_unique<TGameState>();
        auto sceneStart = std::make_unique<TGameState>();
        ResetGameState(*live);
        ResetGameState(*sceneStart);
        if (!DecodeSlotSave(bytes.data(), bytes.size(), *live, *sceneStart))
            return info;
        info.exists = true;
        info.key = SlotKeyOf(bytes.data(), bytes.size());
        info.month = live->month;
        info.day = live->day;
        info.hour = live->hour;
        info.minute = live->minute;
    } catch (const std::bad_alloc&) {
        info.exists = false;
    }
    return info;
}

bool TSaveFiles::PeekThumbnail(int32_t number, const TSlotInfo& info, LuImage& out) const
{
    out.Release();
    if (!info.exists)
        return false;
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(Resolved(ThumbnailPath(number)), slot_thumbnail::kFileLimit, bytes) != ReadOutcome::kRead)
        return false;
    return DecodeSlotThumbnail(bytes.data(), bytes.size(), info.key, out);
}
