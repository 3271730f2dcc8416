// Helpers for the save file tests: a scratch folder, whole-file reads and writes, filled blocks.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "save/TGameState.h"
#include "save/TReadHistory.h"
#include "save/TSystemData.h"

namespace save_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    // mkdtemp swaps the six X characters for unique ones in the string itself and creates the
    // folder there. If it fails, path_ stays empty, which is why the fixtures assert that Path()
    // is not empty before they use the folder.
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lucent-save-XXXXXX").string();
        // Writing through data() is allowed on a std::string since C++17, so mkdtemp can edit the
        // pattern in place. The trailing slash added here is what lets operator/ join a name by
        // plain concatenation.
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern + "/";
    }
    ~TempFolder()
    {
        // The error_code overload of remove_all reports failure instead of throwing, so the
        // destructor never throws.
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so that two objects can never both remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The name may hold further path parts, such as "QLCn10.png/inside", because the result is
    // only a string join.
    std::string operator/(const std::string& name) const { return path_ + name; }

    // The names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        // A directory_iterator gives entries in no set order. Sorting them lets tests compare the
        // result against a fixed vector.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

// Lowers the largest file this process may write, so writes past it fail as on a full disk.
class FileSizeLimit {
public:
    // The current limit is saved first so the destructor can put it back. SIGXFSZ is ignored
    // before the limit is lowered, so a write past the limit fails with an error instead of ending
    // the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lowered = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so restoring saved_
        // later is still permitted.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit is raised again before the default handler returns, so no write can raise SIGXFSZ
    // in between.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved_ {};
    sighandler_t previousHandler_ = SIG_DFL;
};

// A file that cannot be opened reads as an empty vector, because the stream then yields no
// characters.
inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation replaces any old content. Failures to open or write are not reported.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads four bytes in host byte order. memcpy avoids an unaligned load. The caller must keep
// offset + 4 within bytes.size(), and the same holds for PutU32.
inline uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

inline void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }

// A game state in the middle of a play-through: every kind of field carries a value of its own.
inline std::unique_ptr<TGameState> PlayedState(int seed)
{
    // Reset first, so every field left untouched holds its reset value. The seed changes
    // sceneFlags[3], sceneVars[63], month and stamp, so seeds 0 and 1 give, for example, months 3
    // and 4 and stamps 0xCAFE0000 and 0xCAFE0001.
    auto s = std::make_unique<TGameState>();
    ResetGameState(*s);
    s->waitKind = 1;
    s->sceneFlags[3] = static_cast<uint8_t>(0x5A + seed);
    s->sceneVars[63] = -12345 - seed;
    std::strcpy(s->strVars[2], "lantern");
    s->month = static_cast<uint8_t>(3 + seed);
    s->day = 14;
    s->hour = 21;
    s->minute = 5;
    s->millis = 41000;
    s->timeOfDay = 2;
    std::strcpy(s->sceneName, "harbour_night");
    s->stack[0] = 77;
    s->stackPointer = 1;
    s->scriptNumber = 12;
    s->stamp = 0xCAFE0000u + static_cast<uint32_t>(seed);
    s->pc = 4096;
    s->halted = 0;
    s->callDepth = 1;
    s->frames[0] = TCallFrame{3, 9, 100, 0, 0, 0, 0};
    s->bg = 14;
    std::strcpy(s->message, "The tide was out.");
    std::strcpy(s->page[0], "First line");
    s->line = 1;
    std::strcpy(s->log[999], "oldest kept line");
    s->logWrite = 5;
    s->logStart = 998;
    std::strcpy(s->choices[3], "Go home");
    s->bgm = 4;
    s->voicePos[1] = 1234567;
    s->mapFlags[15] = 0x81;
    s->songCode = 2;
    return s;
}

// System data with every region filled.
inline std::unique_ptr<TSystemData> PlayedSystemData()
{
    auto d = std::make_unique<TSystemData>();
    ResetSystemData(*d);
    d->SetSysFlag(0, true);
    d->SetSysFlag(63, true);
    d->sysVars[7] = -8;
    d->SetCgFlag(127);
    d->playTimeMs = 0x0000123456789ABCull;
    std::memcpy(d->songTags[0], "QL01", 4);
    std::memcpy(d->songTags[1], "NB03", 4);
    // check is tick XOR 0x55, the same relation WriteScore stores for a check argument of 0x55.
    d->scores[2][1] = THighScore{98765, 4321, 4321 ^ 0x55, {'M', 'I', 'R', 'A'}};
    for (int i = 0; i < 64; ++i)
        d->reserved[i] = static_cast<uint8_t>(200 - i);
    d->songUnlocked[1] = 1;
    d->songUnlocked[20] = 1;
    return d;
}

} // namespace save_test
