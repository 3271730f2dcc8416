// Song folders, game pictures and sounds made on the fly for the music game's tests.
#pragma once

#include "engine/image/LuPngWrite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace musictest {

// A fresh folder for the running test.
inline std::filesystem::path TestFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    const auto dir = std::filesystem::path(::testing::TempDir()) / "lucent-music" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A plain PCM WAVE file whose format chunk says what it is given, with dataBytes of silence.
inline std::string WaveFileWith(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign,
                                uint32_t dataBytes)
{
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * blockAlign);
    u16(blockAlign);
    u16(bits);
    out += "data";
    u32(dataBytes);
    out.append(dataBytes, '\0');
    return out;
}

// A 16-bit PCM WAVE file of silence.
inline std::string WaveFile(uint32_t frames, uint32_t rate = 44100, uint16_t channels = 2)
{
    return WaveFileWith(channels, rate, 16, static_cast<uint16_t>(channels * 2), frames * channels * 2);
}

// The start of a PNG file: its signature and a header claiming the size, and nothing to decode.
inline std::string PngHeaderOnly(uint32_t width, uint32_t height)
{
    std::string out("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    be32(13);
    out += "IHDR";
    be32(width);
    be32(height);
    out += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey
    be32(0);                                             // the checksum is never reached
    return out;
}

// A PNG of one colour (BGRA bytes).
inline std::vector<uint8_t> PngFile(int32_t width, int32_t height, uint32_t bgra = 0xFF808080)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int b = 0; b < 4; ++b)
            pixels[i + static_cast<size_t>(b)] = static_cast<uint8_t>(bgra >> (8 * b));
    std::vector<uint8_t> out;
    LuEncodePngBgra(pixels.data(), width, height, width * 4, out);
    return out;
}

// A 24-bit BMP of one grey.
inline std::string BmpFile(int32_t width, int32_t height)
{
    const int32_t stride = (width * 3 + 3) & ~3;
    const uint32_t size = 54 + static_cast<uint32_t>(stride * height);
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "BM";
    u32(size);
    u32(0);
    u32(54);
    u32(40);
    u32(static_cast<uint32_t>(width));
    u32(static_cast<uint32_t>(height));
    u16(1);
    u16(24);
    u32(0);
    u32(static_cast<uint32_t>(stride * height));
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    out.append(static_cast<size_t>(stride * height), '\x40');
    return out;
}

// The pictures the music unit loads from the game's files, small.
inline void WriteGamePictures(const std::filesystem::path& dir)
{
    const char* const names[] = {"SongCurtain.png", "SongSheet.png", "SongScoreFrame.png", "SongPopLarge.png",
                                 "SongPopSmall.png", "SongScore.png", "SongFrameLeft.png", "SongFrameRight.png",
                                 "SongFrameTop.png", "SongFrameBottom.png", "SongHitLamp.png", "SongNote.png",
                                 "SongAlphabet.png", "SongGclef.png", "SongCapAuto.png", "SongCount.png",
                                 "SongCountYN.png"};
    for (const char* name : names)
        WriteBytes(dir / name, PngFile(8, 24));
    WriteFile(dir / "SongHitLamp.bmp", BmpFile(8, 8));
}

// A song folder: chart lines, direction file, key sounds and a backing track of `ms`.
struct SongFolder {
    std::filesystem::path dir;
    std::vector<std::string> chart;
    std::string direction = "[Load]\n[Init]\n[Before]\n[Perform]\n[After]\n";
    std::vector<std::string> keySounds = {"A.WAV", "B.WAV"};
    uint32_t trackMs = 10000;
    std::string id = "VER3.00\nQL01 test\nFREEPLAY=ON\n-\n-\n-\n-\n-\n";

    void Write() const
    {
        WriteFile(dir / "song" / "SONG.ID", id);
        std::string text;
        for (const std::string& line : chart)
            text += line + "\n";
        WriteFile(dir / "song" / "Song.txt", text);
        WriteFile(dir / "song" / "Anime_cn.txt", direction);
        for (const std::string& key : keySounds)
            WriteFile(dir / "key" / key, WaveFile(441));
        WriteFile(dir / "song.wav", WaveFile(trackMs * 441 / 10));
    }
};

} // namespace musictest
