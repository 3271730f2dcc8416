// Deterministic corpora for the codec benchmarks: text, binary tables and code, and pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace benchcorpus {

// About size bytes of English-like prose: words by a skewed frequency, sentences and lines.
std::vector<uint8_t> Text(size_t size);
// About size bytes of executable-like data: record tables, string tables and code-like runs.
std::vector<uint8_t> Binary(size_t size);
// A 1280 x 720 24-bit BMP file of a drawn scene: gradients, shapes, soft noise.
std::vector<uint8_t> Picture(uint32_t seed);

} // namespace benchcorpus
