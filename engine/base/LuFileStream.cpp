/*
 * Implements the descriptor-backed stream: OpenNative maps the mode to open flags, keeps the
 * descriptor only for a regular file and restores blocking mode. Reads and writes go through the
 * whole-transfer helpers. Every call on a closed stream answers 0, -1 or false. LuFileStreamW only
 * converts its engine path before opening.
 */
#include "engine/base/LuFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/base/LuFdIo.h"
#include "engine/base/LuNativePath.h"

LuWinFileStream::~LuWinFileStream()
{
    Close();
}

void LuWinFileStream::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool LuWinFileStream::OpenNative(const std::string& nativePath, int32_t mode)
{
    Close();
    int flags;
    switch (mode) {
    case kCreate: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    case kRead: flags = O_RDONLY; break;
    case kUpdate: flags = O_RDWR; break;
    default: return false;
    }
    if (nativePath.empty())
        return false;
    // Opened without waiting: opening a named pipe for reading waits until someone writes to it,
    // which a file put where game data belongs never does. Only regular files are kept; folders,
    // pipes, devices and sockets never count as files to read or write.
    int fd;
    do {
        // 0666 matters only when kCreate makes a new file, and the process umask narrows it.
        fd = ::open(nativePath.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat info;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // A non-regular descriptor, or one fstat fails on, gets -1 here, so the next branch closes and
    // refuses it without calling F_SETFL.
    const int statusFlags = regular ? ::fcntl(fd, F_GETFL) : -1;
    // Clearing O_NONBLOCK lets later reads and writes wait normally.
    if (statusFlags < 0 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

int32_t LuWinFileStream::Read(void* buffer, int32_t count)
{
    return fd_ < 0 ? 0 : LuReadFully(fd_, buffer, count);
}

int32_t LuWinFileStream::Write(const void* buffer, int32_t count)
{
    return fd_ < 0 ? 0 : LuWriteFully(fd_, buffer, count);
}

int64_t LuWinFileStream::Seek(int64_t offset, int32_t origin)
{
    if (fd_ < 0)
        return -1;
    int whence;
    switch (origin) {
    case kBegin: whence = SEEK_SET; break;
    case kCurrent: whence = SEEK_CUR; break;
    case kEnd: whence = SEEK_END; break;
    default: return -1;
    }
    off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<int64_t>(result);
}

int64_t LuWinFileStream::GetSize()
{
    struct stat info;
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_size);
}

bool LuWinFileStream::SetSize(int64_t size)
{
    if (fd_ < 0 || size < 0)
        return false;
    // Seeking first means an offset the system refuses stops before anything is truncated.
    if (Seek(size, kBegin) != size)
        return false;
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
}

bool LuWinFileStream::Sync()
{
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

LuFileStreamW::LuFileStreamW(const LuStrW& path, int32_t mode)
{
    OpenNative(LuNativePath(path), mode);
}
