// Whole reads and writes on a file descriptor, retried after signals.
#pragma once

#include <cstdint>

// Bytes actually moved: less than count only at the end of the file or on an error.
int32_t LuReadFully(int fd, void* buffer, int32_t count);
int32_t LuWriteFully(int fd, const void* buffer, int32_t count);
