/*
 * Builds the ending tests' fixtures on disk and in code. It makes a scratch folder per tag and
 * process, and writes PNG and 8-bit grey BMP files by sampling a callback at every pixel. The
 * made-up ending pictures are generated once into a shared folder, and each call copies them into
 * a test's own folder. The fake key backend reports the held keys. The two loop drivers step
 * frames until a phase is done or the end is requested, then call AdvancePhase.
 */
#include "EndingTestSupport.h"

#include "engine/image/LuPngWrite.h"

#include <fstream>
#include <unistd.h>
#include <vector>

namespace endingtest {

TempFolder::TempFolder(const std::string& tag)
{
    // The process id keeps concurrent test processes apart; remove_all first clears anything left
    // by an earlier run with the same name, and the throwing overloads turn a failure here into an
    // exception.
    path_ = std::filesystem::temp_directory_path() / ("lucent-ending-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // A file that cannot be opened leaves the stream failed, so the write does nothing and good()
    // answers false.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

// Little-endian: 0x1234 is written as 0x34 then 0x12; Put32 writes the low half first, so
// 0x00010002 becomes 02 00 01 00.
void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

}  // namespace

bool WritePng(const std::string& path, int32_t w, int32_t h, const PixelFn& pixel)
{
    // The callback answers 0xAARRGGBB and each pixel is stored as B, G, R, A: 0xFF102040 becomes
    // 40 20 10 FF, with rows packed at w * 4 bytes, the stride given to the encoder.
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = pixel(x, y);
            uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
            p[3] = static_cast<uint8_t>(c >> 24);
        }
    std::vector<uint8_t> png;
    // Answers true only if both the encoding and the write succeed.
    return LuEncodePngBgra(bgra.data(), w, h, w * 4, png) && WriteBytes(path, png);
}

bool WriteMaskBmp(const std::string& path, int32_t w, int32_t h, const ValueFn& value)
{
    // Each row is rounded up to a multiple of 4 bytes: a width of 10 gives 12, and 1280 stays
    // 1280.
    const uint32_t rowBytes = (static_cast<uint32_t>(w) + 3) & ~3u;
    // A 14-byte file header, a 40-byte info header and 256 palette entries of 4 bytes put the
    // pixels at byte 1078.
    const uint32_t dataOffset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> v;
    v.push_back('B');
    v.push_back('M');
    Put32(v, dataOffset + rowBytes * h);
    Put32(v, 0);
    Put32(v, dataOffset);
    Put32(v, 40);
    Put32(v, static_cast<uint32_t>(w));
    // A positive height means the rows are stored bottom-up. After it come 1 plane, 8 bits per
    // pixel, no compression, the pixel data size, equal resolutions and 256 palette entries.
    Put32(v, static_cast<uint32_t>(h));
    Put16(v, 1);
    Put16(v, 8);
    Put32(v, 0);
    Put32(v, rowBytes * h);
    Put32(v, 2835);
    Put32(v, 2835);
    Put32(v, 256);
    Put32(v, 0);
    // A grey palette: entry i has blue, green and red all equal to i, so a pixel value reads as
    // that grey, and 255 is white.
    for (uint32_t i = 0; i < 256; ++i)
        Put32(v, i | (i << 8) | (i << 16));
    // The last row is written first to match the bottom-up layout, while value() still receives
    // the top-down y; zero bytes pad each row out to rowBytes.
    for (int32_t y = h - 1; y >= 0; --y) {
        for (int32_t x = 0; x < w; ++x)
            v.push_back(value(x, y));
        for (uint32_t pad = static_cast<uint32_t>(w); pad < rowBytes; ++pad)
            v.push_back(0);
    }
    return WriteBytes(path, v);
}

namespace {

void MakeEndingPictures(const TempFolder& folder)
{
    // Eight night frames of 720 rows are stacked in one strip; frame y / 720 is added to the red
    // byte, so frame 3 is 0xFF132040.
    WritePng(folder.File("ED_Night.png"), 1280, 720 * 8,
             [](int32_t, int32_t y) { return kNightColour + (static_cast<uint32_t>(y / 720) << 16); });
    WritePng(folder.File("ED_Ilsemo.png"), kSheetW, kSheetH, [](int32_t x, int32_t y) {
        // A transparent frame of 4 pixels around each cell.
        const int32_t cx = x % (kSheetW / 3), cy = y % (kSheetH / 4);
        const bool inside = cx >= 4 && cy >= 4 && cx < kSheetW / 3 - 4 && cy < kSheetH / 4 - 4;
        return inside ? kSheetColour : 0u;
    });
    WritePng(folder.File("ED_Shot.png"), kShotW, kShotH, [](int32_t, int32_t) { return kShotColour; });
    WritePng(folder.File("ED_Logo.png"), 1280, 720, [](int32_t, int32_t) { return kLogoColour; });
    for (int32_t page = 1; page <= 18; ++page) {
            // Page p's bar starts at 100 + 20 (p - 1): page 1 covers rows 100..119 and page 18
            // covers rows 440..459; the names run ED_Credit01.bmp to ED_Credit18.bmp.
            const int32_t top = 100 + 20 * (page - 1);
            char name[32];
            std::snprintf(name, sizeof name, "ED_Credit%02d.bmp", page);
            WriteMaskBmp(folder.File(name), 1280, 720,
                         [top](int32_t, int32_t y) { return static_cast<uint8_t>(y >= top && y < top + 20 ? 255 : 0); });
        }
}

}  // namespace

void WriteEndingPictures(const TempFolder& folder)
{
    // The function-local statics make the pictures once per process; the comma expression runs
    // MakeEndingPictures and yields true, and the shared folder is removed when the program exits.
    static TempFolder made("pictures");
    static const bool once = (MakeEndingPictures(made), true);
    (void)once;
    // Every call copies every file with overwrite, so a test that removed or replaced a picture
    // gets the original back on its next call.
    for (const auto& entry : std::filesystem::directory_iterator(made.Path()))
        std::filesystem::copy_file(entry.path(), folder.Path() / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
}

bool FakeKeys::SystemKeyState(uint8_t keys[256])
{
    // Reports each held entry (0x80 for down, as set by Hold) and always succeeds.
    for (int i = 0; i < 256; ++i)
        keys[i] = held[i];
    return true;
}

int64_t RunEnding(TEndingUnit& unit, Stepper& stepper, int64_t maxFrames)
{
    int64_t frames = 0;
    // Phase() goes negative once the last phase has been advanced past, which ends the outer loop.
    while (unit.Phase() >= 0 && frames < maxFrames) {
        // Once the end is requested this loop steps no frames, so the remaining phases are only
        // advanced. For example, RunEnding after RequestEnd answers 0.
        while (!unit.EndRequested() && unit.PhaseState() != TEndingUnit::kPhaseDone && frames < maxFrames) {
            stepper.Step();
            ++frames;
        }
        // Running out of budget breaks before AdvancePhase, so the caller finds the current phase
        // still running; RunEnding(unit, stepper, scene - 1) leaves phase 0 in progress.
        if (frames >= maxFrames)
            break;
        unit.AdvancePhase();
    }
    return frames;
}

int64_t RunPhase(TEndingUnit& unit, Stepper& stepper)
{
    int64_t frames = 0;
    // The same stepping as RunEnding for one phase, capped at 100000 frames; AdvancePhase follows
    // even when the cap is hit.
    while (!unit.EndRequested() && unit.PhaseState() != TEndingUnit::kPhaseDone && frames < 100000) {
        stepper.Step();
        ++frames;
    }
    unit.AdvancePhase();
    return frames;
}

void SavePicture(LuImage& image, const std::string& name)
{
    // Only created 32-bit images are saved; anything else returns without writing.
    if (!image.IsCreated() || image.BytesPerPixel() != 4)
        return;
    std::vector<uint8_t> png;
    std::vector<uint8_t> rows(static_cast<size_t>(image.Width()) * image.Height() * 4);
    // Rows are read through Row() between Lock and Unlock and packed tightly into width * 4 bytes
    // for the encoder.
    image.Lock();
    for (int32_t y = 0; y < image.Height(); ++y) {
        const uint8_t* s = image.Row(y);
        uint8_t* d = &rows[static_cast<size_t>(y) * image.Width() * 4];
        for (int32_t x = 0; x < image.Width(); ++x) {
            d[4 * x] = s[4 * x];
            d[4 * x + 1] = s[4 * x + 1];
            d[4 * x + 2] = s[4 * x + 2];
            // Alpha is forced to 255 so the saved PNG is opaque whatever the image's fourth byte
            // holds; a failed encode or write is ignored.
            d[4 * x + 3] = 255;
        }
    }
    image.Unlock();
    if (LuEncodePngBgra(rows.data(), image.Width(), image.Height(), image.Width() * 4, png))
        WriteBytes("/tmp/" + name, png);
}

}  // namespace endingtest
