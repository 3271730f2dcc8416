// The stage's rules as plain functions: which transition an effect number asks for, how a
// background number resolves to a picture file, the tints, and the eye and feature schedules.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class LuCsvTable;
class LuRandom;

// The transition a stage effect number starts: type and mask (null for none). Effect 0 is no
// transition; numbers outside 1-28 are a plain cross-fade.
struct TStageEffectPlan {
    int32_t type = 0;
    const char* mask = nullptr;
    bool waterTables = false;
    bool haloPictures = false;
};
TStageEffectPlan StageEffectPlan(int32_t effect);

// What the script asks the stage to show.
struct TStageDescription {
    int32_t targetBG = 999;             // picture = value mod 1000, time code = value / 1000
    int32_t targetChar[3] = {-1, -1, -1};
    int32_t slideFlag = 0;              // 0 none, 1 one slot left, 2 one slot right, 3 all re-enter, 4 all leave
    int32_t weather = 0;                // the time of day: added to a scene picture's variant
    int32_t weatherExtra = 0;           // 0 clear, 1 overcast, 2 rain, 3 snow, 4 old film, 5 negative
    int32_t rainLevel = 0;              // 0-4
};

// A background number resolved to a picture file and its drawing.
struct TBackgroundChoice {
    int32_t picture = 999;   // the picture number shown (998 white, 999 black)
    int32_t animVariant = -1;  // 0-3 for an animated picture ("an%03d%c.png"), -1 a still
    int32_t frames = 1;
    int32_t interval = 1;
    std::string file;        // empty: no file (white, black, or nothing found)
    int32_t shiftX = 0;      // the part of a double-width or double-height picture shown
    int32_t shiftY = 0;
    int32_t tintMode = 0;    // 0-6
    int32_t colourFilter = 0;  // 0 none, 1 sepia-like, 2 negative grey
    int32_t weatherMode = 0;   // 0-7, the weather particles drawn
};

// Answers whether the background file system holds a file of that name.
using TFileExists = std::function<bool(const std::string&)>;

// The rows of "BGAnime.csv": a usable row for (picture, variant) gives its frame count and
// interval. A frame count outside 1-64 or an interval below 1 makes the row unusable.
struct TBgAnimation {
    int32_t frames = 0;
    int32_t interval = 0;
};
bool FindBgAnimation(const LuCsvTable& table, int32_t picture, int32_t variant, TBgAnimation& out);
constexpr int32_t kMaxBgFrames = 64;

TBackgroundChoice ResolveBackground(const TStageDescription& d, const LuCsvTable& bgAnime, const TFileExists& exists);

// The tint colour (0xRRGGBB, per channel x / 128) of a tint mode; 0 for modes that leave pictures alone.
uint32_t TintColour(int32_t tintMode);

// The eye overlay's blinking: frame 0 open, 1 half closed, 2 closed. One Step per update.
class TBlinkSchedule {
public:
    void Step(LuRandom& random);
    int32_t Frame() const { return frame_; }
    int32_t Counter() const { return counter_; }

private:
    int32_t counter_ = 0;
    int32_t frame_ = 0;
};

// The feature overlay's cycle 0, 1, 2, 1, one frame every second update.
class TFeatureSchedule {
public:
    void Step();
    int32_t Frame() const { return frame_; }

private:
    int32_t counter_ = 0;
    int32_t frame_ = 0;
};

// Character moves: how a slot's character enters or leaves (1 fades at home, 2 travels
// rightwards, 3 travels leftwards; 0 stays still), and its centre x and alpha at step q of 8.
struct TCharPose {
    int32_t centreX = 0;
    int32_t alpha = 128;
};
constexpr int32_t kMoveSteps = 8;
TCharPose EnteringPose(int32_t slot, int32_t mode, int32_t q);
TCharPose LeavingPose(int32_t slot, int32_t mode, int32_t q);
inline int32_t HomeX(int32_t slot)
{
    return 320 * (slot + 1);
}
