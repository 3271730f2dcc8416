// Engine foundation: streams over files of the operating system.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/LuStream.h"
#include "engine/base/LuStr.h"

// A file opened as a POSIX file descriptor (-1 when closed); closed by the destructor.
// Seek answers -1 when the system refuses.
class LuWinFileStream : public LuStream {
public:
    enum Mode : int32_t { kCreate = 0, kRead = 1, kUpdate = 2 };

    LuWinFileStream() = default;
    ~LuWinFileStream() override;

    bool IsOpen() const override { return fd_ >= 0; }
    bool IsSeekable() const override { return true; }
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, int32_t origin) override;
    // The size without moving the position.
    int64_t GetSize() override;
    // Truncates or extends; the position is left at the new end.
    bool SetSize(int64_t size) override;
    int64_t GetPosition() override { return Seek(0, kCurrent); }
    bool Rewind() override { return Seek(0, kBegin) == 0; }

    // Opens a native (UTF-8, "/"-separated) path; only a regular file opens (never a folder, a
    // named pipe, a device or a socket), and opening never waits. Closes first.
    bool OpenNative(const std::string& nativePath, int32_t mode);
    void Close();
    // Flushes the file's data to the storage device.
    bool Sync();

private:
    int fd_ = -1;
};

// A file named by an engine path (UTF-16; "\" or "/" separators, letters in any case: an
// existing file or folder is found whatever the case of the name). Modes: 0 create (or
// replace) for reading and writing, 1 read an existing file, 2 read and write an existing file;
// any other mode fails. A failed open leaves the stream closed; test IsOpen.
class LuFileStreamW : public LuWinFileStream {
public:
    LuFileStreamW(const LuStrW& path, int32_t mode);
};
