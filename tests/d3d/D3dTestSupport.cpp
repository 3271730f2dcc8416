// Shared pieces of the graphics tests.
#include "D3dTestSupport.h"

#include "engine/base/LuMemoryStream.h"
#include "engine/image/LuImageLoad.h"
#include "engine/image/LuPngWrite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace d3dtest {

// Only the exact value "1" selects a real display; an unset or any other value means headless.
bool RealDisplay()
{
    const char* v = std::getenv("LUCENT_TEST_REAL_DISPLAY");
    return v && std::strcmp(v, "1") == 0;
}

namespace {

// Brings the platform up once for the whole test program.
class PlatformEnvironment : public ::testing::Environment {
public:
    // Headless drivers are requested whenever there is no real display. A failed start fails the
    // test program.
    void SetUp() override { ASSERT_TRUE(os::InitPlatform(!RealDisplay())); }
    void TearDown() override { os::ShutdownPlatform(); }
};

// googletest takes ownership of the environment and runs SetUp before the first test. Registering
// it during static initialisation needs no code in main.
const auto* const g_platform = ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);

}  // namespace

void Grab(os::GfxDevice& device, Grabbed& out)
{
    // The hook holds out by reference, so out must outlive the device's use of the hook. Each
    // frame overwrites the previous one. Rows are copied one at a time because pitch can be wider
    // than w * 4.
    device.SetCaptureHook([&out](const uint8_t* bgra, int w, int h, int pitch) {
        out.width = w;
        out.height = h;
        out.pixels.resize(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(&out.pixels[size_t(y) * w], bgra + size_t(y) * pitch, size_t(w) * 4);
        ++out.frames;
    });
}

uint32_t PatternPixel(int x, int y, uint32_t seed)
{
    // x, y and seed are mixed and then folded with shifts, so neighbouring pixels differ. Setting
    // the top byte makes every pixel opaque.
    uint32_t v = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ seed * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return 0xFF000000u | (v & 0xFFFFFFu);
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& argb, int w, int h)
{
    std::vector<uint8_t> png;
    // On a little-endian machine, 0xAARRGGBB words lie in memory as B, G, R, A bytes, so the
    // buffer is passed as BGRA with a pitch of w * 4.
    if (!LuEncodePngBgra(reinterpret_cast<const uint8_t*>(argb.data()), w, h, w * 4, png))
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

bool ReadPng(const std::string& path, std::vector<uint32_t>& argb, int& w, int& h)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this a variable rather than a function declaration. A missing
    // file reads as empty and returns false.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return false;
    LuMemoryStream stream;
    stream.Write(bytes.data(), int32_t(bytes.size()));
    stream.Seek(0, 0);
    LuDecodedPicture picture;
    if (!LoadPng(stream, kLuFormatA888, picture, false))
        return false;
    w = picture.width;
    h = picture.height;
    argb.resize(size_t(w) * h);
    // This copies w * h * 4 bytes, relying on A888 pixels being packed four bytes each.
    std::memcpy(argb.data(), picture.pixels.data(), argb.size() * 4);
    return true;
}

std::string TempDir(const std::string& name)
{
    // The process id keeps simultaneous test runs apart. remove_all clears leftovers so the folder
    // starts empty. These overloads throw on failure.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("lucent-d3d-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace d3dtest

namespace d3dtest {

bool WriteBmp(const std::string& path, const std::vector<uint32_t>& rgb, int w, int h)
{
    // Each row is padded to a multiple of 4 bytes; for example, w = 5 gives 15 bytes, rounded up
    // to 16.
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(stride) * h;
    // The 54 bytes are the 14-byte file header plus the 40-byte info header. Fields left at zero
    // mean no compression.
    std::vector<uint8_t> b(54 + dataSize, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1;
    b[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb[size_t(y) * w + x];
            // A positive height means rows are stored bottom-up, so picture row y goes to stored
            // row h - 1 - y.
            uint8_t* p = &b[54 + size_t(h - 1 - y) * stride + x * 3];
            // Bytes are stored blue, green, red, taken from the low, middle and high bytes of
            // 0xRRGGBB.
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
        }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(out);
}

}  // namespace d3dtest
