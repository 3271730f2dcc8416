// lucent-tool image: shows authors what the engine decodes. "convert" reads any picture, mask
// or animation the engine reads and writes what came out as an RGBA PNG.
#include "tools/Tool.h"

#include "engine/base/LuMemoryStream.h"
#include "engine/image/LuAnimeTable.h"
#include "engine/image/LuImageLoad.h"
#include "engine/image/LuPngWrite.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: lucent-tool image convert [--mask] IN OUT.png\n"
                 "  IN is a .bmp, .jpg or .png picture, an 8-bit .bmp mask (with --mask), or an\n"
                 "  .anm animation table (its cell strip, the .png of the same name, is written\n"
                 "  and the table is listed).\n");
    // Returns 2, the usage exit code shared by the tool's commands.
    return 2;
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n) {
        return false;
    }
    // Compares the last n characters case-insensitively, so "walk.ANM" matches ".anm". The
    // unsigned char cast keeps tolower defined for bytes above 0x7F.
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i]))) {
            return false;
        }
    }
    return true;
}

bool ReadFile(const std::string& path, LuMemoryStream& stream)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 0x7FFFFFFF limit exists because Write takes an int32_t count; a short write also counts
    // as failure.
    if (bytes.size() > 0x7FFFFFFF ||
        stream.Write(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size())) {
        return false;
    }
    // Rewinds so the loaders read from the first byte.
    stream.Rewind();
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Success is judged by the stream state after the write, so an open or write failure gives
    // false.
    return static_cast<bool>(out);
}

// Decodes a picture as 4-byte B, G, R, A pixels; a PNG's alpha comes through, others are opaque.
bool DecodePicture(const std::string& path, LuDecodedPicture& picture)
{
    LuMemoryStream stream;
    if (!ReadFile(path, stream)) {
        std::fprintf(stderr, "lucent-tool image: cannot read %s\n", path.c_str());
        return false;
    }
    // The loader is chosen from the file name, not from the content.
    const int32_t kind = LuImageKindFromName(path.c_str());
    bool ok = false;
    try {
        switch (kind) {
        case kLuImageBmp:
            // Every loader is asked for kLuFormatA888, the 4-byte layout that LuEncodePngBgra
            // later reads.
            ok = LoadBmp(stream, kLuFormatA888, picture);
            break;
        case kLuImageJpeg:
            ok = LoadJpeg(stream, kLuFormatA888, picture);
            break;
        case kLuImagePng:
            ok = LoadPng(stream, kLuFormatA888, picture, false);
            break;
        default:
            std::fprintf(stderr, "lucent-tool image: %s is not a .bmp, .jpg or .png file\n", path.c_str());
            return false;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lucent-tool image: %s: %s\n", path.c_str(), e.what());
        return false;
    }
    if (!ok) {
        std::fprintf(stderr, "lucent-tool image: the engine does not load %s\n", path.c_str());
    }
    return ok;
}

bool DecodeMask(const std::string& path, LuDecodedPicture& picture)
{
    LuMemoryStream stream;
    if (!ReadFile(path, stream)) {
        std::fprintf(stderr, "lucent-tool image: cannot read %s\n", path.c_str());
        return false;
    }
    // The mask is decoded separately at one byte per pixel, then widened into picture.
    LuDecodedPicture mask;
    try {
        if (!LoadAlpha(stream, mask)) {
            std::fprintf(stderr, "lucent-tool image: %s is not a BMP mask the engine loads (1 to 8 bits)\n",
                         path.c_str());
            return false;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lucent-tool image: %s: %s\n", path.c_str(), e.what());
        return false;
    }
    // Shown as an opaque grey picture.
    picture.width = mask.width;
    picture.height = mask.height;
    picture.format = kLuFormatA888;
    // Four output bytes are needed for each mask byte.
    if (!picture.pixels.Allocate(mask.pixels.size() * 4)) {
        std::fprintf(stderr, "lucent-tool image: out of memory\n");
        return false;
    }
    for (size_t i = 0; i < mask.pixels.size(); ++i) {
        const uint8_t v = mask.pixels[i];
        // The value goes into B, G and R with full alpha, so a mask byte of 128 shows as grey 128,
        // 128, 128, 255.
        picture.pixels[i * 4] = picture.pixels[i * 4 + 1] = picture.pixels[i * 4 + 2] = v;
        picture.pixels[i * 4 + 3] = 255;
    }
    return true;
}

const char* KindName(int32_t kind)
{
    static const char* const kNames[] = {"hold", "advance", "advance-random", "restart", "next-sequence"};
    // Kinds 0 to 4 index the names; any other value, including a negative one, prints "unknown".
    return kind >= 0 && kind <= 4 ? kNames[kind] : "unknown";
}

bool DescribeAnimation(const std::string& path, const LuDecodedPicture& strip)
{
    LuMemoryStream stream;
    LuAnimeTable table;
    // The table comes from the .anm itself; the strip passed in is already decoded.
    if (!ReadFile(path, stream) || !table.Load(stream)) {
        std::fprintf(stderr, "lucent-tool image: %s is not an animation table the engine loads\n", path.c_str());
        return false;
    }
    const int32_t blocks = table.BlockCount();
    std::printf("picture %dx%d, %d cells", strip.width, strip.height, blocks);
    if (blocks > 0) {
        // The cell height is the strip height divided by the block count; a 64x192 strip with 3
        // blocks gives 64x64 cells, while 200 rows give 66 plus the uneven note.
        std::printf(" of %dx%d", strip.width, strip.height / blocks);
        if (strip.height % blocks != 0) {
            std::printf(" (the height does not divide evenly)");
        }
    }
    std::printf(", %d entries\n", table.EntryCount());
    for (int32_t s = 0; s < LuAnimeTable::kSequences; ++s) {
        // Sequences with no entries are skipped.
        if (table.SequenceStart(s) == table.SequenceEnd(s)) {
            continue;
        }
        std::printf("sequence %d:\n", s);
        for (int32_t i = table.SequenceStart(s); i < table.SequenceEnd(s); ++i) {
            const LuAnimeEntry e = table.Entry(i);
            std::printf("  %3d %-14s cell %3d%s %5d ticks\n", i, KindName(e.kind), e.cell,
                        e.cell >= blocks ? " (no such cell)" : "", e.duration);
        }
    }
    return true;
}

int Convert(int argc, char** argv)
{
    bool asMask = false;
    std::vector<std::string> paths;
    // --mask may appear anywhere; every other argument counts as a path.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mask") == 0) {
            asMask = true;
        } else {
            paths.emplace_back(argv[i]);
        }
    }
    if (paths.size() != 2) {
        return Usage();
    }
    const std::string& in = paths[0];
    const std::string& out = paths[1];
    LuDecodedPicture picture;
    // For an .anm input, the same-named .png (walk.anm gives walk.png) is decoded and written, and
    // --mask is ignored.
    if (EndsWithNoCase(in, ".anm")) {
        const std::string strip = in.substr(0, in.size() - 4) + ".png";
        if (!DecodePicture(strip, picture) || !DescribeAnimation(in, picture)) {
            return 1;
        }
    } else if (asMask ? !DecodeMask(in, picture) : !DecodePicture(in, picture)) {
        return 1;
    }
    std::vector<uint8_t> png;
    // The stride is width * 4 because the decoded pixels are 4-byte B, G, R, A.
    if (!LuEncodePngBgra(picture.pixels.data(), picture.width, picture.height, picture.width * 4, png) ||
        !WriteFile(out, png)) {
        std::fprintf(stderr, "lucent-tool image: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int ToolImage(int argc, char** argv)
{
    // "convert" is the only subcommand; anything else, or no argument, prints usage and returns 2.
    if (argc >= 1 && std::strcmp(argv[0], "convert") == 0) {
        return Convert(argc - 1, argv + 1);
    }
    return Usage();
}
