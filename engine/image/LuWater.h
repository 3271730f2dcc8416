// The water ripple transition: its three tables, the ripple of a screen picture and the drawing
// of one step.
#pragma once

#include "engine/image/LuEffectArea.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuRect.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class LuFileSystem;

// The three tables of the ripple, loaded together and freed together:
//  - distances: 360 rows x 640 columns of the ripple distance of one quarter of the screen, row 0
//    and column 0 next to the screen's centre lines ("WaterDistTbl.bin", uint16 little-endian);
//  - wave: one value per phase 0-255, a column of the amplitude table ("WaterSinTbl.bin");
//  - amplitudes: 32 rows x 255 columns, pixel displacement + 127 ("WaterMultiTbl.bin").
class LuWaterTables {
public:
    static constexpr int32_t kDistanceRows = 360;
    static constexpr int32_t kDistanceColumns = 640;
    static constexpr size_t kDistanceBytes = size_t{kDistanceRows} * kDistanceColumns * 2;
    static constexpr size_t kWaveBytes = 256;
    static constexpr int32_t kAmplitudeRows = 32;
    static constexpr int32_t kAmplitudeColumns = 255;
    static constexpr size_t kAmplitudeBytes = size_t{kAmplitudeRows} * kAmplitudeColumns;

    bool IsLoaded() const { return loaded_; }
    // Takes the tables from file contents. Each must hold at least its table's size (longer
    // contents are cut); otherwise nothing is kept and the answer is false. Throws EGameErr
    // when memory runs out.
    bool Assign(std::span<const uint8_t> distances, std::span<const uint8_t> wave,
                std::span<const uint8_t> amplitudes);
    void Free();

    // Valid while loaded.
    uint16_t Distance(int32_t row, int32_t column) const
    {
        return distances_[static_cast<size_t>(row) * kDistanceColumns + static_cast<size_t>(column)];
    }
    uint8_t Wave(int32_t phase) const { return wave_[static_cast<size_t>(phase & 255)]; }
    // A wave value of 255 lies past its row: it reads the first value of the next row, and past
    // the last row a padding value of 127 (no displacement).
    uint8_t AmplitudeEntry(int32_t amplitude, int32_t waveValue) const
    {
        return amplitudes_[static_cast<size_t>(amplitude) * kAmplitudeColumns + static_cast<size_t>(waveValue)];
    }
    // (4 x distance) & 255 per quarter-screen cell: the part of a pixel's wave phase that does
    // not change from step to step.
    const uint8_t* PhaseOffsetRow(int32_t row) const
    {
        return phaseOffsets_.data() + static_cast<size_t>(row) * kDistanceColumns;
    }

private:
    bool loaded_ = false;
    std::vector<uint16_t> distances_;
    std::vector<uint8_t> wave_;
    std::vector<uint8_t> amplitudes_;
    std::vector<uint8_t> phaseOffsets_;
};

// Loads the three table files from the file system (a loaded record is freed first). A file that
// is missing or shorter than its table leaves the record unloaded, so the effect shows the new
// picture at once. Throws EGameErr when memory runs out. Answers whether the tables are loaded.
bool LoadWaterTables(LuWaterTables& tables, LuFileSystem& files);
void FreeWaterTables(LuWaterTables& tables);

// Ripples a whole 1280 x 720 picture of 4-byte pixels into another (pitches in bytes): pixel
// (j, i) takes the source pixel displaced by d on both axes, clamped to the picture, where
// d = amplitudes[a][wave[(phase + 4 x distance) & 255]] - 127 with a the amplitude clamped to
// 0-31. Nothing happens unless the tables are loaded.
void Ripple(const LuWaterTables& tables, const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch,
            int32_t phase, int32_t amplitude);
// The same for the screen rows [top, bottom) and columns [0, columns) only (bounds within the
// screen); dst points at the destination of screen row `top`. The source is still a whole
// screen picture.
void RippleRows(const LuWaterTables& tables, const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch,
                int32_t phase, int32_t amplitude, int32_t top, int32_t bottom, int32_t columns);
// RippleRows computed pixel by pixel straight from the formula, to check the fast path against.
void RippleRowsByFormula(const LuWaterTables& tables, const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                         int32_t dstPitch, int32_t phase, int32_t amplitude, int32_t top, int32_t bottom,
                         int32_t columns);

// Draws step k of the water transition into dest at dy and marks the area in rects (when given):
// 0 the old picture; 1-31 the old picture rippled with phase 8k and amplitude k; 32-38 the old
// picture first mixed toward the new one in place (weights 16, 18, 21, 26, 32, 43, 64), then
// rippled at amplitude 31; 39-69 the new picture rippled at amplitude 70 - k; 70 and above the new
// picture, answering true (done). Without tables the new picture at once, answering true. Without
// a new picture the old one stands in for it. Pictures that are not whole screen pictures of the
// destination's layout are not drawn.
bool WaterStep(LuBaseImage& dest, int32_t dy, LuRectSet* rects, LuBaseImage& oldPicture, LuBaseImage* newPicture,
               int32_t step, const LuWaterTables& tables);
