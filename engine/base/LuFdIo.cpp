/*
 * Both whole-transfer functions share MoveFully, which repeats the system call on the part not yet
 * moved until count bytes are done. It answers the bytes moved so far.
 */
#include "engine/base/LuFdIo.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

template <class Byte, class Call>
int32_t MoveFully(Byte* bytes, int32_t count, Call call)
{
    if (bytes == nullptr || count <= 0)
        return 0;
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = call(bytes + done, static_cast<size_t>(count - done));
        // EINTR retries; 0 (end of file) or any other error stops the loop.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

}  // namespace

int32_t LuReadFully(int fd, void* buffer, int32_t count)
{
    return MoveFully(static_cast<char*>(buffer), count,
                     [fd](char* at, size_t n) { return ::read(fd, at, n); });
}

int32_t LuWriteFully(int fd, const void* buffer, int32_t count)
{
    return MoveFully(static_cast<const char*>(buffer), count,
                     [fd](const char* at, size_t n) { return ::write(fd, at, n); });
}
