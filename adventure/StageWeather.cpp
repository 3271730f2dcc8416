// Rain, snow and scratches.
#include "adventure/StageWeather.h"

#include "engine/base/LuRandom.h"

#include <algorithm>

namespace {

// The stage is 1280 by 720; Start spreads the flakes over this area, and rain drops and scratches
// are placed in it.
constexpr int32_t kW = 1280;
constexpr int32_t kH = 720;
// Each rain streak spans this many rows, and EachStreakRow steps through every one of them.
// DrawDrops spreads the drop picture's rows over the same span, so a 90-row picture gives row 200
// of a streak its row 200 * 90 / 360 = 50.
constexpr int32_t kDropLength = 360;

// The flake groups: first flake, count, fall per step, sheet x and size, front layer.
struct FlakeGroup {
    int32_t first, count, fall, sheetX, size;
    bool front;
    // Jitter adds a random sideways step each update, on top of the wind; only the two front
    // groups use it.
    bool jitter;
};
// The first indices run 0, 84, 156, 212, each being the previous first plus its count, so together
// the groups cover all 256 slots of flakes_. The sheet cells lie side by side: 0..14, 14..26,
// 26..36 and 36..44. This needs a sheet at least 44 wide and 14 high, or DrawSnow skips the groups
// that do not fit.
constexpr FlakeGroup kGroups[4] = {
    {0, 84, 4, 36, 8, false, false},
    {84, 72, 5, 26, 10, false, false},
    {156, 56, 6, 14, 12, true, true},
    {212, 44, 7, 0, 14, true, true},
};

// Adds (or with negative `amount` subtracts) to the three colour bytes of the pixel, saturating.
void Shade(uint8_t* p, int32_t amount)
{
    // The sum is computed as int, so clamping keeps it from wrapping: 250 + 32 gives 255, and 10 -
    // 32 gives 0. The fourth byte of the pixel is left alone.
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<uint8_t>(std::clamp(p[i] + amount, 0, 255));
}

}  // namespace

void TStageWeather::Start(int32_t mode, int32_t rainLevel, LuRandom& random)
{
    // Clamping keeps DropCount at most 192 * 5 / 5 = 192, which is kDrops, so EachStreakRow never
    // reads past the drop arrays.
    mode_ = std::clamp(mode, 0, 7);
    rainLevel_ = std::clamp(rainLevel, 0, 4);
    updates_ = 0;
    wind_ = 0;
    NewDrops(random);
    for (Flake& f : flakes_) {
        // The -32 and -14 offsets let flakes start partly off the left edge and above the top; 14
        // is the largest flake size.
        f.x = random.Below(kW + 64) - 32;
        f.y = random.Below(kH + 14) - 14;
    }
    for (Point& s : scratches_) {
        s.x = random.Below(kW);
        s.y = 0;
    }
}

bool TStageWeather::BackShown() const
{
    // Modes 0, 3 and 4 draw no back layer; 3 is drawn only in front.
    return mode_ == 1 || mode_ == 2 || mode_ == 5 || mode_ == 6 || mode_ == 7;
}

bool TStageWeather::FrontShown() const
{
    return mode_ == 1 || mode_ == 2 || mode_ == 3;
}

int32_t TStageWeather::DropCount(bool front) const
{
    // In mode 1 both layers get the same count: rain level 0 gives 96 / 5 = 19 drops, and level 4
    // gives 96.
    if (mode_ == 1)
        return 96 * (rainLevel_ + 1) / 5;
    // Modes 5 to 7 put all their rain behind the characters, 38 to 192 drops depending on the
    // level, and none in front.
    if (!front && mode_ >= 5)
        return 192 * (rainLevel_ + 1) / 5;
    return 0;
}

void TStageWeather::NewDrops(LuRandom& random)
{
    for (auto* drops : {&backDrops_, &frontDrops_}) {
        for (Point& d : *drops) {
            d.x = random.Below(kW);
            // The -180 start lets a streak begin above the stage, so its lower part already shows
            // at the top.
            d.y = random.Below(kH) - 180;
        }
    }
}

bool TStageWeather::Step(LuRandom& random)
{
    ++updates_;
    // The particles move on every second update only, and the return value reports that, so the
    // caller redraws at half the update rate.
    const bool second = (updates_ & 1) == 0;
    switch (mode_) {
    case 1:
    case 5:
    case 6:
    case 7:
        if (second)
            NewDrops(random);
        return second;
    case 2:
        // The wind is picked again every 8 updates; it is added to each flake's x on each snow
        // step.
        if (updates_ % 8 == 0)
            wind_ = random.Below(5) - 2;
        if (second)
            StepSnow(random);
        return second;
    case 3:
        if (second)
            StepScratches(random);
        return second;
    default:
        return false;
    }
}

void TStageWeather::StepSnow(LuRandom& random)
{
    for (const FlakeGroup& g : kGroups) {
        for (int32_t i = g.first; i < g.first + g.count; ++i) {
            Flake& f = flakes_[static_cast<size_t>(i)];
            f.y += g.fall;
            f.x += wind_ + (g.jitter ? random.Below(3) - 1 : 0);
            // 734 is kH + 14, so a flake is recycled only once even a 14-pixel flake has fully
            // left the bottom. It is then put back just above the top at a new x.
            if (f.y > 734) {
                f.x = random.Below(kW + 64) - 32;
                f.y = -14;
            }
        }
    }
}

void TStageWeather::StepScratches(LuRandom& random)
{
    for (Point& s : scratches_) {
        // Each update, a scratch jumps to a new column now and then; otherwise it only wobbles by
        // its small offset around its fixed x.
        if (random.Below(60) == 0) {
            s.x = random.Below(kW);
            s.y = 0;
        } else {
            s.y = random.Below(5) - 2;
        }
    }
}

void TStageWeather::Draw(bool front, LuBaseImage& dest, int32_t destX, int32_t destY, int32_t x, int32_t y,
                         int32_t w, int32_t h)
{
    // Modes 0 and 4 show neither layer and return here, so the branches below only see modes 1, 2,
    // 3, 5, 6 and 7.
    if (front ? !FrontShown() : !BackShown())
        return;
    // (ox, oy) is where the stage's origin lies in dest.
    const int32_t ox = destX - x, oy = destY - y;
    if (mode_ == 2)
        DrawSnow(front, dest, ox, oy, x, y, w, h);
    else if (mode_ == 3)
        DrawScratches(dest, ox, oy, x, y, w, h);
    else
        DrawRain(front, dest, ox, oy, x, y, w, h);
}

// The streak of a drop runs from (x0, y) to (x1, y + 360); modes 6 and 7 slant it.
void TStageWeather::StreakEnds(const Point& d, int32_t& x0, int32_t& x1) const
{
    // Example for a drop at x 1280, y 0. In mode 6, x0 = 640 + 640 * 1080 / 720 = 1600 while x1
    // stays 1280, so the streak leans in toward the centre as it falls. In mode 7, x1 = 640 + 640
    // * 1440 / 1080 = 853 + 640 = 1493, so it leans outward.
    x0 = x1 = d.x;
    if (mode_ == 6)
        x0 = 640 + (d.x - 640) * (d.y + 1080) / (d.y + 720);
    else if (mode_ == 7)
        x1 = 640 + (d.x - 640) * (d.y - 1440) / (d.y - 1080);
}

template <class Fn>
void TStageWeather::EachStreakRow(bool front, int32_t top, int32_t bottom, Fn fn) const
{
    const int32_t count = DropCount(front);
    const auto& drops = Drops(front);
    for (int32_t i = 0; i < count; ++i) {
        const Point d = drops[static_cast<size_t>(i)];
        int32_t x0 = 0, x1 = 0;
        StreakEnds(d, x0, x1);
        // The streak's x is linearly interpolated along its rows: from x0 1600 to x1 1280, row 180
        // lies at 1600 - 320 * 180 / 360 = 1440.
        for (int32_t row = 0; row < kDropLength; ++row) {
            const int32_t py = d.y + row;
            if (py >= top && py < bottom)
                fn(py, x0 + (x1 - x0) * row / kDropLength, row);
        }
    }
}

void TStageWeather::DrawRain(bool front, LuBaseImage& dest, int32_t ox, int32_t oy, int32_t x, int32_t y, int32_t w,
                             int32_t h)
{
    // Only the back layer can use the drop picture; front streaks are always plain lightened
    // pixels.
    if (!front && drop_ != nullptr && drop_->IsCreated()) {
        DrawDrops(dest, ox, oy, x, y, w, h);
        return;
    }
    // The pixels are written directly, which needs the lock, and every path past this point ends
    // with Unlock.
    if (DropCount(front) <= 0 || !dest.Lock())
        return;
    // The columns are clipped both to the painted rectangle and to the destination's width, as the
    // rows are below, so Row and the pixel offset stay inside dest.
    const int32_t left = std::max(x, -ox), right = std::min(x + w, dest.Width() - ox);
    EachStreakRow(front, std::max(y, -oy), std::min(y + h, dest.Height() - oy), [&](int32_t py, int32_t px, int32_t) {
        if (px >= left && px < right)
            Shade(dest.Row(oy + py) + static_cast<intptr_t>(ox + px) * 4, 32);
    });
    dest.Unlock();
}

void TStageWeather::DrawDrops(LuBaseImage& dest, int32_t ox, int32_t oy, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const int32_t count = DropCount(false);
    const int32_t pw = drop_->Width(), ph = drop_->Height();
    if (count <= 0 || pw <= 0 || ph <= 0)
        return;
    // Only what lies inside both the painted rectangle and the picture drawn into.
    const int32_t left = std::max(x, -ox), right = std::min(x + w, dest.Width() - ox);
    EachStreakRow(false, std::max(y, -oy), std::min(y + h, dest.Height() - oy), [&](int32_t py, int32_t px, int32_t row) {
        // The picture is centred on the streak's x, and only the columns inside the clip are
        // blitted, one picture row per streak row.
        const int32_t from = px - pw / 2;
        const int32_t l = std::max(from, left), r = std::min(from + pw, right);
        if (r > l)
            dest.AddBlit(ox + l, oy + py, *drop_, l - from, row * ph / kDropLength, r - l, 1);
    });
}

void TStageWeather::DrawSnow(bool front, LuBaseImage& dest, int32_t ox, int32_t oy, int32_t x, int32_t y, int32_t w,
                             int32_t h)
{
    if (!snow_ || !snow_->IsCreated())
        return;
    for (const FlakeGroup& g : kGroups) {
        // A group whose cell would reach past the sheet's width or height is skipped instead of
        // being read outside it.
        if (g.front != front || g.sheetX + g.size > snow_->Width() || g.size > snow_->Height())
            continue;
        for (int32_t i = g.first; i < g.first + g.count; ++i) {
            const Flake& f = flakes_[static_cast<size_t>(i)];
            // The part of the flake inside the painted rectangle.
            const int32_t left = std::max(f.x, x), top = std::max(f.y, y);
            const int32_t right = std::min(f.x + g.size, x + w), bottom = std::min(f.y + g.size, y + h);
            if (right <= left || bottom <= top)
                continue;
            // The source x starts at the group's cell plus however much of the flake was cut off
            // on the left.
            dest.AddBlit(ox + left, oy + top, *snow_, g.sheetX + left - f.x, top - f.y, right - left, bottom - top);
        }
    }
}

void TStageWeather::DrawScratches(LuBaseImage& dest, int32_t ox, int32_t oy, int32_t x, int32_t y, int32_t w,
                                  int32_t h)
{
    if (!dest.Lock())
        return;
    const int32_t top = std::max(y, -oy), bottom = std::min(y + h, dest.Height() - oy);
    for (const Point& s : scratches_) {
        // Each scratch is two columns wide, at its x plus its current offset. It darkens every
        // visible row of those columns by 32.
        for (int32_t column = s.x + s.y; column <= s.x + s.y + 1; ++column) {
            if (column < x || column >= x + w || ox + column < 0 || ox + column >= dest.Width())
                continue;
            for (int32_t py = top; py < bottom; ++py)
                Shade(dest.Row(oy + py) + static_cast<intptr_t>(ox + column) * 4, -32);
        }
    }
    dest.Unlock();
}
