// Movie files, inside the operating-system layer only: the opened container shared by the
// decoder and the writer's tests.
#pragma once

#include "os/OsMovie.h"

#include <string>

extern "C" {
#include <libavutil/avutil.h>
}

struct AVCodecContext;
struct AVFormatContext;
struct AVIOContext;

namespace os::movie {

// A container read through the caller's stream. Not movable once opened: the reader holds the
// source's address.
struct Input {
    MovieSource source;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;

    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input() { Close(); }
    bool Open(MovieSource from, std::string& error);
    void Close();
};

// The decoder for the best stream of the type; null with the reason.
AVCodecContext* OpenDecoder(AVFormatContext* format, AVMediaType type, int& streamIndex, std::string& error);
std::string AvError(int code);
// Keeps the libraries from writing to the terminal.
void QuietLibraries();

}  // namespace os::movie
