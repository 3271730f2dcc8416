// Frame capture: presented frames written as numbered PNG files, and screenshots.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Writes pictures as PNG files on a thread of its own, so the thread that shows frames only
// copies them. At most a few pictures wait; a full queue makes the caller wait rather than lose
// a frame.
class TPngWriter {
public:
    TPngWriter();
    ~TPngWriter();  // writes what is queued, then ends the thread
    TPngWriter(const TPngWriter&) = delete;
    TPngWriter& operator=(const TPngWriter&) = delete;

    // bgra: width x height pixels of blue, green, red, alpha, rows `pitch` bytes apart.
    void Write(std::string path, const uint8_t* bgra, int width, int height, int pitch);
    // Waits until everything queued is on disk.
    void Flush();
    // Files that could not be written so far.
    int64_t Failures() const;

private:
    struct Job {
        std::string path;
        std::vector<uint8_t> pixels;
        int width = 0;
        int height = 0;
    };
    void Run();

    static constexpr size_t kMaxQueued = 4;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    int64_t failures_ = 0;
    std::thread thread_;
};

// Which presented frames go to the capture folder: every `every`-th one (none when `every` is 0),
// numbered by its place among all presented frames, and the named shots a scripted play asks for.
class TFrameCapture {
public:
    // False when the folder cannot be made.
    bool Start(const std::string& dir, int64_t every);
    // The next presented frame is also written as NAME.png (any thread). The name is a plain file
    // name (the scripted-play file checks it).
    void RequestShot(const std::string& name);
    bool Active() const { return !dir_.empty(); }
    // One presented frame (main thread).
    void OnFrame(const uint8_t* bgra, int width, int height, int pitch);
    void Flush() { writer_.Flush(); }
    int64_t FramesSeen() const { return seen_; }

    // The file name of presented frame n.
    static std::string FrameFileName(int64_t n);

private:
    std::string dir_;
    int64_t every_ = 1;
    std::mutex shotsMutex_;
    std::vector<std::string> shots_;
    int64_t seen_ = 0;
    TPngWriter writer_;
};

// A screenshot file path in folder (ending with '/') for the given local time; `serial`
// separates shots taken within the same millisecond.
std::string ScreenshotPath(const std::string& folder, int64_t unixMs, int serial);
