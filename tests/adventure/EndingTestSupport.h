// Fixtures for the ending tests: a folder of made-up ending pictures, the keyboard as the tests
// press it, and the game flow's phase loop.
#pragma once

#include "adventure/TEndingUnit.h"
#include "engine/base/LuFileSystem.h"
#include "engine/image/LuImage.h"
#include "platform/TDInputUnit.h"
#include "platform/TInputBackend.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace endingtest {

// A folder of its own for one test, removed afterwards.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

using PixelFn = std::function<uint32_t(int32_t x, int32_t y)>;  // 0xAARRGGBB
using ValueFn = std::function<uint8_t(int32_t x, int32_t y)>;

bool WritePng(const std::string& path, int32_t w, int32_t h, const PixelFn& pixel);
bool WriteMaskBmp(const std::string& path, int32_t w, int32_t h, const ValueFn& value);

// Colours of the made-up pictures, chosen so each is recognisable in the composed picture.
constexpr uint32_t kNightColour = 0xFF102040;   // every night frame: this, plus the frame index in red
constexpr uint32_t kSheetColour = 0xFF00FF00;   // the character
constexpr uint32_t kShotColour = 0xFFFF00FF;
constexpr uint32_t kLogoColour = 0xFFC08020;
constexpr int32_t kSheetW = 3 * 64, kSheetH = 4 * 48;  // cells of 64 x 48
constexpr int32_t kShotW = 32, kShotH = 16;

// Puts the pictures the ending needs into the folder (made once, then copied): credit pages
// 1..18 each show a bar whose rows 100 + 20 k .. 119 + 20 k are 255 (k = page - 1), 0 elsewhere.
void WriteEndingPictures(const TempFolder& folder);

// The system key state a test holds down, read by the input unit on every poll.
class FakeKeys : public TInputBackend {
public:
    bool AppActive() override { return true; }
    bool SystemKeyState(uint8_t keys[256]) override;
    bool CreateKeyboard() override { return false; }
    bool AcquireKeyboard() override { return false; }
    void ReleaseKeyboard() override {}
    TDeviceResult PollKeyboard() override { return TDeviceResult::kNotAcquired; }
    bool KeyboardState(uint8_t* /*keys*/) override { return false; }
    int32_t KeyboardEvents(TKeyEvent* /*out*/, int32_t /*max*/) override { return -1; }
    bool OpenJoypad() override { return false; }
    void CloseJoypad() override {}
    TDeviceResult PollJoypad(TJoypadState& /*state*/) override { return TDeviceResult::kFailed; }

    uint8_t held[256] = {};
    void Hold(int32_t virtualKey, bool down) { held[virtualKey & 0xFF] = down ? 0x80 : 0; }
};

// One frame step as the game thread runs it: poll, key callback, frame callback.
struct Stepper {
    TEndingUnit& unit;
    TDInputUnit* input = nullptr;
    void Step(int32_t pulses = 1)
    {
        if (input != nullptr)
            input->Poll(pulses);
        unit.Keys(pulses, input);
        unit.Frame(pulses);
    }
};

// The game flow's phase loop: frame steps while the phase runs, then the next phase. Answers the
// frames stepped; stops after maxFrames.
int64_t RunEnding(TEndingUnit& unit, Stepper& stepper, int64_t maxFrames);

// One phase of that loop: frame steps until the phase is done (or the end is asked for), then
// the next phase. Answers the frames stepped.
int64_t RunPhase(TEndingUnit& unit, Stepper& stepper);

// One phase of that loop: frame steps until the phase is done (or the end is asked for), then
// the next phase. Answers the frames stepped.
int64_t RunPhase(TEndingUnit& unit, Stepper& stepper);

// Writes the picture as a PNG under /tmp for looking at.
void SavePicture(LuImage& image, const std::string& name);

}  // namespace endingtest
