// Helpers shared by the foundation tests: temporary folders and small file utilities.
#pragma once

#include "tests/support/TestWatchdog.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/LuStr.h"

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the
        // folder; if it fails, path_ stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "lucent-base-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~TempDir()
    {
        // The error_code overload keeps the destructor from throwing when the folder cannot be
        // removed.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copies are deleted so that two objects never remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // With no name, this gives the folder itself rather than a file in it.
    LuStrW Wide(const std::string& name = "") const { return LuStrW::FromUtf8(name.empty() ? path_ : File(name)); }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    // trunc replaces any earlier contents. A file that cannot be opened is not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

