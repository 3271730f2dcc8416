/*
 * Builds deterministic benchmark inputs from fixed-seed std::mt19937 generators, so each call with
 * the same argument yields the same bytes for a given standard library. The distribution classes
 * used by Text and Picture are not specified bit for bit by the standard, so their output can
 * differ between library implementations. Text and Binary take words from the shared list and grow
 * a vector past the requested size, then cut it back to exactly that size. Picture writes a
 * complete BMP file, header fields and pixel array, with Put32 laying each 32-bit field down
 * little-endian.
 */
#include "bench/pack/BenchCorpus.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace benchcorpus {

namespace {

// 116 words; Text favours low indices, so the order sets how often each word appears, and Binary
// only indexes the first 40, 60 and 30 entries.
const char* const kWords[] = {
    "the", "of", "and", "to", "a", "in", "is", "it", "you", "that", "he", "was", "for", "on", "are", "with",
    "as", "I", "his", "they", "be", "at", "one", "have", "this", "from", "or", "had", "by", "word", "but",
    "what", "some", "we", "can", "out", "other", "were", "all", "there", "when", "up", "use", "your", "how",
    "said", "an", "each", "she", "which", "do", "their", "time", "if", "will", "way", "about", "many", "then",
    "them", "write", "would", "like", "so", "these", "her", "long", "make", "thing", "see", "him", "two",
    "has", "look", "more", "day", "could", "go", "come", "did", "number", "sound", "no", "most", "people",
    "my", "over", "know", "water", "than", "call", "first", "who", "may", "down", "side", "been", "now",
    "find", "rain", "song", "window", "evening", "letter", "station", "memory", "winter", "harbour",
    "lantern", "quietly", "remember", "forgotten", "melody", "performance", "tomorrow", "promise"};

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    // Least significant byte first: 0x01020304 is pushed as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

} // namespace

std::vector<uint8_t> Text(size_t size)
{
    std::mt19937 rng(1234);
    // count is the number of entries, 116, taken from the array size so the list can grow without
    // touching this code.
    const size_t count = sizeof kWords / sizeof kWords[0];
    std::vector<uint8_t> out;
    // The 64 spare bytes cover the overshoot of the last word, its punctuation and the separator
    // before the size check ends the loop.
    out.reserve(size + 64);
    size_t lineLength = 0;
    bool capital = true;
    while (out.size() < size) {
        // Squaring a uniform number favours the first words, as real prose does.
        const double u = std::uniform_real_distribution<double>(0, 1)(rng);
        // u squared stays below 1, so the index is always under count; e.g. u = 0.5 gives 0.25 ×
        // 116 = 29, so half of all draws fall on the first 29 words.
        std::string w = kWords[static_cast<size_t>(u * u * count)];
        if (capital)
            w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        capital = false;
        out.insert(out.end(), w.begin(), w.end());
        lineLength += w.size();
        // Out of 100: 0–1 end a sentence with '?', 2–7 with '.', so 8% of words close a sentence
        // and capitalise the next; 8–13 add a comma.
        const uint32_t r = rng() % 100;
        if (r < 8) {
            out.push_back(r < 2 ? '?' : '.');
            capital = true;
        } else if (r < 14) {
            out.push_back(',');
        }
        // lineLength counts the words and spaces but not the punctuation, so a line breaks after
        // the first word that takes it past 70 characters.
        if (lineLength > 70) {
            out.push_back('\n');
            lineLength = 0;
        } else {
            out.push_back(' ');
            ++lineLength;
        }
    }
    // Cuts the overshoot, so the result is exactly size bytes and may end in the middle of a word.
    out.resize(size);
    return out;
}

std::vector<uint8_t> Binary(size_t size)
{
    std::mt19937 rng(99);
    std::vector<uint8_t> out;
    // 4096 spare bytes cover one whole block, the largest being 219 records × 16 bytes = 3,504,
    // since size is only checked between blocks.
    out.reserve(size + 4096);
    // The id counter runs on across every record table, so ids never repeat within one corpus.
    uint32_t id = 1000;
    while (out.size() < size) {
        switch (rng() % 3) {
        // Each record is 16 bytes: a rising id, a float, a value 0–15 and a zero word.
        case 0: // a table of fixed-size records
            for (int i = 0, n = 20 + static_cast<int>(rng() % 200); i < n; ++i) {
                Put32(out, id++);
                const float f = static_cast<float>(i) * 0.25f + static_cast<float>(rng() % 8);
                uint32_t bits;
                // memcpy gives the float's bit pattern as an integer without breaking aliasing
                // rules.
                std::memcpy(&bits, &f, 4);
                Put32(out, bits);
                Put32(out, rng() % 16);
                Put32(out, 0);
            }
            break;
        case 1: // a string table
            for (int i = 0, n = 10 + static_cast<int>(rng() % 50); i < n; ++i) {
                // Each name is "Lu", three list words and the separators, ended by a zero byte as
                // in a C string table.
                std::string s = std::string("Lu") + kWords[rng() % 40] + "_" + kWords[rng() % 60] + "::" +
                                kWords[rng() % 30];
                out.insert(out.end(), s.begin(), s.end());
                out.push_back(0);
            }
            break;
        default: // code-like: a few opcode shapes with varying operands
            for (int i = 0, n = 50 + static_cast<int>(rng() % 400); i < n; ++i) {
                static const uint8_t kShapes[][4] = {
                    {0x48, 0x8B, 0x45, 0}, {0x48, 0x89, 0x45, 0}, {0xE8, 0, 0, 0}, {0x83, 0xC0, 0, 0x90},
                    {0x0F, 0x84, 0, 0},    {0x89, 0xC7, 0x31, 0xC0}, {0xC3, 0x90, 0x90, 0x90}, {0x41, 0x57, 0x41, 0x56}};
                const uint8_t* s = kShapes[rng() % 8];
                for (int k = 0; k < 4; ++k)
                    out.push_back(s[k] != 0 ? s[k] : static_cast<uint8_t>((rng() % 32) * 8));
            }
        }
    }
    // As in Text, the last block is cut so exactly size bytes are returned.
    out.resize(size);
    return out;
}

std::vector<uint8_t> Picture(uint32_t seed)
{
    constexpr int kWidth = 1280;
    constexpr int kHeight = 720;
    // 1280 × 3 = 3,840 bytes per row is already a multiple of 4, so the BMP rows need no padding
    // and pixelBytes is simply 3,840 × 720 = 2,764,800.
    constexpr int kRow = kWidth * 3;
    std::vector<uint8_t> bmp;
    const uint32_t pixelBytes = kRow * kHeight;
    // BITMAPFILEHEADER and BITMAPINFOHEADER.
    bmp.push_back('B');
    bmp.push_back('M');
    // The file size field: the 54 bytes of the two headers plus the pixels.
    Put32(bmp, 54 + pixelBytes);
    Put32(bmp, 0);
    Put32(bmp, 54);
    Put32(bmp, 40);
    Put32(bmp, kWidth);
    Put32(bmp, kHeight);
    // Two 16-bit fields in one word: one plane in the low half and 24 bits per pixel in the high
    // half.
    Put32(bmp, 1 | (24 << 16));
    Put32(bmp, 0);
    Put32(bmp, pixelBytes);
    // The two resolution fields, followed by zero colour-table counts; none of these affect how
    // the pixels are read.
    Put32(bmp, 2835);
    Put32(bmp, 2835);
    Put32(bmp, 0);
    Put32(bmp, 0);

    std::mt19937 rng(seed);
    struct Disc {
        int x, y, r;
        uint8_t c[3];
    };
    std::vector<Disc> discs;
    // Placement, radius 20–139 and colour of all 24 discs are drawn before any pixel, so the seed
    // alone fixes the scene.
    for (int i = 0; i < 24; ++i)
        discs.push_back({static_cast<int>(rng() % kWidth), static_cast<int>(rng() % kHeight),
                         20 + static_cast<int>(rng() % 120),
                         {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())}});
    // Grain with a standard deviation of 2 levels, added to each channel after the shapes are
    // drawn.
    std::normal_distribution<double> noise(0.0, 2.0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // A sky-like gradient with a soft wave, then flat shapes, then a little grain.
            double b = 180 + 60 * std::sin(x * 0.004 + seed) - y * 0.1;
            double g = 120 + y * 0.15 + 20 * std::sin((x + y) * 0.01);
            double r = 60 + y * 0.2;
            for (const Disc& d : discs) {
                const int dx = x - d.x;
                const int dy = y - d.y;
                // Every disc is tested and the last one covering the pixel wins, so later discs
                // paint over earlier ones.
                if (dx * dx + dy * dy < d.r * d.r) {
                    b = d.c[0];
                    g = d.c[1];
                    r = d.c[2];
                }
            }
            // Channels go out as blue, green, red, the BMP byte order, each clamped to 0–255 after
            // the noise.
            for (double v : {b, g, r})
                bmp.push_back(static_cast<uint8_t>(std::clamp(v + noise(rng), 0.0, 255.0)));
        }
    }
    return bmp;
}

} // namespace benchcorpus
