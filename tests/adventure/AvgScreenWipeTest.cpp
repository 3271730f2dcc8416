// The swirl between the story and the save or configuration screen: the screen comes in and goes
// out through the mask over sixteen frames, input and the screen's own steps wait for it, a load
// ends at once, and without the mask the change is immediate.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "adventure/TAvgScreenWipe.h"
#include "engine/base/LuFileSystem.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuPixelFormat.h"
#include "tests/adventure/AvgRig.h"

using avgtest::AvgRig;
using avgtest::Press;

namespace {

const char* const kStory = R"(
scene s1:
    "line one"
    "line two"
)";

constexpr uint32_t kScreenRgb = 0x2080E0;
// Sixteen frames: the wipe's level climbs 16 a frame (rate 200, eight levels a step) to 256.
constexpr int kWipeFrames = 16;

void PutLe(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// An 8-bit grey BMP whose value climbs from 0 at the left edge to 255 at the right.
std::vector<uint8_t> RampMask(int32_t width, int32_t height)
{
    const size_t dataAt = 14 + 40 + 1024;
    std::vector<uint8_t> bmp(dataAt + static_cast<size_t>(width) * height);
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLe(bmp, 2, static_cast<uint32_t>(bmp.size()), 4);
    PutLe(bmp, 10, static_cast<uint32_t>(dataAt), 4);
    PutLe(bmp, 14, 40, 4);
    PutLe(bmp, 18, static_cast<uint32_t>(width), 4);
    PutLe(bmp, 22, static_cast<uint32_t>(height), 4);
    PutLe(bmp, 26, 1, 2);
    PutLe(bmp, 28, 8, 2);
    PutLe(bmp, 46, 256, 4);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            bmp[54 + i * 4 + c] = static_cast<uint8_t>(i);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bmp[dataAt + static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(x * 255 / (width - 1));
    return bmp;
}

// A game folder holding the wipe's mask.
class MaskFolder {
public:
    explicit MaskFolder(int32_t width = 1280, int32_t height = 720)
    {
        dir_ = std::filesystem::temp_directory_path() / ("lucent-wipe-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        const std::vector<uint8_t> mask = RampMask(width, height);
        std::ofstream(dir_ / TAvgScreenWipe::kMaskName, std::ios::binary)
            .write(reinterpret_cast<const char*>(mask.data()), static_cast<std::streamsize>(mask.size()));
        files.MountFolder(LuStrW::FromUtf8(dir_.string()));
    }
    ~MaskFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    LuFileSystem files;

private:
    std::filesystem::path dir_;
};

// A screen of one colour that puts itself on the root panel while it is open.
class ColourScreen : public TOverlayScreen {
public:
    explicit ColourScreen(LuStdPanel& root) : root_(root)
    {
        picture_.SetFormat(kLuFormatX888);
        picture_.SetSize(1280, 720);
        picture_.Create();
        picture_.FillRect(0, 0, 1279, 719, LuColourToPixel(kScreenRgb, kLuFormatX888));
        panel_.SetAutoSize(false);
        panel_.SetSize(1280, 720);
        panel_.SetImage(&picture_);
    }
    LuDisplayPanel* ScreenPanel() override { return &panel_; }
    void Open(int32_t m) override
    {
        mode = m;
        ++opens;
        root_.AddChildPanel(&panel_);
        panel_.Activate();
        panel_.Show();
    }
    void Close() override
    {
        ++closes;
        panel_.Hide();
        root_.RemoveChildPanel(&panel_);
    }
    void Frame(int32_t pulses) override { frames += pulses; }
    void SetResultCallback(ResultCallback cb) override { callback = std::move(cb); }

    ResultCallback callback;
    int32_t mode = -1;
    int opens = 0, closes = 0, frames = 0;

private:
    LuStdPanel& root_;
    LuImage picture_;
    LuStdPanel panel_;
};

uint32_t ShownRgb(AvgRig& rig, int32_t x, int32_t y)
{
    LuImage screen;
    screen.SetFormat(kLuFormatX888);
    rig.host.CapturePicture(screen);
    return LuPixelToArgb(screen.GetPixel(x, y), screen.Format()) & 0xFFFFFF;
}

// Steps until the state leaves `during`, at most a second; answers the frames it took.
int StepsWhile(AvgRig& rig, int32_t during, bool save)
{
    int steps = 0;
    while ((save ? rig.unit->SaveState() : rig.unit->ConfigState()) == during && steps < 30) {
        rig.Step();
        ++steps;
    }
    return steps;
}

TEST(AvgScreenWipe, TheSaveScreenSwirlsInAndOutAndALoadEndsAtOnce)
{
    MaskFolder mask;
    AvgRig rig(kStory);
    rig.host.gameFiles = &mask.files;
    ColourScreen save(rig.host.root);
    rig.host.saveScreen = &save;
    rig.host.config.rightClickType = 3;   // the right button opens the save screen
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    const size_t panels = rig.host.root.children().size();
    const uint32_t story = ShownRgb(rig, 0, 360);
    ASSERT_NE(story, kScreenRgb);

    rig.Step(Press(1));   // the wipe's first frame is stepped with the press
    ASSERT_EQ(save.opens, 1);
    EXPECT_EQ(save.mode, 0);
    EXPECT_EQ(rig.unit->SaveState(), 1);
    EXPECT_EQ(rig.host.root.children().size(), panels + 2) << "the screen and the cover over it";
    rig.Steps(7);   // level 128: the bright side of the mask shows the screen, the dark side the story
    EXPECT_EQ(ShownRgb(rig, 1279, 360), kScreenRgb);
    EXPECT_EQ(ShownRgb(rig, 0, 360), story);
    rig.Step(Press(1));   // keys wait for the wipe
    EXPECT_EQ(save.frames, 0) << "the screen does not run under the wipe";
    EXPECT_EQ(1 + 8 + StepsWhile(rig, 1, true), kWipeFrames);
    EXPECT_EQ(rig.unit->SaveState(), 2);
    EXPECT_EQ(rig.host.root.children().size(), panels + 1) << "the cover is gone";
    EXPECT_EQ(ShownRgb(rig, 0, 360), kScreenRgb);
    rig.Step();
    EXPECT_EQ(save.frames, 1);

    save.callback(6);   // closed: the story swirls back
    EXPECT_EQ(save.closes, 1);
    EXPECT_EQ(rig.unit->SaveState(), 3);
    EXPECT_EQ(ShownRgb(rig, 0, 360), kScreenRgb) << "the old screen until the wipe moves";
    EXPECT_EQ(StepsWhile(rig, 3, true), kWipeFrames);
    EXPECT_EQ(rig.unit->SaveState(), 0);
    EXPECT_EQ(rig.host.root.children().size(), panels);
    EXPECT_EQ(ShownRgb(rig, 0, 360), story);

    // The load screen: a load ends the adventure at once, without the way back.
    rig.host.config.rightClickType = 4;
    rig.Step(Press(1));
    ASSERT_EQ(save.opens, 2);
    EXPECT_EQ(save.mode, 1);
    StepsWhile(rig, 1, true);
    save.callback(5);
    EXPECT_EQ(rig.unit->SaveState(), 0);
    EXPECT_EQ(rig.host.root.children().size(), panels);
    ASSERT_FALSE(rig.host.endedWith.empty());
    EXPECT_EQ(rig.host.endedWith.back(), TAvgUnit::kLoaded);
}

TEST(AvgScreenWipe, TheConfigurationScreenSwirlsToo)
{
    MaskFolder mask;
    AvgRig rig(kStory);
    rig.host.gameFiles = &mask.files;
    ColourScreen config(rig.host.root);
    rig.host.configScreen = &config;
    rig.host.config.rightClickType = 2;
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    rig.Step(Press(1));
    EXPECT_EQ(rig.unit->ConfigState(), 1);
    EXPECT_EQ(1 + StepsWhile(rig, 1, false), kWipeFrames);
    EXPECT_EQ(rig.unit->ConfigState(), 2);
    config.callback(6);
    EXPECT_EQ(rig.unit->ConfigState(), 3);
    EXPECT_EQ(StepsWhile(rig, 3, false), kWipeFrames);
    EXPECT_EQ(rig.unit->ConfigState(), 0);
}

TEST(AvgScreenWipe, AMaskOfAnotherSizeSwitchesAtOnce)
{
    MaskFolder mask(64, 36);
    AvgRig rig(kStory);
    rig.host.gameFiles = &mask.files;
    ColourScreen save(rig.host.root);
    rig.host.saveScreen = &save;
    rig.host.config.rightClickType = 3;
    ASSERT_TRUE(rig.unit->StartScene("s1"));
    ASSERT_TRUE(rig.UntilWaiting());
    rig.Step(Press(1));
    EXPECT_EQ(rig.unit->SaveState(), 2);
    save.callback(6);
    EXPECT_EQ(rig.unit->SaveState(), 0);
}

}  // namespace
