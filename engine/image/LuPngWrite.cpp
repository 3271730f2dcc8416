/*
 * Encodes B, G, R, A rows as an 8-bit RGBA PNG with libpng and appends the bytes to a vector.
 * LuEncodePngBgra checks the size, builds row pointers and hands them to WriteRows, which holds
 * the setjmp target. Library errors, a failed append in WriteCallback among them, longjmp back
 * there and come out as false. png_set_bgr has libpng swap the channels so the file holds R, G, B,
 * A.
 */
#include "engine/image/LuPngWrite.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace {

void WriteCallback(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool stored = false;
    try {
        out->insert(out->end(), data, data + length);
        stored = true;
    } catch (...) {
        stored = false;
    }
    if (!stored) {
        png_error(png, "out of memory");
    }
}

void FlushCallback(png_structp) {}

void ErrorCallback(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void WarningCallback(png_structp, png_const_charp) {}

// Runs libpng over prepared rows; it reports errors by longjmp back here.
bool WriteRows(png_structp png, png_infop info, png_bytepp rows, int32_t width, int32_t height)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool LuEncodePngBgra(const uint8_t* bgra, int32_t width, int32_t height, int32_t stride, std::vector<uint8_t>& out)
{
    // The width limit keeps width x 4, the row size in bytes, inside int32.
    if (bgra == nullptr || width <= 0 || height <= 0 || width > 0x7FFFFFFF / 4) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (info != nullptr) {
        try {
            std::vector<png_bytep> rows(static_cast<size_t>(height));
            for (int32_t y = 0; y < height; ++y) {
                rows[static_cast<size_t>(y)] = const_cast<uint8_t*>(bgra) + static_cast<intptr_t>(y) * stride;
            }
            png_set_write_fn(png, &out, WriteCallback, FlushCallback);
            ok = WriteRows(png, info, rows.data(), width, height);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    // Frees both structures on every path. After a failure, out keeps whatever was appended before
    // it.
    png_destroy_write_struct(&png, &info);
    return ok;
}
