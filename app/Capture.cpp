// Frame capture and screenshots.
#include "app/Capture.h"

#include "engine/image/LuPngWrite.h"
#include "os/OsDebug.h"
#include "os/OsPaths.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace {

// Writes the bytes to a ".part" file beside path, then renames it over path. Returns false when
// the temporary file cannot be opened or written, or the rename fails.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temp = path + ".part";
    {
        // The inner scope closes the stream before the rename, so every byte is flushed to disk
        // first.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            return false;
    }
    // A reader never sees half a file.
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

// The worker starts here. thread_ is declared last, so the mutex, queue and flags exist before Run
// touches them.
TPngWriter::TPngWriter() : thread_([this] { Run(); }) {}

// Run stops only once the queue is empty, so jobs queued before destruction are still written
// before join returns.
TPngWriter::~TPngWriter()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// Packs the rows tightly, since pitch may exceed width * 4. For example, width 1280 with pitch
// 5376 copies 5120 bytes per row. The copy is done before locking, so the caller may reuse its
// buffer as soon as Write returns.
void TPngWriter::Write(std::string path, const uint8_t* bgra, int width, int height, int pitch)
{
    Job job;
    job.path = std::move(path);
    job.width = width;
    job.height = height;
    job.pixels.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::copy_n(bgra + size_t(y) * pitch, size_t(width) * 4, job.pixels.data() + size_t(y) * width * 4);
    std::unique_lock lock(mutex_);
    // Blocks while kMaxQueued (4) jobs wait; Run's notify after each pop frees the slot.
    changed_.wait(lock, [this] { return jobs_.size() < kMaxQueued; });
    jobs_.push_back(std::move(job));
    changed_.notify_all();
}

void TPngWriter::Flush()
{
    std::unique_lock lock(mutex_);
    // busy_ covers the job Run has popped but not yet written; an empty queue alone is not enough.
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

int64_t TPngWriter::Failures() const
{
    std::lock_guard lock(mutex_);
    return failures_;
}

void TPngWriter::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // After stop_ is set, Run keeps popping until the queue is empty.
        changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;  // stopping, and everything is written
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        changed_.notify_all();
        // Encoding and writing run unlocked, so Write and Flush can proceed meanwhile.
        lock.unlock();
        std::vector<uint8_t> png;
        const bool ok = LuEncodePngBgra(job.pixels.data(), job.width, job.height, job.width * 4, png) &&
                        WriteFile(job.path, png);
        if (!ok)
            os::DebugOut("cannot write " + job.path);
        lock.lock();
        if (!ok)
            ++failures_;
        busy_ = false;
        changed_.notify_all();
    }
}

// A negative every becomes 1; 0 writes no numbered frames, only requested shots. A non-empty dir_
// is what makes Active true.
bool TFrameCapture::Start(const std::string& dir, int64_t every)
{
    if (dir.empty() || !os::MakeDirs(dir))
        return false;
    dir_ = dir.back() == '/' ? dir : dir + "/";
    every_ = every >= 0 ? every : 1;
    seen_ = 0;
    return true;
}

std::string TFrameCapture::FrameFileName(int64_t n)
{
    char name[32];
    // Six-digit zero padding: frame 42 gives "frame-000042.png".
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(n));
    return name;
}

void TFrameCapture::OnFrame(const uint8_t* bgra, int width, int height, int pitch)
{
    if (!Active())
        return;
    // n counts every presented frame, so with every 3 the frames 0, 3, 6 … are written.
    const int64_t n = seen_++;
    if (every_ > 0 && n % every_ == 0)
        writer_.Write(dir_ + FrameFileName(n), bgra, width, height, pitch);
    std::vector<std::string> shots;
    {
        std::lock_guard lock(shotsMutex_);
        // Takes all pending names at once under the lock, so RequestShot is never held up while
        // pixels are copied.
        shots.swap(shots_);
    }
    for (const std::string& name : shots)
        writer_.Write(dir_ + name + ".png", bgra, width, height, pitch);
}

void TFrameCapture::RequestShot(const std::string& name)
{
    if (!Active())
        return;
    std::lock_guard lock(shotsMutex_);
    shots_.push_back(name);
}

std::string ScreenshotPath(const std::string& folder, int64_t unixMs, int serial)
{
    // The milliseconds are split off: unixMs ending in 045 gives "-045" after the local-time
    // stamp, and serial 2 then appends "-2".
    const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    char name[96];
    if (serial > 0)
        std::snprintf(name, sizeof name, "screenshot-%s-%03d-%d.png", stamp, int(unixMs % 1000), serial);
    else
        std::snprintf(name, sizeof name, "screenshot-%s-%03d.png", stamp, int(unixMs % 1000));
    return folder + name;
}
