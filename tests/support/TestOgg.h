// Shared by the tests and benchmarks: Ogg Vorbis fixtures made in memory from PCM samples.
#pragma once

#include <cstdint>
#include <vector>

// Encodes interleaved 16-bit samples as an Ogg Vorbis file at the given quality (-0.1..1.0).
// The stream serial is fixed so the same samples always give the same bytes. Empty on failure.
std::vector<uint8_t> EncodeTestOgg(const std::vector<int16_t>& interleaved, uint16_t channels, uint32_t rate,
                                   float quality = 0.4f, int serial = 1234);
