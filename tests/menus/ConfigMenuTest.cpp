/*
 * Tests the configuration page by sending mouse presses, slider drags and key presses through the
 * host's root panel. It checks both the settings the host holds and the settings written to a real
 * settings file. The fixture mounts the page's images, points the host at the rig's files,
 * initializes the menu, records every result passed to its callback and opens it, so each test
 * starts on an open page. SettingsHost writes real files so that the close tests can read them
 * back. ConfigKeysTest adds a keyboard path through the rig's input, where the focused control is
 * seen as the host pointer's position.
 */
#include <gtest/gtest.h>

#include <set>

#include "MenuTestSupport.h"
#include "game/host/Settings.h"
#include "menus/TConfigMenu.h"
#include "menus/TConfigMenuTiming.h"
#include "music/TOffsetCalibrationScreen.h"
#include "os/OsInput.h"
#include "platform/InputKeyCodes.h"

namespace {

using V = TConfigMenu::Value;

// A host whose settings go into a real settings file, with a choice of display modes.
struct SettingsHost : TestUnitHost {
    explicit SettingsHost(std::string folder, std::string ini) : TestUnitHost(std::move(folder)), ini(std::move(ini)) {}
    // Counts every write, so a test can check that the page writes exactly once when it closes.
    // Both the game config and the window settings go to the same ini path, and the result is
    // false if either write fails.
    bool WriteSettings() override
    {
        ++settingsWrites;
        const LuStrW path = LuStrW::FromUtf8(ini);
        return WriteGameConfig(path, config) && WriteWindowSettings(path, windowSettings);
    }
    // Tests narrow this set to force a fallback mode or to disable a display button.
    bool IsWindowModeAvailable(int32_t mode) override { return available.count(mode) != 0; }
    std::string ini;
    std::set<int32_t> available{0, 1, 2};
};

class ConfigMenuTest : public ::testing::Test {
protected:
    // rig is declared before host, so rig.saves already exists when the ini path under it is
    // built.
    ConfigMenuTest() : host(rig.saves.Str(), (rig.saves.Path() / "QL.ini").string())
    {
        // CfgParts.png must exist for Initialize to succeed, as StartFailsWithoutItsSpriteSheet
        // shows.
        rig.Picture("CfgParts.png", 548, 340, 1);
        rig.Picture("CfgBack.png", 64, 64);
        rig.Picture("CfgMesBox.png", 200, 36);
        rig.Mount();
        host.gameFiles = &rig.files;
        menu = std::make_unique<TConfigMenu>(host);
        EXPECT_TRUE(menu->Initialize());
        // Results are collected rather than checked at once, so a test can also assert that none
        // arrived.
        menu->SetResultCallback([this](int32_t r) { results.push_back(r); });
        menu->Open(0);
    }

    // Moves, presses and releases at the panel's centre, converted to screen coordinates, so the
    // root routes the click by position as it would a real one.
    void Click(LuDisplayPanel& panel)
    {
        int32_t x = panel.Width() / 2, y = panel.Height() / 2;
        panel.LocalToScreen(x, y);
        host.root.MouseMove(0, x, y);
        host.root.MouseDown(0, 0, x, y);
        host.root.MouseUp(0, 0, x, y);
    }
    // A press on the slider at x pixels from its left edge.
    void Slide(V value, int32_t x)
    {
        // A y of 12 lies within the slider, and the slider tests treat x 8 to 8 + 163 as its
        // track.
        int32_t sx = x, sy = 12;
        menu->Slider(value)->LocalToScreen(sx, sy);
        host.root.MouseMove(0, sx, sy);
        host.root.MouseDown(0, 0, sx, sy);
        host.root.MouseUp(0, 0, sx, sy);
    }

    MenuRig rig;
    SettingsHost host;
    std::unique_ptr<TConfigMenu> menu;
    std::vector<int32_t> results;
};

// Every arrow steps its value by one (the auto-play wait to the next multiple of 100) and the
// number beside it follows; the volume arrows re-level the sound at once.
TEST_F(ConfigMenuTest, ArrowsStepEveryValue)
{
    // Each row is one stepped value. get reads where that value is stored, and volume says whether
    // stepping it must raise volumeApplies.
    struct Case {
        V value;
        int32_t (*get)(SettingsHost&);
        int32_t start, afterRight, afterLeftTwice;
        bool volume;
    };
    // Text speed runs backwards: right lowers 50 to 49, and left twice raises it to 51. The
    // auto-play wait goes right from 2050 to 2100, the next multiple of 100, and left twice to
    // 2000 and then 1900.
    const Case cases[] = {
        {TConfigMenu::kBgm, [](SettingsHost& h) { return h.windowSettings.volumeBgm; }, 70, 71, 69, true},
        {TConfigMenu::kVoice, [](SettingsHost& h) { return h.windowSettings.volumeVoice; }, 50, 51, 49, true},
        {TConfigMenu::kSe, [](SettingsHost& h) { return h.windowSettings.volumeSe; }, 50, 51, 49, true},
        {TConfigMenu::kRear, [](SettingsHost& h) { return h.windowSettings.volumeRear; }, 90, 91, 89, true},
        {TConfigMenu::kTextSpeed, [](SettingsHost& h) { return h.config.userTextSpeed; }, 50, 49, 51, false},
        {TConfigMenu::kMesBox, [](SettingsHost& h) { return h.config.mesBoxTrans; }, 25, 26, 24, false},
        {TConfigMenu::kAutoWait, [](SettingsHost& h) { return h.config.autoPlayWait; }, 2050, 2100, 1900, false},
        {TConfigMenu::kMainPlay, [](SettingsHost& h) { return h.config.volumeMainPlay; }, 40, 41, 39, false},
        {TConfigMenu::kKeyboard, [](SettingsHost& h) { return h.config.volumeKeyboard; }, 40, 41, 39, false},
    };
    // These values are set away from the ends so that both directions can move. The rest keep the
    // host's initial values that the cases list as start.
    host.windowSettings.volumeVoice = 50;
    host.windowSettings.volumeSe = 50;
    host.config.userTextSpeed = 50;
    host.config.autoPlayWait = 2050;
    host.config.volumeMainPlay = 40;
    host.config.volumeKeyboard = 40;
    // Refresh makes the page pick up values set directly on the host.
    menu->Refresh();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.value));
        ASSERT_EQ(c.get(host), c.start);
        const int applies = host.volumeApplies;
        Click(*menu->RightArrow(c.value));
        EXPECT_EQ(c.get(host), c.afterRight);
        Click(*menu->LeftArrow(c.value));
        Click(*menu->LeftArrow(c.value));
        EXPECT_EQ(c.get(host), c.afterLeftTwice);
        EXPECT_EQ(host.volumeApplies > applies, c.volume);
        // Some values have no number beside them, so Number can return null.
        if (menu->Number(c.value)) {
            EXPECT_EQ(menu->Number(c.value)->Number(), c.afterLeftTwice);
        }
    }
}

TEST_F(ConfigMenuTest, ArrowsStopAtTheEnds)
{
    // Text speed's left end is 100 because its scale is reversed. The auto-play wait stops at 0
    // and 5000, and the volumes stop at 100.
    host.config.userTextSpeed = 100;
    host.config.autoPlayWait = 0;
    host.windowSettings.volumeBgm = 100;
    Click(*menu->LeftArrow(TConfigMenu::kTextSpeed));
    EXPECT_EQ(host.config.userTextSpeed, 100);
    Click(*menu->LeftArrow(TConfigMenu::kAutoWait));
    EXPECT_EQ(host.config.autoPlayWait, 0);
    Click(*menu->RightArrow(TConfigMenu::kBgm));
    EXPECT_EQ(host.windowSettings.volumeBgm, 100);
    host.config.userTextSpeed = 0;
    host.config.autoPlayWait = 5000;
    Click(*menu->RightArrow(TConfigMenu::kTextSpeed));
    EXPECT_EQ(host.config.userTextSpeed, 0);
    Click(*menu->RightArrow(TConfigMenu::kAutoWait));
    EXPECT_EQ(host.config.autoPlayWait, 5000);
    // A stored speed above the menu's range only goes down.
    host.config.userTextSpeed = 400;
    Click(*menu->LeftArrow(TConfigMenu::kTextSpeed));
    // The left arrow stays blocked at 400, and the right arrow steps down by one to 399.
    EXPECT_EQ(host.config.userTextSpeed, 400);
    Click(*menu->RightArrow(TConfigMenu::kTextSpeed));
    EXPECT_EQ(host.config.userTextSpeed, 399);
}

TEST_F(ConfigMenuTest, SlidersTakeTheValueFromThePointer)
{
    // The track starts 8 pixels in and is 163 long. x 0 clamps to 0, and x 171 is the right end,
    // giving 100. 8 + 81 gives 81 * 100 / 163 = 49 after integer division.
    Slide(TConfigMenu::kBgm, 0);
    EXPECT_EQ(host.windowSettings.volumeBgm, 0);
    Slide(TConfigMenu::kBgm, 171);
    EXPECT_EQ(host.windowSettings.volumeBgm, 100);
    Slide(TConfigMenu::kBgm, 8 + 81);
    EXPECT_EQ(host.windowSettings.volumeBgm, 81 * 100 / 163);
    EXPECT_EQ(menu->Number(TConfigMenu::kBgm)->Number(), 49);
    // The knob is placed from the stored value, not from the pointer: 49 * 163 / 100 = 79.
    EXPECT_EQ(menu->KnobX(TConfigMenu::kBgm), 49 * 163 / 100);
    // x 178 gives the wait's top value, 5000.
    Slide(TConfigMenu::kAutoWait, 178);
    EXPECT_EQ(host.config.autoPlayWait, 5000);
    // Text speed's slider is reversed like its arrows: the left end gives 100 and the right end 0.
    Slide(TConfigMenu::kTextSpeed, 0);
    EXPECT_EQ(host.config.userTextSpeed, 100);
    Slide(TConfigMenu::kTextSpeed, 171);
    EXPECT_EQ(host.config.userTextSpeed, 0);
    // Dragging: moves with the button held follow the pointer.
    int32_t x = 8 + 163, y = 12;
    // The press starts at the track's right end, and the held move to the left end must set 0
    // before the button is released.
    menu->Slider(TConfigMenu::kMesBox)->LocalToScreen(x, y);
    host.root.MouseMove(0, x, y);
    host.root.MouseDown(0, 0, x, y);
    host.root.MouseMove(8, x - 163, y);
    EXPECT_EQ(host.config.mesBoxTrans, 0);
    host.root.MouseUp(0, 0, x - 163, y);
}

TEST_F(ConfigMenuTest, ChoicesStoreTheirValueAndShowWhichIsOn)
{
    struct Case {
        const char* button;
        const char* other;
        int32_t (*get)(TGameConfig&);
        int32_t expected;
    };
    const Case cases[] = {
        {"EffectSimple", "EffectNormal", [](TGameConfig& c) { return int32_t{c.simpleDisplay}; }, 1},
        {"EffectNormal", "EffectSimple", [](TGameConfig& c) { return int32_t{c.simpleDisplay}; }, 0},
        {"PlaceON", "PlaceOFF", [](TGameConfig& c) { return int32_t{c.showPlaceName}; }, 1},
        {"PlaceOFF", "PlaceON", [](TGameConfig& c) { return int32_t{c.showPlaceName}; }, 0},
        {"AutoAdvON", "AutoAdvOFF", [](TGameConfig& c) { return c.avgAutoMode; }, 1},
        {"AutoFreeON", "AutoFreeOFF", [](TGameConfig& c) { return c.musicAutoMode; }, 1},
        {"RankEasy", "RankNormal", [](TGameConfig& c) { return c.musicRankMode; }, 2},
        {"RankHard", "RankEasy", [](TGameConfig& c) { return c.musicRankMode; }, 1},
        {"RankNormal", "RankHard", [](TGameConfig& c) { return c.musicRankMode; }, 0},
        {"WordHiQuality", "WordNormal", [](TGameConfig& c) { return c.musicWordMode; }, 2},
        {"WordOFF", "WordHiQuality", [](TGameConfig& c) { return c.musicWordMode; }, 0},
        {"WordNormal", "WordOFF", [](TGameConfig& c) { return c.musicWordMode; }, 1},
        {"AnimeOFF", "AnimeON", [](TGameConfig& c) { return int32_t{c.musicAnime}; }, 0},
        {"AnimeON", "AnimeOFF", [](TGameConfig& c) { return int32_t{c.musicAnime}; }, 1},
    };
    // Each click must select its own button and clear the other named button of the same row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Click(*menu->Choice(c.button));
        EXPECT_EQ(c.get(host.config), c.expected);
        EXPECT_TRUE(menu->Choice(c.button)->Selected());
        EXPECT_FALSE(menu->Choice(c.other)->Selected());
    }
}

TEST_F(ConfigMenuTest, DefaultsRestoreTheirGroupOnly)
{
    // Every group gets non-default values, so each defaults button can be seen to change only its
    // own group.
    host.windowSettings = {2, 30, 1, 2, 3, 4};
    host.config.userTextSpeed = 7;
    host.config.mesBoxTrans = 80;
    host.config.simpleDisplay = true;
    host.config.avgAutoMode = 1;
    host.config.musicAutoMode = 1;
    host.config.musicRankMode = 1;
    host.config.musicWordMode = 0;
    host.config.musicAnime = false;
    host.config.volumeKeyboard = 3;
    menu->Refresh();

    // The system defaults reset four volumes and leave the system volume and the text speed alone.
    Click(*menu->Choice("SysBtnNormalSet"));
    EXPECT_EQ(host.windowSettings.volumeBgm, 70);
    EXPECT_EQ(host.windowSettings.volumeVoice, 100);
    EXPECT_EQ(host.windowSettings.volumeSe, 100);
    EXPECT_EQ(host.windowSettings.volumeRear, 90);
    EXPECT_EQ(host.windowSettings.volumeSys, 30) << "not part of the group";
    EXPECT_EQ(host.config.userTextSpeed, 7);

    // The adventure defaults leave avgAutoMode at 1, since it is reset by the music group.
    Click(*menu->Choice("AdvBtnNormalSet"));
    EXPECT_EQ(host.config.userTextSpeed, 100);
    EXPECT_EQ(host.config.mesBoxTrans, 25);
    EXPECT_EQ(host.config.autoPlayWait, 2000);
    EXPECT_FALSE(host.config.simpleDisplay);
    EXPECT_EQ(host.config.avgAutoMode, 1);

    // The music defaults also refresh the rank choices, so Normal shows as selected.
    Click(*menu->Choice("MusicBtnNormalSet"));
    EXPECT_EQ(host.config.avgAutoMode, 0);
    EXPECT_EQ(host.config.musicAutoMode, 0);
    EXPECT_EQ(host.config.musicRankMode, 0);
    EXPECT_EQ(host.config.musicWordMode, 1);
    EXPECT_TRUE(host.config.musicAnime);
    EXPECT_EQ(host.config.volumeKeyboard, 100);
    EXPECT_TRUE(menu->Choice("RankNormal")->Selected());
}

TEST_F(ConfigMenuTest, WindowModeButtons)
{
    // From windowed mode 2, the full-screen button picks mode 1 while mode 1 is available.
    host.windowMode = 2;
    Click(*menu->Choice("DispFullBtn"));
    EXPECT_EQ(host.windowMode, 1) << "letterboxed full screen first";
    // The choices' selected states are checked only after a frame has run.
    menu->Frame(1);
    EXPECT_TRUE(menu->Choice("DispFullBtn")->Selected());
    EXPECT_FALSE(menu->Choice("DispWindowBtn")->Selected());
    Click(*menu->Choice("DispWindowBtn"));
    EXPECT_EQ(host.windowMode, 2);

    // Without mode 1 the full-screen button falls back to mode 0. With neither mode available, the
    // next frame disables the button and a click leaves mode 2.
    host.available = {0, 2};
    Click(*menu->Choice("DispFullBtn"));
    EXPECT_EQ(host.windowMode, 0);
    host.windowMode = 2;
    host.available = {2};
    menu->Frame(1);
    EXPECT_FALSE(menu->Choice("DispFullBtn")->Enabled());
    Click(*menu->Choice("DispFullBtn"));
    EXPECT_EQ(host.windowMode, 2);
}

TEST_F(ConfigMenuTest, CloseWritesTheSettingsFileAndReportsSix)
{
    // SE starts at 100, so one left step gives 99, and the slider's left end sets the wait to 0.
    Click(*menu->LeftArrow(TConfigMenu::kSe));
    Click(*menu->Choice("RankHard"));
    Click(*menu->Choice("PlaceON"));
    Slide(TConfigMenu::kAutoWait, 8);
    Click(*menu->Choice("BtnExit"));
    EXPECT_EQ(results, std::vector<int32_t>{TConfigMenu::kClosed});
    menu->Close();

    TGameConfig config;
    TWindowSettings window;
    // Presetting 5 means that reading 99 proves the value came from the file.
    window.volumeSe = 5;
    ReadGameConfig(LuStrW::FromUtf8(host.ini), config);
    ReadWindowSettings(LuStrW::FromUtf8(host.ini), window);
    EXPECT_EQ(window.volumeSe, 99);
    EXPECT_EQ(config.musicRankMode, 1);
    EXPECT_TRUE(config.showPlaceName);
    EXPECT_EQ(config.autoPlayWait, 0);
}

TEST_F(ConfigMenuTest, TimingRowsSetKeyTimestampsAndTheAudioOffset)
{
    TConfigMenuTiming& timing = menu->Timing();
    // Timestamps start off, and the on and off buttons act as a pair that stores
    // musicKeyTimestamps.
    EXPECT_TRUE(timing.StampsOff()->Selected());
    Click(*timing.StampsOn());
    EXPECT_TRUE(host.config.musicKeyTimestamps);
    EXPECT_TRUE(timing.StampsOn()->Selected());
    EXPECT_FALSE(timing.StampsOff()->Selected());
    Click(*timing.StampsOff());
    EXPECT_FALSE(host.config.musicKeyTimestamps);

    // The arrows step by 5 ms on a grid of 5 (an off-grid value from a calibration joins it) and
    // stop at -500 and 500.
    const struct {
        int32_t start;
        bool right;
        int32_t after;
    } steps[] = {
        {0, true, 5}, {0, false, -5}, {-37, true, -35}, {-37, false, -40}, {42, true, 45}, {42, false, 40},
        {495, true, 500}, {500, true, 500}, {-500, false, -500}, {-498, false, -500}, {900, false, 495},
    };
    // Each case sets the offset, refreshes and clicks once. -37 goes right to -35 and left to -40,
    // -498 clamps at -500, and 900, above the range, steps left to 495.
    for (const auto& c : steps) {
        host.config.musicAudioOffset = c.start;
        menu->Refresh();
        Click(c.right ? *timing.OffsetRight() : *timing.OffsetLeft());
        EXPECT_EQ(host.config.musicAudioOffset, c.after) << c.start << (c.right ? " right" : " left");
    }
    host.config.musicAudioOffset = 500;
    menu->Refresh();
    // At 500 only the right arrow is disabled. The offset text is compared in code page 936, with
    // a sign on positive values.
    EXPECT_FALSE(timing.OffsetRight()->Enabled());
    EXPECT_TRUE(timing.OffsetLeft()->Enabled());
    EXPECT_EQ(timing.OffsetText()->Text(), LuStrW::FromUtf8("+500毫秒").ToAnsi(936));

    // The music defaults also reset both timing settings and redraw the offset text.
    host.config.musicKeyTimestamps = true;
    Click(*menu->Choice("MusicBtnNormalSet"));
    EXPECT_FALSE(host.config.musicKeyTimestamps);
    EXPECT_EQ(host.config.musicAudioOffset, 0);
    EXPECT_EQ(timing.OffsetText()->Text(), LuStrW::FromUtf8("0毫秒").ToAnsi(936));
}

// The calibration opens from the page's button, takes taps from the keyboard on game time, and
// its OK goes into the settings file when the page closes; Escape leaves the old value.
TEST_F(ConfigMenuTest, CalibrationFromThePageStoresItsProposalInTheSettings)
{
    // The calibration reads key events from the rig's keyboard and times the taps by host.nowMs,
    // starting at 1000.
    host.input = &rig.input;
    rig.input.EnableKeyboard();
    TOffsetCalibrationScreen& calibration = menu->Timing().Calibration();
    // The calibration is first cancelled and then accepted, each time from offset 15, so the file
    // written at the end holds the accepted value.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        host.config.musicAudioOffset = 15;
        host.nowMs = 1000;
        Click(*menu->Timing().CalibrateButton());
        ASSERT_TRUE(calibration.IsOpen());
        EXPECT_TRUE(calibration.ScreenPanel()->IsShown());
        // Queues a press and a release when key is non-zero, sets game time to 1000 plus ms and
        // runs one frame.
        auto stepAt = [&](int64_t ms, int32_t key) {
            if (key != 0) {
                rig.devices.events.push_back(TKeyEvent{key, 1});
                rig.devices.events.push_back(TKeyEvent{key, 0});
            }
            host.nowMs = 1000 + static_cast<uint64_t>(ms);
            menu->Frame(1);
        };
        // There is one frame at each click's time and then a tap 40 ms later, alternating two
        // keys. The accepted proposal is -40.
        for (int32_t i = 0; i < TOffsetCalibrationScreen::kClicks; ++i) {
            stepAt(calibration.Calibration().ClickMs(i), 0);
            stepAt(calibration.Calibration().ClickMs(i) + 40, i % 2 ? kDikSpace : kDikF);
        }
        EXPECT_EQ(calibration.Calibration().TapCount(), TOffsetCalibrationScreen::kClicks);
        // The first step after the track answers the key as the end of the taps.
        stepAt(20000, ok ? kDikReturn : kDikEscape);
        EXPECT_FALSE(calibration.IsOpen());
        // Escape keeps 15 and its text "+15"; Return stores -40.
        EXPECT_EQ(host.config.musicAudioOffset, ok ? -40 : 15);
        EXPECT_EQ(menu->Timing().OffsetText()->Text(), LuStrW::FromUtf8(ok ? "-40毫秒" : "+15毫秒").ToAnsi(936));
    }
    // The exit button writes the settings file, which must hold the accepted -40.
    Click(*menu->Choice("BtnExit"));
    TGameConfig written;
    ReadGameConfig(LuStrW::FromUtf8(host.ini), written);
    EXPECT_EQ(written.musicAudioOffset, -40);
}

TEST_F(ConfigMenuTest, ClosingThePageCancelsAnOpenCalibration)
{
    host.config.musicAudioOffset = 15;
    Click(*menu->Timing().CalibrateButton());
    ASSERT_TRUE(menu->Timing().Calibration().IsOpen());
    // Closing the page cancels the calibration and leaves the offset at 15.
    menu->Close();
    EXPECT_FALSE(menu->Timing().Calibration().IsOpen());
    EXPECT_EQ(host.config.musicAudioOffset, 15);
}

TEST(ConfigMenu, StartFailsWithoutItsSpriteSheet)
{
    MenuRig rig;
    rig.Mount();
    TConfigMenu menu(rig.host);
    // Without CfgParts.png the page cannot start.
    EXPECT_FALSE(menu.Initialize());
}

// The close button stands in a row of its own: beside a row's choices it reads as one more of them.
TEST_F(ConfigMenuTest, TheCloseButtonSharesNoRowWithAnotherControl)
{
    LuStdButton* close = menu->Choice("BtnExit");
    ASSERT_NE(close, nullptr);
    // This is the close button's vertical extent, which must lie within a screen height of 720.
    const int32_t top = close->Y(), bottom = close->Y() + close->Height();
    ASSERT_GT(close->Height(), 0);
    EXPECT_LE(bottom, 720);
    const LuDisplayPanel& root = *menu->UnitPanel();
    // Any visible panel with a height whose vertical range overlaps the close button's range
    // fails, whatever its x.
    for (LuLayeredObject* child : root.children()) {
        LuDisplayPanel* other = child->AsDisplayPanel();
        if (other == nullptr || other == close || !other->IsVisible() || other->Height() <= 0)
            continue;
        const bool sharesRow = other->Y() < bottom && top < other->Y() + other->Height();
        EXPECT_FALSE(sharesRow) << "a control at (" << other->X() << ", " << other->Y() << "), "
                                << other->Width() << " x " << other->Height();
    }
}

}  // namespace

namespace {

class ConfigKeysTest : public ConfigMenuTest {
protected:
    // Key presses reach the page only through host.input.
    ConfigKeysTest() { host.input = &rig.input; }
    // One frame with the key down, then one with it up.
    void Press(int32_t virtualKey)
    {
        // Runs one frame with the virtual key held and then one with it released, so that two
        // Presses in a row are separate presses.
        rig.devices.PressSystem(virtualKey);
        rig.input.Poll(1);
        menu->Frame(1);
        rig.devices.PressSystem(virtualKey, false);
        rig.input.Poll(1);
        menu->Frame(1);
    }
    // Focus is seen as the host pointer resting on the panel's centre.
    bool PointerOn(LuDisplayPanel& panel) const
    {
        int32_t x = 0, y = 0;
        MenuRig::Centre(panel, x, y);
        return host.pointerX == x && host.pointerY == y;
    }
};

TEST_F(ConfigKeysTest, ArrowsReachASliderThatLeftAndRightStep)
{
    host.windowSettings.volumeBgm = 50;
    menu->Refresh();
    Press(os::kVkDown);   // the first direction focuses the first control: the system defaults
    EXPECT_TRUE(PointerOn(*menu->Choice("SysBtnNormalSet")));
    Press(os::kVkDown);   // the control under it in its column: the music volume's right arrow
    EXPECT_TRUE(PointerOn(*menu->RightArrow(V::kBgm)));
    Press(os::kVkLeft);
    // Left from the arrow moves onto the slider. Only once the slider has focus do Left and Right
    // step its value by 1.
    ASSERT_TRUE(PointerOn(*menu->Slider(V::kBgm)));
    Press(os::kVkLeft);
    EXPECT_EQ(menu->SliderValue(V::kBgm), 49) << "Left on a slider steps it down";
    Press(os::kVkRight);
    Press(os::kVkRight);
    EXPECT_EQ(menu->SliderValue(V::kBgm), 51);
    EXPECT_TRUE(PointerOn(*menu->Slider(V::kBgm))) << "and the focus stays on it";
    Press(os::kVkReturn);
    EXPECT_EQ(menu->SliderValue(V::kBgm), 51) << "confirm leaves a slider as it is";
    Press(os::kVkDown);
    EXPECT_TRUE(PointerOn(*menu->Slider(V::kVoice)));
    EXPECT_TRUE(results.empty());
}

TEST_F(ConfigKeysTest, ConfirmPressesAChoiceAndEscapeCloses)
{
    host.config.showPlaceName = false;
    menu->Refresh();
    // Down the left half's right-hand column to the place names' "off", then left to "on".
    for (int i = 0; i < 20 && !PointerOn(*menu->Choice("PlaceOFF")); ++i)
        Press(os::kVkDown);
    ASSERT_TRUE(PointerOn(*menu->Choice("PlaceOFF")));
    Press(os::kVkLeft);
    ASSERT_TRUE(PointerOn(*menu->Choice("PlaceON")));
    Press(os::kVkReturn);
    EXPECT_TRUE(host.config.showPlaceName) << "confirm presses the focused choice as a click does";
    EXPECT_TRUE(results.empty());

    Press(os::kVkEscape);
    EXPECT_EQ(results, std::vector<int32_t>{TConfigMenu::kClosed}) << "cancel closes as the close button does";
    // Escape closes through the same path as the close button, which writes the settings exactly
    // once.
    EXPECT_EQ(host.settingsWrites, 1);
}

TEST_F(ConfigKeysTest, EscapeDuringTheCalibrationIsTheCalibrations)
{
    Click(*menu->Timing().CalibrateButton());
    ASSERT_TRUE(menu->Timing().Calibration().IsOpen());
    rig.input.EnableKeyboard();
    // The key goes both into the calibration's event queue and into the held-key state the page
    // polls, and is then released, so both readers see one Escape.
    auto pressEscape = [&] {
        rig.devices.events.push_back(TKeyEvent{kDikEscape, 1});
        rig.devices.events.push_back(TKeyEvent{kDikEscape, 0});
        rig.devices.PressHeld(kDikEscape);
        rig.input.Poll(1);
        menu->Frame(1);
        rig.devices.PressHeld(kDikEscape, false);
        rig.input.Poll(1);
        menu->Frame(1);
    };
    // The first Escape only closes the calibration. The second, with nothing open, closes the
    // page.
    pressEscape();
    EXPECT_FALSE(menu->Timing().Calibration().IsOpen());
    EXPECT_TRUE(results.empty()) << "the page stays";
    pressEscape();
    EXPECT_EQ(results, std::vector<int32_t>{TConfigMenu::kClosed});
}

}  // namespace
