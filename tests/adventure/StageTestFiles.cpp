// Files for the stage and map tests.
#include "StageTestFiles.h"

#include "engine/base/LuStr.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuPngWrite.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace stage_test {

namespace {

// Appends v as four bytes, lowest first, which is the byte order of the BMP header fields; for
// example, 40 becomes the bytes 40, 0, 0, 0.
void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 255);
}

// Only the low 16 bits of v are written, low byte first.
void Put16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 255);
    s += static_cast<char>((v >> 8) & 255);
}

// Builds the 14-byte file header and the 40-byte info header that come before the palette and the
// pixel rows.
std::string BmpHeader(int32_t w, int32_t h, int32_t bits, int32_t colours, size_t pixelBytes)
{
    std::string s = "BM";
    // The pixel data starts after both headers and 4 bytes per palette entry: 54 for the 24-bit
    // picture, and 14 + 40 + 256 x 4 = 1078 for the grey mask.
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(colours) * 4;
    Put32(s, offset + static_cast<uint32_t>(pixelBytes));
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(w));
    // A positive height means the rows are stored bottom row first.
    Put32(s, static_cast<uint32_t>(h));
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(bits));
    // Compression 0 means the rows are stored uncompressed.
    Put32(s, 0);
    Put32(s, static_cast<uint32_t>(pixelBytes));
    // These are the horizontal and vertical resolution fields, in pixels per metre.
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, static_cast<uint32_t>(colours));
    Put32(s, 0);
    return s;
}

}  // namespace

Folder::Folder()
{
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so pattern holds the created
    // name; if it fails, path_ stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "lucent-stage-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
        path_ = pattern;
}

Folder::~Folder()
{
    // The error code form keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::unique_ptr<LuFileSystem> Folder::Mount() const
{
    // Each call returns a new file system on the same folder, so one folder can feed several
    // mounts.
    auto files = std::make_unique<LuFileSystem>();
    files->MountFolder(LuStrW::FromUtf8(path_));
    return files;
}

void Folder::Write(const std::string& name, const std::string& bytes) const
{
    // Binary mode with truncation makes the file hold exactly these bytes, replacing any earlier
    // file of that name.
    std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void Folder::PngPixels(const std::string& name, int32_t w, int32_t h, const uint8_t* bgra) const
{
    std::vector<uint8_t> png;
    // The row stride is w x 4 because the pixels are packed with no padding.
    LuEncodePngBgra(bgra, w, h, w * 4, png);
    Write(name, std::string(png.begin(), png.end()));
}

void Folder::Png(const std::string& name, int32_t w, int32_t h, uint32_t rgb, uint8_t alpha) const
{
    // Each pixel is B, G, R, A, so 0xC00000 gives the bytes 0, 0, 0xC0, alpha.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = rgb & 255;
        px[i + 1] = (rgb >> 8) & 255;
        px[i + 2] = (rgb >> 16) & 255;
        px[i + 3] = alpha;
    }
    PngPixels(name, w, h, px.data());
}

void Folder::Bmp24(const std::string& name, int32_t w, int32_t h, uint32_t rgb) const
{
    // BMP rows are padded to a multiple of 4 bytes: w 44 gives 132 bytes with no padding, and w 5
    // gives 15 bytes rounded up to 16.
    const int32_t row = (w * 3 + 3) / 4 * 4;
    std::string s = BmpHeader(w, h, 24, 0, static_cast<size_t>(row) * h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            s += static_cast<char>(rgb & 255);
            s += static_cast<char>((rgb >> 8) & 255);
            s += static_cast<char>((rgb >> 16) & 255);
        }
        s.append(static_cast<size_t>(row - w * 3), '\0');
    }
    Write(name, s);
}

void Folder::GreyPixels(const std::string& name, int32_t w, int32_t h, const uint8_t* values) const
{
    // A width of 10 gives 12-byte rows, two of them padding.
    const int32_t row = (w + 3) / 4 * 4;
    std::string s = BmpHeader(w, h, 8, 256, static_cast<size_t>(row) * h);
    // The palette maps index i to the grey i, i, i with a zero fourth byte, so each stored byte
    // reads back as its own grey level.
    for (int32_t i = 0; i < 256; ++i) {
        s += static_cast<char>(i), s += static_cast<char>(i), s += static_cast<char>(i), s += '\0';
    }
    for (int32_t y = h - 1; y >= 0; --y) {  // bottom-up
        // values are stored top row first, so row y of the picture comes from offset y x w.
        s.append(reinterpret_cast<const char*>(values) + static_cast<size_t>(y) * w, static_cast<size_t>(w));
        s.append(static_cast<size_t>(row - w), '\0');
    }
    Write(name, s);
}

uint32_t Rgb(LuBaseImage& image, int32_t x, int32_t y)
{
    // Only the first three bytes of the 4-byte pixel are read; the fourth is ignored.
    const uint8_t* p = image.Row(y) + x * 4;
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

}  // namespace stage_test
