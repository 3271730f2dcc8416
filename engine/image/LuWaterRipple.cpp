// The ripple of a screen picture through the water tables: a fast path that works from a
// per-step displacement table, and the per-pixel formula it must match.
#include "engine/image/LuWater.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int32_t kLastColumn = kLuEffectWidth - 1;
constexpr int32_t kLastRow = kLuEffectHeight - 1;
constexpr int32_t kCentreColumn = kLuEffectWidth / 2;  // 640: columns 639 and 640 share table column 0
constexpr int32_t kCentreRow = kLuEffectHeight / 2;    // 360: rows 359 and 360 share table row 0
constexpr int32_t kMaxAmplitude = LuWaterTables::kAmplitudeRows - 1;

int32_t TableRow(int32_t i)
{
    return i < kCentreRow ? kCentreRow - 1 - i : i - kCentreRow;
}

int32_t TableColumn(int32_t j)
{
    return j < kCentreColumn ? kCentreColumn - 1 - j : j - kCentreColumn;
}

void CopyPixel(uint8_t* to, const uint8_t* from)
{
    std::memcpy(to, from, 4);
}

const uint8_t* SourcePixel(const uint8_t* src, int32_t srcPitch, int32_t x, int32_t y)
{
    return src + static_cast<ptrdiff_t>(y) * srcPitch + static_cast<ptrdiff_t>(x) * 4;
}

// The displacement of every phase offset q = (4 x distance) & 255 for one step: the wave phase of
// a pixel is (phase + q) & 255, so the two table look-ups collapse into one per pixel.
struct StepDisplacements {
    std::array<int32_t, 256> byOffset{};
    int32_t lowest = 0;
    int32_t highest = 0;

    StepDisplacements(const LuWaterTables& tables, int32_t phase, int32_t amplitude)
    {
        lowest = INT32_MAX;
        highest = INT32_MIN;
        for (int32_t q = 0; q < 256; ++q) {
            const int32_t d = tables.AmplitudeEntry(amplitude, tables.Wave(phase + q)) - 127;
            byOffset[static_cast<size_t>(q)] = d;
            lowest = std::min(lowest, d);
            highest = std::max(highest, d);
        }
    }
};

// The phase offsets of one screen row, mirrored out of the quarter-screen table.
void PhaseOffsetsOfRow(const LuWaterTables& tables, int32_t i, int32_t columns, uint8_t* out)
{
    const uint8_t* quarter = tables.PhaseOffsetRow(TableRow(i));
    const int32_t left = std::min(columns, kCentreColumn);
    for (int32_t j = 0; j < left; ++j) {
        out[j] = quarter[kCentreColumn - 1 - j];
    }
    if (columns > kCentreColumn) {
        std::memcpy(out + kCentreColumn, quarter, static_cast<size_t>(columns - kCentreColumn));
    }
}

// Pixels whose displaced position might leave the picture: both coordinates are clamped.
void RippleClamped(const StepDisplacements& step, const uint8_t* offsets, const uint8_t* src, int32_t srcPitch,
                   uint8_t* out, int32_t i, int32_t from, int32_t to)
{
    for (int32_t j = from; j < to; ++j) {
        const int32_t d = step.byOffset[offsets[j]];
        const int32_t x = std::clamp(j + d, 0, kLastColumn);
        const int32_t y = std::clamp(i + d, 0, kLastRow);
        CopyPixel(out + static_cast<ptrdiff_t>(j) * 4, SourcePixel(src, srcPitch, x, y));
    }
}

// Pixels whose displaced position stays inside the picture for every displacement of the step:
// one precomputed byte offset per phase offset.
void RippleInside(const std::array<ptrdiff_t, 256>& moves, const uint8_t* offsets, const uint8_t* sourceRow,
                  uint8_t* out, int32_t from, int32_t to)
{
    for (int32_t j = from; j < to; ++j) {
        CopyPixel(out + static_cast<ptrdiff_t>(j) * 4, sourceRow + static_cast<ptrdiff_t>(j) * 4 + moves[offsets[j]]);
    }
}

bool ValidRows(int32_t top, int32_t bottom, int32_t columns)
{
    return top >= 0 && bottom <= kLuEffectHeight && top < bottom && columns > 0 && columns <= kLuEffectWidth;
}

}  // namespace

void Ripple(const LuWaterTables& tables, const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch,
            int32_t phase, int32_t amplitude)
{
    RippleRows(tables, src, srcPitch, dst, dstPitch, phase, amplitude, 0, kLuEffectHeight, kLuEffectWidth);
}

void RippleRows(const LuWaterTables& tables, const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch,
                int32_t phase, int32_t amplitude, int32_t top, int32_t bottom, int32_t columns)
{
    if (!tables.IsLoaded() || !ValidRows(top, bottom, columns)) {
        return;
    }
    const StepDisplacements step(tables, phase & 255, std::clamp(amplitude, 0, kMaxAmplitude));
    std::array<ptrdiff_t, 256> moves{};
    for (size_t q = 0; q < moves.size(); ++q) {
        moves[q] = static_cast<ptrdiff_t>(step.byOffset[q]) * (srcPitch + 4);
    }
    // Columns [insideFrom, insideTo) and rows [rowFrom, rowTo) never need clamping this step.
    const int32_t insideFrom = std::clamp(-step.lowest, 0, columns);
    const int32_t insideTo = std::clamp(kLastColumn - step.highest + 1, insideFrom, columns);
    const int32_t rowFrom = -step.lowest;
    const int32_t rowTo = kLastRow - step.highest + 1;
    std::array<uint8_t, kLuEffectWidth> offsets{};
    for (int32_t i = top; i < bottom; ++i) {
        uint8_t* out = dst + static_cast<ptrdiff_t>(i - top) * dstPitch;
        PhaseOffsetsOfRow(tables, i, columns, offsets.data());
        if (i < rowFrom || i >= rowTo) {
            RippleClamped(step, offsets.data(), src, srcPitch, out, i, 0, columns);
            continue;
        }
        RippleClamped(step, offsets.data(), src, srcPitch, out, i, 0, insideFrom);
        RippleInside(moves, offsets.data(), SourcePixel(src, srcPitch, 0, i), out, insideFrom, insideTo);
        RippleClamped(step, offsets.data(), src, srcPitch, out, i, insideTo, columns);
    }
}

void RippleRowsByFormula(const LuWaterTables& tables, const uint8_t* src, int32_t srcPitch, uint8_t* dst,
                         int32_t dstPitch, int32_t phase, int32_t amplitude, int32_t top, int32_t bottom,
                         int32_t columns)
{
    if (!tables.IsLoaded() || !ValidRows(top, bottom, columns)) {
        return;
    }
    const int32_t a = std::clamp(amplitude, 0, kMaxAmplitude);
    for (int32_t i = top; i < bottom; ++i) {
        uint8_t* out = dst + static_cast<ptrdiff_t>(i - top) * dstPitch;
        const int32_t r = TableRow(i);
        for (int32_t j = 0; j < columns; ++j) {
            const int32_t s = tables.Wave((phase & 255) + 4 * tables.Distance(r, TableColumn(j)));
            const int32_t d = tables.AmplitudeEntry(a, s) - 127;
            const int32_t x = std::clamp(j + d, 0, kLastColumn);
            const int32_t y = std::clamp(i + d, 0, kLastRow);
            CopyPixel(out + static_cast<ptrdiff_t>(j) * 4, SourcePixel(src, srcPitch, x, y));
        }
    }
}
