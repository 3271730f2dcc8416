/*
 * Replaces a file by writing the new content into a uniquely named temporary file beside it,
 * flushing it to the device and renaming it over the target, so the name points at either the old
 * file or the complete new one. The caller's producer writes through CheckedFileStream, whose
 * sticky failure flag catches short writes the producer ignores. FileDescriptor closes the
 * temporary descriptor on every return path, and its explicit Close reports close errors.
 * LuAtomicWriteBytes wraps a single buffer as a producer.
 */
#include "engine/base/LuAtomicWrite.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string>

#include "engine/base/LuFdIo.h"
#include "engine/base/LuNativePath.h"
#include "engine/base/LuStream.h"

namespace {

// A stream over the temporary file that remembers whether any write came up short, so a
// producer that ignores a result cannot turn a failed write into a saved file.
class CheckedFileStream : public LuStream {
public:
    explicit CheckedFileStream(int fd) : fd_(fd) {}
    bool Failed() const { return failed_; }

    bool IsOpen() const override { return true; }
    bool IsSeekable() const override { return true; }
    int32_t Read(void* buffer, int32_t count) override { return LuReadFully(fd_, buffer, count); }
    int32_t Write(const void* buffer, int32_t count) override
    {
        const int32_t done = LuWriteFully(fd_, buffer, count);
        // Zero or negative counts never set the flag; asking for 100 bytes and moving only 60
        // does.
        if (count > 0 && done != count)
            failed_ = true;
        return done;
    }
    int64_t Seek(int64_t offset, int32_t origin) override
    {
        int whence = origin == kCurrent ? SEEK_CUR : origin == kEnd ? SEEK_END : SEEK_SET;
        off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
        return result < 0 ? -1 : static_cast<int64_t>(result);
    }
    int64_t GetSize() override
    {
        struct stat info;
        return ::fstat(fd_, &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
    }
    bool SetSize(int64_t size) override
    {
        // A refused resize also marks the stream failed, so the temporary file is not kept.
        if (size < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
            failed_ = true;
            return false;
        }
        return Seek(size, kBegin) == size;
    }
    int64_t GetPosition() override { return Seek(0, kCurrent); }
    bool Rewind() override { return Seek(0, kBegin) == 0; }

private:
    int fd_;
    bool failed_ = false;
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now and tells whether the close (which may report a delayed write error) worked.
    bool Close()
    {
        int fd = fd_;
        fd_ = -1;
        // An already closed descriptor counts as success; clearing fd_ first keeps the destructor
        // from closing it a second time.
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string FolderOf(const std::string& path)
{
    // Examples: "a/b.txt" gives "a", "b.txt" gives ".", "/b.txt" gives "/".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The new file gets the old file's permissions, or the usual ones for a new file.
void CopyPermissions(int fd, const std::string& target)
{
    struct stat info;
    mode_t mode = 0644;
    // Only the permission bits are kept (st_mode & 07777); a missing target leaves 0644.
    if (::stat(target.c_str(), &info) == 0)
        mode = info.st_mode & 07777;
    ::fchmod(fd, mode);
}

void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is ignored, since the rename has already happened.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool ProduceChecked(int fd, const std::function<bool(LuStream& out)>& produce)
{
    CheckedFileStream out(fd);
    bool produced = false;
    try {
        produced = produce(out);
    } catch (const std::exception&) {
        produced = false;
    }
    return produced && !out.Failed();
}

} // namespace

bool LuAtomicWrite(const LuStrW& path, const std::function<bool(LuStream& out)>& produce)
{
    std::string target = LuNativePath(path);
    if (target.empty() || target.back() == '/')
        return false;
    // The temporary file lives beside the target so the rename stays within one file system.
    std::string temp = target + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        return false;
    // The fsync comes before the rename so the new name never points at data not yet on the
    // device; permissions are set only once the content is complete.
    bool ok = ProduceChecked(fd.Get(), produce) && ::fsync(fd.Get()) == 0;
    if (ok)
        CopyPermissions(fd.Get(), target);
    // Close runs even when ok is already false, so the descriptor is closed before the unlink or
    // rename.
    ok = fd.Close() && ok;
    if (ok)
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

bool LuAtomicWriteBytes(const LuStrW& path, const void* data, int32_t size)
{
    return LuAtomicWrite(path, [&](LuStream& out) {
        // A non-positive size writes nothing and replaces the target with an empty file.
        return size <= 0 || out.Write(data, size) == size;
    });
}
