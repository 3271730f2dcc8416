/*
 * Builds a complete WAVE file in memory. The arguments are clamped first. A silent 16-bit buffer
 * that reaches one interval past the last tick is filled by PutTick at each tick's sample. A
 * 44-byte RIFF header written by PutLe then precedes the samples, all in little-endian order.
 */
#include "music/ClickTrack.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// At 44100 Hz a tick lasts 1323 samples.
constexpr double kTickSeconds = 0.03;
// Peak level is 60% of 16-bit full scale, about 19660.
constexpr double kAmplitude = 0.6 * 32767;

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

// A sine that dies away within the tick, written over the samples from `start`.
void PutTick(std::vector<int16_t>& samples, size_t start, double hertz, uint32_t rate)
{
    const size_t length = static_cast<size_t>(kTickSeconds * rate);
    // A tick near the end is cut off at the buffer's end. When ticks are less than 30 ms apart,
    // each later tick overwrites the earlier one's tail from its own start.
    for (size_t i = 0; i < length && start + i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The time constant is kTickSeconds / 5 = 6 ms, so the level falls to e^-5, under 1%, by
        // the tick's end.
        const double envelope = std::exp(-t / (kTickSeconds / 5));
        // The added quarter turn makes each tick start at its peak rather than at zero.
        const double value = kAmplitude * envelope * std::sin(2 * std::numbers::pi * hertz * t + std::numbers::pi / 2);
        samples[start + i] = static_cast<int16_t>(std::lround(value));
    }
}

}  // namespace

std::vector<uint8_t> ClickTrackWave(int32_t firstMs, int32_t intervalMs, int32_t count, uint32_t rate)
{
    firstMs = std::max(firstMs, 0);
    intervalMs = std::max(intervalMs, 1);
    count = std::clamp(count, 0, 1000);
    rate = std::clamp<uint32_t>(rate, 8000, 192000);
    const uint64_t endMs = uint64_t(firstMs) + uint64_t(intervalMs) * uint64_t(count);
    // Example: first 500 ms, interval 500 ms, 4 ticks at 44100 Hz give 2500 ms and 110250 samples.
    // The ticks start at samples 22050, 44100, 66150 and 88200; the first is at 1760 Hz and the
    // rest at 1320 Hz.
    std::vector<int16_t> samples(static_cast<size_t>(endMs * rate / 1000), 0);
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t at = (uint64_t(firstMs) + uint64_t(intervalMs) * uint64_t(i)) * rate / 1000;
        PutTick(samples, static_cast<size_t>(at), i % 4 == 0 ? 1760.0 : 1320.0, rate);
    }
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    const uint8_t riff[] = {'R', 'I', 'F', 'F'};
    out.insert(out.end(), riff, riff + 4);
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // data.
    PutLe(out, 36 + dataBytes, 4);
    const uint8_t waveFmt[] = {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    out.insert(out.end(), waveFmt, waveFmt + 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);         // PCM
    PutLe(out, 1, 2);         // mono
    PutLe(out, rate, 4);
    PutLe(out, rate * 2, 4);  // bytes a second
    PutLe(out, 2, 2);         // bytes a frame
    PutLe(out, 16, 2);
    const uint8_t data[] = {'d', 'a', 't', 'a'};
    out.insert(out.end(), data, data + 4);
    PutLe(out, dataBytes, 4);
    for (int16_t s : samples)
        PutLe(out, static_cast<uint16_t>(s), 2);
    return out;
}
