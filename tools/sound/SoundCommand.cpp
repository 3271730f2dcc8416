// lucent-tool sound: shows authors what the engine decodes. "convert" reads any sound the engine
// plays (WAVE PCM, MS and IMA ADPCM, A-law, mu-law, Ogg Vorbis) and writes it as 16-bit PCM WAVE
// at its own rate and channel count.
#include "tools/Tool.h"

#include "engine/base/LuMemoryStream.h"
#include "engine/sound/LuOggStream.h"
#include "engine/sound/LuWaveStream.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Returns 2, the exit code for a wrong command line.
int Usage()
{
    std::fprintf(stderr,
                 "usage: lucent-tool sound convert IN OUT.wav\n"
                 "  IN is a WAVE (PCM, MS or IMA ADPCM, A-law, mu-law) or Ogg Vorbis file; OUT is\n"
                 "  what the engine decodes from it, as 16-bit PCM at the file's own rate.\n");
    return 2;
}

// Reads the whole file into the memory stream and rewinds it; files over 0x7FFFFFFF bytes fail
// because Write takes an int32_t count, as does a short write.
bool ReadFile(const std::string& path, LuMemoryStream& stream)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > 0x7FFFFFFF ||
        stream.Write(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()))
        return false;
    stream.Rewind();
    return true;
}

// Little-endian, low byte first: 0x1234 is stored as 0x34, 0x12.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Builds the 44-byte header of 16-bit PCM WAVE and appends the samples; the RIFF size is 36 plus
// the data size. Example: 44100 Hz stereo gives a byte rate of 176400 and a block align of 4.
std::vector<uint8_t> WaveFile(uint16_t channels, uint32_t rate, const std::vector<uint8_t>& samples)
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    Put32(out, static_cast<uint32_t>(36 + samples.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * 2);
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, static_cast<uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// Everything the stream delivers, as 16-bit signed little-endian samples.
std::vector<uint8_t> DecodeAll(LuPcmStream& pcm)
{
    std::vector<uint8_t> out;
    // Reads in 64 KiB chunks until ReadPcm returns zero or less.
    std::vector<uint8_t> buffer(1 << 16);
    for (;;) {
        const int32_t got = pcm.ReadPcm(buffer.data(), static_cast<int32_t>(buffer.size()));
        if (got <= 0)
            break;
        // 8-bit samples are unsigned around 128 and become signed 16-bit by subtracting 128 and
        // scaling by 256: 200 gives 18432, 0 gives -32768; 16-bit data is copied as it is.
        if (pcm.BitsPerSample() == 8) {
            for (int32_t i = 0; i < got; ++i)
                Put16(out, static_cast<uint16_t>((buffer[static_cast<size_t>(i)] - 128) * 256));
        } else {
            out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        }
    }
    return out;
}

int Convert(int argc, char** argv)
{
    if (argc != 2)
        return Usage();
    const std::string in = argv[0];
    const std::string outPath = argv[1];
    LuMemoryStream source;
    if (!ReadFile(in, source)) {
        std::fprintf(stderr, "lucent-tool sound: cannot read %s\n", in.c_str());
        return 1;
    }
    // Bytes a short file cannot fill stay zero, so a file under four bytes goes to the WAVE
    // reader.
    char magic[4] = {};
    source.Read(magic, 4);
    source.Rewind();
    std::unique_ptr<LuPcmStream> pcm;
    // Only the "OggS" signature selects the Ogg reader; every other file is handed to the WAVE
    // reader, which decides whether it can open it.
    if (std::memcmp(magic, "OggS", 4) == 0)
        pcm = std::make_unique<LuOggStream>(&source);
    else
        pcm = std::make_unique<LuWaveStream>(&source, false);
    // Any decoder output other than 8 or 16 bits per sample is refused.
    if (!pcm->IsOpen() || (pcm->BitsPerSample() != 8 && pcm->BitsPerSample() != 16)) {
        std::fprintf(stderr, "lucent-tool sound: the engine does not play %s\n", in.c_str());
        return 1;
    }
    const std::vector<uint8_t> wave = WaveFile(pcm->Channels(), pcm->SampleRate(), DecodeAll(*pcm));
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "lucent-tool sound: cannot write %s\n", outPath.c_str());
        return 1;
    }
    // Frames are the data bytes after the 44-byte header divided by 2 bytes per channel: 176400
    // bytes of stereo give 44100 frames.
    std::printf("%s: %u Hz, %u channel(s), %zu frames\n", in.c_str(), pcm->SampleRate(), pcm->Channels(),
                (wave.size() - 44) / (2u * pcm->Channels()));
    return 0;
}

}  // namespace

int ToolSound(int argc, char** argv)
{
    if (argc >= 1 && std::strcmp(argv[0], "convert") == 0)
        return Convert(argc - 1, argv + 1);
    return Usage();
}
