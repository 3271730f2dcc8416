// The achievements file: one "ACH_TROPHYnn=1" line per unlocked achievement under a section
// header, replaced as a whole on every unlock.
#include "platform/TAchievements.h"

#include "engine/base/LuAtomicWrite.h"
#include "engine/base/LuStr.h"
#include "os/OsDebug.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

// Index i of this table is achievement i and system flag kFirstFlag + i (30 + i), so the order
// here fixes both the file's names and the flag numbering.
constexpr const char* kApiNames[TAchievements::kCount] = {
    "ACH_TROPHY01", "ACH_TROPHY02", "ACH_TROPHY03", "ACH_TROPHY04", "ACH_TROPHY05",
    "ACH_TROPHY06", "ACH_TROPHY07", "ACH_TROPHY08", "ACH_TROPHY09", "ACH_TROPHY10",
    "ACH_TROPHY11", "ACH_TROPHY12", "ACH_TROPHY13",
};
constexpr const char* kSection = "[Achievements]";
// Larger files are not ours: the real one holds at most 14 short lines.
constexpr std::uintmax_t kMaxFileBytes = 4096;

std::string Trim(const std::string& s)
{
    // Spaces, tabs and carriage returns are stripped, so files with CRLF line ends parse the same;
    // a line of only those characters becomes empty.
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

TAchievements::TAchievements(std::string folder) : folder_(std::move(folder)) {}

const char* TAchievements::ApiName(int32_t index)
{
    return index >= 0 && index < kCount ? kApiNames[index] : "";
}

std::string TAchievements::DisplayName(int32_t index)
{
    if (index < 0 || index >= kCount)
        return {};
    // The API name's two digits.
    return std::string("Trophy") + (kApiNames[index] + 10);
}

int32_t TAchievements::IndexOf(const std::string& apiName)
{
    for (int32_t i = 0; i < kCount; ++i)
        if (apiName == kApiNames[i])
            return i;
    return -1;
}

int32_t TAchievements::IndexOfFlag(int32_t flag)
{
    const int32_t index = flag - kFirstFlag;
    return index >= 0 && index < kCount ? index : -1;
}

std::string TAchievements::Path() const
{
    if (folder_.empty())
        return {};
    std::string path = folder_;
    // A slash is added only when the folder does not already end in one.
    if (path.back() != '/')
        path += '/';
    return path + kFileName;
}

bool TAchievements::Load()
{
    // Cleared first, so any early false return leaves nothing unlocked rather than a stale set.
    achieved_.fill(false);
    const std::string path = Path();
    if (path.empty())
        return false;
    std::error_code ec;
    // The error code is checked after both calls, so a failing size query also rejects the file.
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > kMaxFileBytes || ec)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        // Any header switches sections, and only lines under kSection count; unknown names, a
        // value other than exactly "1" and repeated lines change nothing.
        if (!line.empty() && line.front() == '[') {
            inSection = line == kSection;
            continue;
        }
        const size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos)
            continue;
        const int32_t index = IndexOf(Trim(line.substr(0, eq)));
        if (index >= 0 && Trim(line.substr(eq + 1)) == "1")
            achieved_[index] = true;
    }
    return true;
}

bool TAchievements::Achieved(int32_t index) const
{
    return index >= 0 && index < kCount && achieved_[index];
}

bool TAchievements::Unlock(int32_t index)
{
    if (index < 0 || index >= kCount || achieved_[index])
        return false;
    achieved_[index] = true;
    // The whole file is rewritten from achieved_; a failed write is logged, the unlock stays set
    // and the listener is still told.
    lastWriteOk_ = Write();
    if (!lastWriteOk_)
        os::DebugOut(std::string("achievements: cannot write ") + Path());
    if (listener_)
        listener_(index);
    return true;
}

std::vector<int32_t> TAchievements::Sync(const std::function<bool(int32_t flag)>& flagSet)
{
    std::vector<int32_t> unlocked;
    for (int32_t i = 0; i < kCount; ++i)
        if (!achieved_[i] && flagSet(kFirstFlag + i) && Unlock(i))
            unlocked.push_back(i);
    return unlocked;
}

bool TAchievements::Write()
{
    const std::string path = Path();
    // Without a folder nothing is stored, and that counts as a successful write.
    if (path.empty())
        return true;
    std::error_code ec;
    // A failure here is ignored; the atomic write below reports it.
    std::filesystem::create_directories(folder_, ec);
    std::ostringstream text;
    text << kSection << "\n";
    for (int32_t i = 0; i < kCount; ++i)
        if (achieved_[i])
            text << kApiNames[i] << "=1\n";
    // With achievements 0 and 2 unlocked the bytes are "[Achievements]", "ACH_TROPHY01=1" and
    // "ACH_TROPHY03=1", each followed by a newline.
    const std::string bytes = text.str();
    return LuAtomicWriteBytes(LuStrW::FromUtf8(path), bytes.data(), static_cast<int32_t>(bytes.size()));
}
