// The single-instance lock on flock(2).
#include "os/OsInstance.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace os {

namespace {

// Uses $XDG_RUNTIME_DIR only when it is set and is an absolute path; otherwise the file goes in
// /tmp, with the user id in its name so each user gets a separate lock file.
std::string LockFilePath(const std::string& name)
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return std::string(runtime) + "/" + name + ".lock";
    return "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
}

}  // namespace

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        close(fd_);
}

bool SingleInstance::Acquire(const std::string& name)
{
    if (fd_ >= 0)
        return true;
    int fd = open(LockFilePath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a lock held by another process fail at once instead of blocking; the
    // descriptor is closed then, so a failed Acquire keeps nothing open.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

}  // namespace os
