// The stage's rules: effect table, background resolution, tints and the overlay schedules.
#include "adventure/StageRules.h"

#include "engine/base/LuCsvTable.h"
#include "engine/base/LuRandom.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// type is the transition kind passed on in TStageEffectPlan; mask names the fade mask file, or is
// null.
struct EffectRow {
    int32_t type;
    const char* mask;
};

// Effects 1-28.
constexpr std::array<EffectRow, 28> kEffects = {{
    {0, nullptr},  {1, nullptr},  {0, nullptr},
    {14, "FadeMask02_OrlanR.bmp"}, {14, "FadeMask03_OrlanL.bmp"},
    {14, "FadeMask00_BlindR.bmp"}, {14, "FadeMask01_BlindL.bmp"},
    {3, nullptr},  {4, nullptr},  {5, nullptr},  {6, nullptr},  {7, nullptr},  {9, nullptr},
    {11, nullptr}, {12, nullptr},
    {14, "FadeMask04_Circle.bmp"}, {14, "FadeMask05_CircleR.bmp"}, {14, "FadeMask06_Clock.bmp"},
    {14, "FadeMask07_Swirl.bmp"}, {14, "FadeMask08_Crystal.bmp"}, {13, "FadeMask09_StripesB.bmp"},
    {14, "FadeMask10_StripesN.bmp"}, {14, "FadeMask11_Star.bmp"}, {14, "FadeMask12_Radiation.bmp"},
    {14, "FadeMask13_RadiationR.bmp"}, {14, "FadeMask14_Windmill.bmp"}, {14, "FadeMask15_Naruto.bmp"},
    {14, "FadeMask16_Noise.bmp"},
}};

// Fills pattern with one number into a 32-byte buffer; for example "bg%03d" with 7 gives "bg007".
std::string Format(const char* pattern, int32_t number)
{
    char text[32];
    std::snprintf(text, sizeof text, pattern, number);
    return text;
}

// variant 0-3 becomes the letter a-d; for example picture 120 with variant 2 gives "an120c.png".
std::string AnimName(int32_t picture, int32_t variant)
{
    char text[32];
    std::snprintf(text, sizeof text, "an%03d%c.png", picture, static_cast<char>('a' + variant));
    return text;
}

// The still picture of that number: .png, .bmp or .jpg, the first that exists.
std::string FindStill(int32_t picture, const TFileExists& exists)
{
    for (const char* ext : {".png", ".bmp", ".jpg"}) {
        const std::string name = Format("bg%03d", picture) + ext;
        if (exists(name))
            return name;
    }
    return {};
}

// An animated picture is tried first: wantAnim, then variant 0 as well when wantAnim is 1-3. An
// animation counts only if BGAnime.csv has a usable row and the file exists. Otherwise the still
// picture is used, and false means neither was found.
bool FindScenePicture(int32_t picture, int32_t wantAnim, const LuCsvTable& bgAnime, const TFileExists& exists,
                      TBackgroundChoice& out)
{
    const int32_t variants[2] = {wantAnim, 0};
    const int32_t tries = wantAnim >= 1 && wantAnim <= 3 ? 2 : 1;
    for (int32_t i = 0; i < tries; ++i) {
        TBgAnimation anim;
        if (!FindBgAnimation(bgAnime, picture, variants[i], anim))
            continue;
        const std::string name = AnimName(picture, variants[i]);
        if (!exists(name))
            continue;
        out.picture = picture;
        out.animVariant = variants[i];
        out.frames = anim.frames;
        out.interval = anim.interval;
        out.file = name;
        return true;
    }
    std::string still = FindStill(picture, exists);
    if (still.empty())
        return false;
    out.picture = picture;
    out.file = std::move(still);
    return true;
}

// Maps the variant to a tint mode, which differs by night; for example, variant 1 gives 3 by day
// and 4 at night.
int32_t TintForVariant(int32_t v, bool night)
{
    switch (v) {
    case 1:
        return night ? 4 : 3;
    case 2:
    case 6:
        return night ? 6 : 5;
    case 4:
    case 5:
    case 7:
        return night ? 2 : 1;
    default:
        return 0;
    }
}

// The picture number is rounded down to its group of ten (123 becomes 120), and the variant offset
// + weather is tried within it. For example, v 5 tries 125, 127, 124 and then 120. Candidates
// outside 0-499 are skipped. When nothing matches, the group's base number is kept with an empty
// file.
void ResolveScene(int32_t p, bool night, bool dusk, bool dark, const TStageDescription& d, const LuCsvTable& bgAnime,
                  const TFileExists& exists, TBackgroundChoice& out)
{
    const int32_t base = p / 10 * 10;
    int32_t wantAnim = 0, offset = 0;
    switch (d.weatherExtra) {
    case 1:
        offset = 4;
        break;
    case 2: {
        static constexpr int32_t kRainAnim[5] = {0, 1, 2, 3, 3};
        offset = 4;
        wantAnim = kRainAnim[std::clamp(d.rainLevel, 0, 4)];
        // Dusk gives 6; otherwise 5, or 7 when dark.
        out.weatherMode = dusk ? 6 : 5 + 2 * (dark ? 1 : 0);
        break;
    }
    case 3:
        offset = 4;
        if (!night)
            out.weatherMode = 2;
        break;
    case 4:
        out.weatherMode = 3;
        out.colourFilter = 1;
        break;
    case 5:
        out.weatherMode = 4;
        out.colourFilter = 2;
        break;
    default:
        break;
    }
    const int32_t v = offset + d.weather;
    int32_t candidates[4] = {v, -1, -1, 0};
    if (v == 5)
        candidates[1] = 7, candidates[2] = 4;
    else if (v == 6)
        candidates[1] = 4;
    else if (v == 7)
        candidates[1] = 5, candidates[2] = 4;
    for (int32_t c : candidates) {
        if (c < 0 || base + c >= 500 || base + c < 0)
            continue;
        if (FindScenePicture(base + c, wantAnim, bgAnime, exists, out)) {
            out.tintMode = TintForVariant(v, night);
            return;
        }
    }
    out.picture = base;
    out.tintMode = 0;
}

}  // namespace

// Effect n reads row n - 1; any number outside 1-28 returns the default plan, type 0 with no mask.
TStageEffectPlan StageEffectPlan(int32_t effect)
{
    TStageEffectPlan plan;
    if (effect < 1 || effect > static_cast<int32_t>(kEffects.size()))
        return plan;
    const EffectRow& row = kEffects[static_cast<size_t>(effect - 1)];
    plan.type = row.type;
    plan.mask = row.mask;
    plan.waterTables = row.type == 11;
    plan.haloPictures = row.type == 12;
    return plan;
}

// Column 0 is the picture, column 1 the variant letter a-d, column 2 the frame count and column 3
// the interval. The first usable row wins.
bool FindBgAnimation(const LuCsvTable& table, int32_t picture, int32_t variant, TBgAnimation& out)
{
    for (int32_t row = 0; row < table.RowCount(); ++row) {
        if (table.Int(0, row) != picture)
            continue;
        const std::string_view letter = table.Text(1, row);
        if (letter.empty() || letter[0] < 'a' || letter[0] > 'd' || letter[0] - 'a' != variant)
            continue;
        const int32_t frames = table.Int(2, row);
        const int32_t interval = table.Int(3, row);
        if (frames < 1 || frames > kMaxBgFrames || interval < 1)
            continue;
        out.frames = frames;
        out.interval = interval;
        return true;
    }
    return false;
}

// The thousands give the time code and the remainder the picture; for example, 1123 is picture 123
// at night. 997 becomes picture 10, dark. For 700-799 the picture is 200 lower with shiftX 1280,
// so 705 shows the right half of 505; for 800-899 it is 300 lower with shiftY 720.
TBackgroundChoice ResolveBackground(const TStageDescription& d, const LuCsvTable& bgAnime, const TFileExists& exists)
{
    TBackgroundChoice out;
    if (d.targetBG < 0)
        return out;
    const int32_t t = d.targetBG / 1000;
    int32_t p = d.targetBG % 1000;
    const bool night = t == 1 || t == 4 || t == 5;
    const bool dusk = t == 2 || t == 4;
    bool dark = t == 3 || t == 5;
    if (p == 997) {
        p = 10;
        dark = true;
    }
    if (p < 500) {
        ResolveScene(p, night, dusk, dark, d, bgAnime, exists, out);
        return out;
    }
    if (p == 998 || p == 999) {
        out.picture = p;
        return out;
    }
    int32_t picture = p;
    if (p >= 700 && p < 800) {
        picture = p - 200;
        out.shiftX = 1280;
    } else if (p >= 800 && p < 900) {
        picture = p - 300;
        out.shiftY = 720;
    }
    out.picture = picture;
    out.file = FindStill(picture, exists);
    return out;
}

uint32_t TintColour(int32_t tintMode)
{
    switch (tintMode) {
    case 1:
        return 0x6D6D6D;
    case 2:
        return 0x777777;
    case 3:
        return 0x80705C;
    case 4:
        return 0x808070;
    case 5:
        return 0x5E5E6D;
    default:
        return 0;
    }
}

// The counter counts down one per step through four phases: from 1014 plus random.Below(60) down
// to 1000, then 2090 to 2000, then 3014 plus random.Below(60) to 3000, then 90 to 0.
void TBlinkSchedule::Step(LuRandom& random)
{
    int32_t& c = counter_;
    if (c == 0)
        c = 1014 + random.Below(60);
    else if (c == 1000)
        c = 2090;
    else if (c == 2000)
        c = 3014 + random.Below(60);
    else if (c == 3000)
        c = 90;
    // Only odd counters change the frame. From 1015 down to 1001 the frames are 1, 2, 1, 0, 1, 2,
    // 1, 0, and from 3007 down to 3001 they are 1, 2, 1, 0.
    if (c >= 1001 && c <= 1015 && (c & 1) != 0) {
        // A double blink: d = (c - 1) mod 1000 from 14 down to 0.
        static constexpr int32_t kDouble[8] = {0, 1, 2, 1, 0, 1, 2, 1};  // d / 2 = 0 ... 7
        frame_ = kDouble[((c - 1) % 1000) / 2];
    } else if (c >= 3001 && c <= 3007 && (c & 1) != 0) {
        static constexpr int32_t kSingle[4] = {0, 1, 2, 1};  // (c - 3001) / 2 = 0 ... 3
        frame_ = kSingle[(c - 3001) / 2];
    }
    --c;
}

// The frame changes on even counts: 2 gives 1, 4 gives 2, 6 gives 1, 8 gives 0, and then the cycle
// repeats.
void TFeatureSchedule::Step()
{
    static constexpr int32_t kCycle[4] = {0, 1, 2, 1};
    ++counter_;
    if ((counter_ & 1) == 0)
        frame_ = kCycle[(counter_ / 2) & 3];
}

// In mode 2 the centre goes from 320 * slot to HomeX at q 8, and in mode 3 from 320 * slot + 640
// down to HomeX, 40 per step. Only slot 0 (mode 2) or slot 2 (mode 3) also fades in, alpha 16 * q.
TCharPose EnteringPose(int32_t slot, int32_t mode, int32_t q)
{
    q = std::clamp(q, 0, kMoveSteps);
    TCharPose pose{HomeX(slot), 128};
    switch (mode) {
    case 1:
        pose.alpha = 16 * q;
        break;
    case 2:
        pose.centreX = 320 * slot + 40 * q;
        if (slot == 0)
            pose.alpha = 16 * q;
        break;
    case 3:
        pose.centreX = 320 * slot + 640 - 40 * q;
        if (slot == 2)
            pose.alpha = 16 * q;
        break;
    default:
        break;
    }
    return pose;
}

// Alpha falls from 128 at q 0 to 0 at q 8. Mode 2 lowers the centre by 40 per step and mode 3
// raises it.
TCharPose LeavingPose(int32_t slot, int32_t mode, int32_t q)
{
    q = std::clamp(q, 0, kMoveSteps);
    TCharPose pose{HomeX(slot), 16 * (kMoveSteps - q)};
    if (mode == 2)
        pose.centreX = HomeX(slot) - 40 * q;
    else if (mode == 3)
        pose.centreX = HomeX(slot) + 40 * q;
    return pose;
}
