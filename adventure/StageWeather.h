// The stage's weather particles: rain streaks, snow flakes and old-film scratches, in a layer
// behind the characters and one in front of them.
#pragma once

#include "engine/image/LuImage.h"

#include <array>
#include <cstdint>

class LuRandom;

class TStageWeather {
public:
    static constexpr int32_t kDrops = 192;
    static constexpr int32_t kScratches = 4;

    // Drawing modes: 0 none, 1 rain in both layers, 2 snow, 3 scratches, 4 nothing (filter only),
    // 5 rain behind, 6 rain converging downwards, 7 rain spreading downwards.
    void Start(int32_t mode, int32_t rainLevel, LuRandom& random);
    int32_t Mode() const { return mode_; }
    int32_t RainLevel() const { return rainLevel_; }
    bool BackShown() const;
    bool FrontShown() const;
    // The number of rain drops drawn in a layer.
    int32_t DropCount(bool front) const;

    // One update; true when the particles moved (the layers need drawing).
    bool Step(LuRandom& random);
    // Draws a layer; the local rectangle (x, y, w, h) of the stage lands at (destX, destY).
    void Draw(bool front, LuBaseImage& dest, int32_t destX, int32_t destY, int32_t x, int32_t y, int32_t w,
              int32_t h);
    // The flake sheet (four flake sizes side by side); without it no flakes are drawn.
    void SetSnowSheet(LuImage* sheet) { snow_ = sheet; }
    // A picture the back layer draws along each rain streak instead of lightening it: its rows
    // are spread over the streak's 360 rows and added, centred on the streak. Null: plain streaks.
    void SetDropPicture(LuImage* picture) { drop_ = picture; }

    struct Point {
        int32_t x = 0, y = 0;
    };
    const std::array<Point, kDrops>& Drops(bool front) const { return front ? frontDrops_ : backDrops_; }

private:
    struct Flake {
        int32_t x = 0, y = 0;
    };
    void NewDrops(LuRandom& random);
    void StepSnow(LuRandom& random);
    void StepScratches(LuRandom& random);
    void DrawRain(bool front, LuBaseImage& dest, int32_t ox, int32_t oy, int32_t x, int32_t y, int32_t w, int32_t h);
    void StreakEnds(const Point& d, int32_t& x0, int32_t& x1) const;
    // Calls fn(y, x, row) for each row of each streak of a layer that lies in rows top..bottom-1,
    // x being where the slanted streak crosses that row.
    template <class Fn>
    void EachStreakRow(bool front, int32_t top, int32_t bottom, Fn fn) const;
    void DrawDrops(LuBaseImage& dest, int32_t ox, int32_t oy, int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawSnow(bool front, LuBaseImage& dest, int32_t ox, int32_t oy, int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawScratches(LuBaseImage& dest, int32_t ox, int32_t oy, int32_t x, int32_t y, int32_t w, int32_t h);

    int32_t mode_ = 0;
    int32_t rainLevel_ = 0;
    int32_t updates_ = 0;
    int32_t wind_ = 0;
    std::array<Point, kDrops> backDrops_{};
    std::array<Point, kDrops> frontDrops_{};
    std::array<Flake, 84 + 72 + 56 + 44> flakes_{};
    std::array<Point, kScratches> scratches_{};  // x and offset
    LuImage* snow_ = nullptr;
    LuImage* drop_ = nullptr;
};
