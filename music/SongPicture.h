// Song data: the size a picture file says it has, read from its header without decoding it, so
// that a song's pictures can be refused before a huge one is given memory.
#pragma once

#include <cstdint>

class LuStream;

// Picture kinds of song files by extension, as TPictureSlot keeps them.
enum TSongPictureKind : int32_t { kSongBmp = 0, kSongJpeg = 1, kSongPng = 2 };

struct TPictureSize {
    int32_t width = 0;
    int32_t height = 0;
};

// Reads the header from the stream's start (the position is left anywhere). False when the
// file is not a picture of that kind or its header gives no size of at least 1 x 1.
bool ReadPictureSize(LuStream& stream, int32_t kind, TPictureSize& size);
