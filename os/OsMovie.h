// Movie files: decoding a movie's pictures and its sound (and writing small movies for tests and
// tools). Only this layer talks to the codec libraries; callers see plain pixels and samples.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace os {

// Where a movie is read from: the caller's stream (a file or an entry of an archive). read
// answers the bytes read (0 at the end, negative on an error); seek takes SEEK_SET, SEEK_CUR or
// SEEK_END and answers the new position or -1; size answers the length or -1.
struct MovieSource {
    std::function<int32_t(uint8_t* buffer, int32_t count)> read;
    std::function<int64_t(int64_t offset, int whence)> seek;
    std::function<int64_t()> size;
};

// A movie's pictures in order, decoded on demand on the caller's thread.
class MovieDecoder {
public:
    // What AdvanceTo did.
    enum class Step { kSame, kNewPicture, kEnded };

    // Opens the container and its first video stream; null, with the reason in `error`, for a
    // file that is not a movie, has no video stream or no decoder for it.
    static std::unique_ptr<MovieDecoder> Open(MovieSource source, std::string& error);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    int32_t Width() const;
    int32_t Height() const;
    // The length of one frame as the file states its rate (33 when it states none).
    int32_t FrameMs() const;

    // Decodes forward until the picture due at `ms` (movie time from the first frame) is the
    // current one; the first call always yields the first picture. kEnded once the last picture
    // has had its time, or when the file cannot be read any further.
    Step AdvanceTo(int64_t ms);
    // The current picture: Width() x Height() pixels of B, G, R, 255, rows Stride() bytes apart;
    // null before the first picture.
    const uint8_t* Pixels() const;
    int32_t Stride() const;
    // The time of the current picture in milliseconds.
    int64_t PictureMs() const;
    // Pictures decoded so far (shown or passed over).
    int64_t DecodedCount() const;

private:
    struct Impl;
    explicit MovieDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A movie's first sound stream, decoded piece by piece as it is read, as interleaved 16-bit
// stereo at the rate asked for: a long sound track costs only what has been read so far. Reads
// happen on one thread at a time (the sound thread's refills).
class MovieSoundDecoder {
public:
    // Opens the container and its sound stream; null, with the reason, for a file that is not a
    // movie or has no sound stream it can decode and convert.
    static std::unique_ptr<MovieSoundDecoder> Open(MovieSource source, int32_t rate, std::string& error);
    ~MovieSoundDecoder();
    MovieSoundDecoder(const MovieSoundDecoder&) = delete;
    MovieSoundDecoder& operator=(const MovieSoundDecoder&) = delete;

    // Up to `frames` stereo frames into `out`; fewer only once the sound has ended (or the file
    // cannot be read any further), which Ended() then reports.
    int32_t Read(int16_t* out, int32_t frames);
    bool Ended() const;
    // Back to the first sample; false when the source cannot seek.
    bool Rewind();
    // Frames handed out since the start (or the last Rewind).
    int64_t FramesRead() const;
    // The sound's length as the file states it, in frames at the output rate; -1 when unknown.
    int64_t StatedFrames() const;
    int32_t Rate() const;

private:
    struct Impl;
    explicit MovieSoundDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A movie to write: width x height at `fps`, each picture drawn by `draw` into B, G, R, A rows;
// with sound, a tone of `toneHz` at 44100 Hz in stereo for the movie's length.
struct MovieWriteSettings {
    int32_t width = 160;
    int32_t height = 96;
    int32_t fps = 30;
    int32_t frames = 30;
    bool sound = false;
    int32_t toneHz = 440;
    std::function<void(int32_t frame, uint8_t* bgra, int32_t stride)> draw;
};
// Writes the movie to `path` in the container its extension names (".wmv" gets the Windows
// media formats). False, with the reason, when it cannot be written.
bool WriteMovieFile(const std::string& path, const MovieWriteSettings& settings, std::string& error);

// A source over a file of the local file system (null source functions when it cannot be read).
MovieSource FileMovieSource(const std::string& path);

}  // namespace os
