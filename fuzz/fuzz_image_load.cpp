// Feeds arbitrary bytes to every picture decoder, the mask loader and the animation-table parser.
// The first byte picks the target pixel format; decoders must answer without crashing, reading
// out of bounds or letting an exception escape.
#include "engine/base/LuMemoryStream.h"
#include "engine/image/LuAnimeTable.h"
#include "engine/image/LuImageLoad.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 22)) {
        return 0;
    }
    const int32_t format = 1 + data[0] % 7;
    LuMemoryStream stream;
    if (size > 1) {
        stream.Write(data + 1, static_cast<int32_t>(size - 1));
    }
    for (int32_t kind : {kLuImageBmp, kLuImageJpeg, kLuImagePng}) {
        stream.Rewind();
        LuImage image;
        image.SetFormat(format);
        LuAlpha mask;
        LoadImageFromStream(image, kind, stream, 0, 0, &mask);
    }
    stream.Rewind();
    LuAlpha mask;
    LoadMaskFromStream(mask, stream, 0, 0);
    stream.Rewind();
    PngBytesPerPixel(stream);
    stream.Rewind();
    LuAnimeTable table;
    if (table.Load(stream)) {
        for (int32_t s = 0; s < LuAnimeTable::kSequences; ++s) {
            for (int32_t i = table.SequenceStart(s); i < table.SequenceEnd(s); ++i) {
                (void)table.Entry(i);
            }
        }
    }
    return 0;
}
