// Program and per-user folders on Linux.
#include "os/OsPaths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace os {

namespace {

std::mutex g_programDirMutex;
// Guards g_programDir, which ProgramDir fills on first use and SetProgramDir may overwrite from
// another thread.
std::string g_programDir;

// Appends '/' only when it is missing, so "/opt/game" and "/opt/game/" both give "/opt/game/", and
// an empty string becomes "/".
std::string WithSlash(std::string dir)
{
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

std::string ExecutableDir()
{
    std::error_code ec;
    // /proc/self/exe links to the running binary; when it cannot be read, the current working
    // folder is used instead.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return WithSlash(std::filesystem::current_path(ec).string());
    return WithSlash(exe.parent_path().string());
}

}  // namespace

std::string ProgramDir()
{
    std::lock_guard lock(g_programDirMutex);
    if (g_programDir.empty())
        g_programDir = ExecutableDir();
    return g_programDir;
}

void SetProgramDir(const std::string& dir)
{
    std::error_code ec;
    // A relative dir is resolved against the current folder now. On failure the given text is kept
    // as it is.
    std::filesystem::path abs = std::filesystem::absolute(dir, ec);
    std::lock_guard lock(g_programDirMutex);
    // lexically_normal drops "." and ".." segments without touching the disk, e.g. "data/../res"
    // under "/home/u" gives "/home/u/res/".
    g_programDir = WithSlash(ec ? dir : abs.lexically_normal().string());
}

bool MakeDirs(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Success is judged by is_directory alone: a folder that already exists counts, and a path
    // that exists as a file does not.
    return std::filesystem::is_directory(dir, ec);
}

std::string UserDataDir(const std::string& vendor, const std::string& product)
{
    std::string base;
    // Only an absolute XDG_DATA_HOME is used; a relative or empty one falls back to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0])
        base = std::string(home) + "/.local/share";
    else
        return {};
    // E.g. base "/home/u/.local/share", vendor "V" and product "P" give
    // "/home/u/.local/share/V/P/".
    std::string dir = WithSlash(base) + vendor + "/" + product + "/";
    return MakeDirs(dir) ? dir : std::string();
}

}  // namespace os
