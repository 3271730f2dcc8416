// JPEG pictures through libjpeg. The library's fatal errors come back by longjmp into the two
// small functions that call it; the source manager hands the library a memory stream's bytes as
// they lie (other streams are read in blocks of 64 KiB) and never lets an exception into the
// library.
#include "engine/image/LuImageLoad.h"

#include "engine/base/LuMemoryStream.h"
#include "engine/image/LuDecodeRows.h"

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace {

// The library decodes quickly only while a few kilobytes of input lie ahead in its buffer, so
// streams that are not in memory are read in large blocks.
constexpr size_t kBlockBytes = 64 * 1024;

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
    // The stream's own bytes when it is a memory stream, handed over whole at the first fill.
    LuMemoryStream* memory;
    JOCTET* buffer;  // kBlockBytes for the other streams
    bool started;
    bool emptyAtStart;
    JOCTET endOfImage[2];
};

void InitSource(j_decompress_ptr) {}

// Reads what comes next: the rest of a memory stream at once, or a block of another stream.
// Answers the bytes made available (0 at the end).
size_t NextInput(JpegSource* source)
{
    if (source->memory != nullptr) {
        LuMemoryStream& memory = *source->memory;
        const int64_t position = memory.GetPosition();
        const int64_t size = memory.GetSize();
        if (memory.Data() == nullptr || position < 0 || position >= size)
            return 0;
        memory.Seek(0, LuStream::kEnd);
        source->base.next_input_byte = memory.Data() + position;
        return static_cast<size_t>(size - position);
    }
    int32_t got = 0;
    try {
        got = source->stream->Read(source->buffer, static_cast<int32_t>(kBlockBytes));
    } catch (...) {
        got = 0;
    }
    source->base.next_input_byte = source->buffer;
    return got > 0 ? static_cast<size_t>(got) : 0;
}

boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    size_t got = NextInput(source);
    if (got == 0) {
        if (!source->started) {
            source->emptyAtStart = true;
            ERREXIT(info, JERR_INPUT_EMPTY);
        }
        // An early end reads as the end-of-image marker, so a cut picture keeps its top part.
        WARNMS(info, JWRN_JPEG_EOF);
        source->endOfImage[0] = 0xFF;
        source->endOfImage[1] = JPEG_EOI;
        source->base.next_input_byte = source->endOfImage;
        got = 2;
    }
    source->started = true;
    source->base.bytes_in_buffer = got;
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

constexpr int64_t kMaxPixelsPerFileByte = 1 << 16;
// The most rows the library makes in one go (its largest vertical sampling factor).
constexpr JDIMENSION kMaxBatch = 4;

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
        // Only a plain memory stream: a class made from it may change what reading gives.
        source_.memory = typeid(stream) == typeid(LuMemoryStream) ? static_cast<LuMemoryStream*>(&stream) : nullptr;
        if (source_.memory == nullptr) {
            block_.reset(new (std::nothrow) uint8_t[kBlockBytes]);
        }
        source_.buffer = block_.get();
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
    // Decodes every row: rowsFor(y, count, rows) names where rows y to y + count - 1 go (at most
    // kMaxBatch), rowsDone(y, count) follows once they are there.
    template <class RowsFor, class RowsDone>
    bool ReadRows(RowsFor rowsFor, RowsDone rowsDone);

    // False when the block for a stream that is not in memory could not be made.
    bool Ready() const { return source_.memory != nullptr || block_ != nullptr; }
    bool EmptyAtStart() const { return source_.emptyAtStart; }
    JDIMENSION Width() const { return info_.image_width; }
    JDIMENSION Height() const { return info_.image_height; }
    JDIMENSION OutputWidth() const { return info_.output_width; }
    JDIMENSION OutputHeight() const { return info_.output_height; }

private:
    jpeg_decompress_struct info_{};
    JpegErrorManager errors_{};
    JpegSource source_{};
    std::unique_ptr<uint8_t[]> block_;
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

template <class RowsFor, class RowsDone>
bool JpegReader::ReadRows(RowsFor rowsFor, RowsDone rowsDone)
{
    if (setjmp(errors_.jump)) {
        return false;
    }
    jpeg_start_decompress(&info_);
    if (info_.output_width != info_.image_width || info_.output_height != info_.image_height) {
        longjmp(errors_.jump, 1);
    }
    // As many rows at a time as the library makes at once, so it needs no row of its own.
    const JDIMENSION batch = std::clamp<JDIMENSION>(static_cast<JDIMENSION>(info_.rec_outbuf_height), 1, kMaxBatch);
    JSAMPROW rows[kMaxBatch];
    while (info_.output_scanline < info_.output_height) {
        const JDIMENSION y = info_.output_scanline;
        const JDIMENSION count = std::min(batch, info_.output_height - y);
        rowsFor(y, count, rows);
        const JDIMENSION got = jpeg_read_scanlines(&info_, rows, count);
        if (got == 0) {
            return false;
        }
        rowsDone(y, got);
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
    // Three- and four-byte pictures are decoded in B, G, R (A) order; the library writes 255
    // into every fourth byte.
    const J_COLOR_SPACE space = format == kLuFormat888 ? JCS_EXT_BGR : JCS_EXT_BGRA;
    JpegReader reader(stream);
    if (!reader.Ready()) {
        throw std::runtime_error("LoadJpeg MemoryAllocError");
    }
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
    // Pictures of 3 bytes, and of 4 bytes that keep the library's 255, are decoded straight into
    // their rows. The others go through a few staging rows: a 4-byte picture wanting 0 in the
    // fourth byte is copied with that byte cleared, a 2-byte one converted from B, G, R, A.
    const uint8_t alpha = LuFormatTakesOpaqueAlpha(format) ? 255 : 0;
    const bool direct = bpp == 3 || (bpp == 4 && alpha == 255);
    LuHotRows staging;
    if (!direct && !staging.Allocate(w * 4, kMaxBatch)) {
        throw std::runtime_error("LoadJpeg MemoryAllocError");
    }
    out.Begin(static_cast<int32_t>(w), static_cast<int32_t>(h), format, false, "LoadJpeg32 MemoryAllocError");
    const auto rowsFor = [&](JDIMENSION y, JDIMENSION count, JSAMPROW* rows) {
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = direct ? out.Row(static_cast<int32_t>(y + i)) : staging.Row(i);
    };
    // Staged rows are put into the picture while they are still in the cache.
    const auto rowsDone = [&](JDIMENSION y, JDIMENSION count) {
        for (JDIMENSION i = 0; i < count && !direct; ++i) {
            uint8_t* row = out.Row(static_cast<int32_t>(y + i));
            uint8_t* bgra = staging.Row(i);
            if (bpp == 4) {
                LuCopyClearingFourth(bgra, row, w);
                continue;
            }
            for (size_t x = 3; x < w * 4; x += 4)
                bgra[x] = alpha;
            LuRowFromBgra(bgra, row, format, static_cast<int32_t>(w));
        }
    };
    return reader.ReadRows(rowsFor, rowsDone);
}
