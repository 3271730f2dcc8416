// Loading and freeing the three ripple tables.
#include "engine/base/LuErrors.h"
#include "engine/base/LuFileSystem.h"
#include "engine/image/LuEffectFile.h"
#include "engine/image/LuWater.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

// The amplitude table is followed by one padding value: a wave value of 255 in the last row
// reads it, and 127 means no displacement.
constexpr uint8_t kAmplitudePadding = 127;

}  // namespace

bool LuWaterTables::Assign(std::span<const uint8_t> distances, std::span<const uint8_t> wave,
                           std::span<const uint8_t> amplitudes)
{
    // Freeing first means any early return leaves the record unloaded rather than half-filled.
    Free();
    if (distances.size() < kDistanceBytes || wave.size() < kWaveBytes || amplitudes.size() < kAmplitudeBytes) {
        return false;
    }
    try {
        const size_t cells = size_t{kDistanceRows} * kDistanceColumns;
        distances_.resize(cells);
        phaseOffsets_.resize(cells);
        for (size_t i = 0; i < cells; ++i) {
            // Two bytes per cell, with the low byte first.
            const uint16_t value = static_cast<uint16_t>(distances[2 * i] | (distances[2 * i + 1] << 8));
            distances_[i] = value;
            // This is computed once here, so a ripple step needs no multiply per pixel: distance
            // 70 gives 280 & 255 = 24.
            phaseOffsets_[i] = static_cast<uint8_t>((4 * value) & 255);
        }
        wave_.assign(wave.begin(), wave.begin() + kWaveBytes);
        amplitudes_.assign(amplitudes.begin(), amplitudes.begin() + kAmplitudeBytes);
        // The last row's entry for wave value 255 is index 31 x 255 + 255 = 8160, one past the
        // table's 8160 bytes, so it reads this padding.
        amplitudes_.push_back(kAmplitudePadding);
    } catch (const std::bad_alloc&) {
        // Partly filled vectors are released before the error leaves, and loaded_ stays false.
        Free();
        throw EGameErr();
    }
    loaded_ = true;
    return true;
}

void LuWaterTables::Free()
{
    loaded_ = false;
    distances_ = {};
    wave_ = {};
    amplitudes_ = {};
    phaseOffsets_ = {};
}

bool LoadWaterTables(LuWaterTables& tables, LuFileSystem& files)
{
    tables.Free();
    const LuEffectFile distances(files, "WaterDistTbl.bin");
    const LuEffectFile wave(files, "WaterSinTbl.bin");
    const LuEffectFile amplitudes(files, "WaterMultiTbl.bin");
    return tables.Assign(distances.Bytes(), wave.Bytes(), amplitudes.Bytes());
}

void FreeWaterTables(LuWaterTables& tables)
{
    tables.Free();
}
