// JPEG pictures through libjpeg. The library's fatal errors come back by longjmp into the two
// small functions that call it; the source manager reads the stream in blocks of 4096 bytes and
// never lets an exception into the library.
#include "engine/image/LuImageLoad.h"

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <stdexcept>

namespace {

constexpr size_t kBlockBytes = 4096;

struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void ErrorExit(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

void OutputMessage(j_common_ptr) {}

struct JpegSource {
    jpeg_source_mgr base;
    LuStream* stream;
    bool started;
    bool emptyAtStart;
    JOCTET buffer[kBlockBytes];
};

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    int32_t got = 0;
    try {
        got = source->stream->Read(source->buffer, static_cast<int32_t>(kBlockBytes));
    } catch (...) {
        got = 0;
    }
    if (got <= 0) {
        if (!source->started) {
            source->emptyAtStart = true;
            ERREXIT(info, JERR_INPUT_EMPTY);
        }
        // An early end reads as the end-of-image marker, so a cut picture keeps its top part.
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->started = true;
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    jpeg_source_mgr* source = info->src;
    while (count > 0) {
        if (count <= static_cast<long>(source->bytes_in_buffer)) {
            source->next_input_byte += count;
            source->bytes_in_buffer -= static_cast<size_t>(count);
            return;
        }
        count -= static_cast<long>(source->bytes_in_buffer);
        source->bytes_in_buffer = 0;
        source->fill_input_buffer(info);
    }
}

void TermSource(j_decompress_ptr) {}

constexpr long kMaxLibraryMemory = 256L << 20;

// Sets the fourth byte of `count` four-byte pixels to 0, sixteen bytes at a time.
void ClearFourthBytes(uint8_t* row, size_t count)
{
    size_t x = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    for (; x + 4 <= count; x += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(row + x * 4);
        _mm_storeu_si128(p, _mm_and_si128(_mm_loadu_si128(p), keep));
    }
#endif
    for (; x < count; ++x)
        row[x * 4 + 3] = 0;
}
constexpr int64_t kMaxPixelsPerFileByte = 1 << 16;

// Owns the decompressor, its error manager and its source.
class JpegReader {
public:
    explicit JpegReader(LuStream& stream)
    {
        info_.err = jpeg_std_error(&errors_.base);
        errors_.base.error_exit = ErrorExit;
        errors_.base.output_message = OutputMessage;
        source_.base.init_source = InitSource;
        source_.base.fill_input_buffer = FillInputBuffer;
        source_.base.skip_input_data = SkipInputData;
        source_.base.resync_to_restart = jpeg_resync_to_restart;
        source_.base.term_source = TermSource;
        source_.base.bytes_in_buffer = 0;
        source_.base.next_input_byte = nullptr;
        source_.stream = &stream;
        source_.started = false;
        source_.emptyAtStart = false;
    }
    ~JpegReader()
    {
        if (created_) {
            jpeg_destroy_decompress(&info_);
        }
    }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // Creates the decompressor and reads the header. False when the library refuses.
    bool ReadHeader(J_COLOR_SPACE outSpace);
    // Decodes every row, each into the row `rowFor` gives for its number.
    template <class RowFor>
    bool ReadRows(RowFor rowFor);

    bool EmptyAtStart() const { return source_.emptyAtStart; }
    JDIMENSION Width() const { return info_.image_width; }
    JDIMENSION Height() const { return info_.image_height; }
    JDIMENSION OutputWidth() const { return info_.output_width; }
    JDIMENSION OutputHeight() const { return info_.output_height; }

private:
    jpeg_decompress_struct info_{};
    JpegErrorManager errors_{};
    JpegSource source_{};
    bool created_ = false;
};

bool JpegReader::ReadHeader(J_COLOR_SPACE outSpace)
{
    if (setjmp(errors_.jump)) {
        return false;
    }
    created_ = true;  // destroying a half-made decompressor is safe; it starts zeroed
    jpeg_create_decompress(&info_);
    // Progressive files keep every coefficient in memory; a hostile header must not make the
    // library take more than this.
    info_.mem->max_memory_to_use = kMaxLibraryMemory;
    info_.src = &source_.base;
    jpeg_read_header(&info_, TRUE);
    info_.out_color_space = outSpace;
    return true;
}

template <class RowFor>
bool JpegReader::ReadRows(RowFor rowFor)
{
    if (setjmp(errors_.jump)) {
        return false;
    }
    jpeg_start_decompress(&info_);
    if (info_.output_width != info_.image_width || info_.output_height != info_.image_height) {
        longjmp(errors_.jump, 1);
    }
    while (info_.output_scanline < info_.output_height) {
        JSAMPROW row = rowFor(info_.output_scanline);
        jpeg_read_scanlines(&info_, &row, 1);
    }
    jpeg_finish_decompress(&info_);
    return true;
}

}  // namespace

bool LoadJpeg(LuStream& stream, int32_t format, LuDecodedPicture& out)
{
    const int32_t bpp = LuFormatBytes(format);
    if (bpp == 0) {
        return false;
    }
    // Three- and four-byte pictures are decoded straight into place in B, G, R (A) order.
    const J_COLOR_SPACE space = format == kLuFormat888 ? JCS_EXT_BGR : JCS_EXT_BGRA;
    JpegReader reader(stream);
    const bool headerRead = reader.ReadHeader(space);
    if (reader.EmptyAtStart()) {
        throw std::runtime_error("Jpeg Error. Imput empty.");
    }
    if (!headerRead) {
        return false;
    }
    const int64_t width = reader.Width();
    const int64_t height = reader.Height();
    if (width <= 0 || height <= 0 || width > kLuMaxPictureSide || height > kLuMaxPictureSide ||
        width * height > kLuMaxPicturePixels) {
        return false;
    }
    // Every 8 x 8 block costs some of the file, even coded at its thinnest: a file far too short
    // for the size its header claims is refused before anything is made for it.
    const int64_t fileSize = stream.GetSize();
    if (fileSize >= 0 && fileSize * kMaxPixelsPerFileByte < width * height) {
        return false;
    }
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    // Three- and four-byte pictures are decoded straight into their rows; the others through one
    // row of B, G, R, A.
    const bool direct = bpp >= 3;
    std::vector<uint8_t> bgra;
    try {
        bgra.resize(direct ? 0 : w * 4);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("LoadJpeg MemoryAllocError");
    }
    out.Begin(static_cast<int32_t>(w), static_cast<int32_t>(h), format, false, "LoadJpeg32 MemoryAllocError");
    const uint8_t alpha = LuFormatTakesOpaqueAlpha(format) ? 255 : 0;
    const bool clearAlpha = direct && bpp == 4 && alpha != 255;
    int32_t pending = -1;  // a row still to finish: in the B, G, R, A buffer, or needing its alpha cleared
    const auto finish = [&] {
        if (pending < 0)
            return;
        if (clearAlpha) {
            // The library writes 255 into every fourth byte; this format wants 0 there. Done
            // while the row is still in the cache, four bytes at a time.
            ClearFourthBytes(out.Row(pending), w);
        } else if (!direct) {
            for (size_t i = 3; i < bgra.size(); i += 4) {
                bgra[i] = alpha;
            }
            LuRowFromBgra(bgra.data(), out.Row(pending), format, static_cast<int32_t>(w));
        }
        pending = -1;
    };
    const bool read = reader.ReadRows([&](JDIMENSION y) -> JSAMPROW {
        finish();
        pending = static_cast<int32_t>(y);
        return direct ? out.Row(pending) : bgra.data();
    });
    if (!read) {
        return false;
    }
    finish();
    return true;
}
