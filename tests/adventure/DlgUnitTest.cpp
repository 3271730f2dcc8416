// The confirmation dialog: every layout and message answers through keys and the mouse.
#include "adventure/TDlgUnit.h"
#include "tests/support/TestUnitHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A key set with only the given button's pressed flag set: the cases use 0 as OK and 1 as cancel,
// and 8 also answers no.
TAvgKeys Press(int32_t button)
{
    TAvgKeys k;
    k.pressed[button] = true;
    return k;
}

// A key set carrying only a direction, with no button pressed.
TAvgKeys Dir(int32_t d)
{
    TAvgKeys k;
    k.direction = d;
    return k;
}

struct DlgRig {
    DlgRig()
    {
        dlg.Initialize();
        // The dialog panel is attached under the host's root and activated, so mouse events sent
        // to the root can reach it.
        host.root.AddChildPanel(dlg.UnitPanel());
        dlg.UnitPanel()->Activate();
    }
    // The destructor body runs before the members are destroyed, so the panel is detached while
    // dlg and host still exist.
    ~DlgRig() { host.root.RemoveChildPanel(dlg.UnitPanel()); }
    void Open(int32_t layout, int32_t message)
    {
        answer.reset();
        // A refused Ask fails the test, but ASSERT_TRUE only returns from Open. The callback
        // stores the answer so the test can see when it arrives and what it is.
        ASSERT_TRUE(dlg.Ask(layout, message, [this](bool yes) { answer = yes; }));
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            dlg.Frame(1);
    }
    TestUnitHost host;
    // Members are built in declaration order, so host exists before dlg receives it.
    TDlgUnit dlg{host};
    std::optional<bool> answer;
};

struct KeyCase {
    int32_t layout;
    int32_t message;
    std::vector<TAvgKeys> keys;
    bool yes;
};

TEST(DlgUnit, EveryLayoutAnswersFromTheKeys)
{
    // Traced: "no" starts highlighted, so OK alone is no; Left moves to yes; two Rights leave "no"
    // highlighted, with no wrap to yes. Cancel (1) and button 8 answer no even with yes
    // highlighted. The one-button layout answers yes after any directions.
    const KeyCase cases[] = {
        {TDlgUnit::kTwoButtons, TDlgUnit::kExit, {Press(0)}, false},           // "no" comes highlighted
        {TDlgUnit::kTwoButtons, TDlgUnit::kTitle, {Dir(TAvgKeys::kLeft), Press(0)}, true},
        {TDlgUnit::kTwoButtons, TDlgUnit::kOverwrite, {Dir(TAvgKeys::kRight), Dir(TAvgKeys::kRight), Press(0)}, false},
        {TDlgUnit::kTwoButtons, TDlgUnit::kAskJump, {Dir(TAvgKeys::kLeft), Press(1)}, false},  // cancel is no
        {TDlgUnit::kTwoButtons, TDlgUnit::kReset, {Dir(TAvgKeys::kLeft), Press(8)}, false},
        {TDlgUnit::kOneButton, TDlgUnit::kCantJump, {Dir(TAvgKeys::kLeft), Dir(TAvgKeys::kRight), Press(0)}, true},
    };
    for (const KeyCase& c : cases) {
        DlgRig rig;
        rig.Open(c.layout, c.message);
        // Each answer takes kSteps frames to open, then the keys, then kSteps frames to close
        // before the callback runs and the panel is hidden.
        EXPECT_EQ(rig.dlg.State(), TDlgUnit::kOpening);
        rig.Frames(TDlgUnit::kSteps);
        ASSERT_EQ(rig.dlg.State(), TDlgUnit::kWaiting);
        for (const TAvgKeys& k : c.keys)
            rig.dlg.KeysProc(k);
        EXPECT_EQ(rig.dlg.State(), TDlgUnit::kClosing) << "message " << c.message;
        EXPECT_FALSE(rig.answer.has_value()) << "the answer comes once the box has closed";
        rig.Frames(TDlgUnit::kSteps);
        EXPECT_EQ(rig.dlg.State(), TDlgUnit::kIdle);
        ASSERT_TRUE(rig.answer.has_value()) << "message " << c.message;
        EXPECT_EQ(*rig.answer, c.yes) << "message " << c.message;
        EXPECT_FALSE(rig.dlg.UnitPanel()->IsVisible());
    }
}

TEST(DlgUnit, OneButtonLayoutCentresYesAndIgnoresDirections)
{
    DlgRig rig;
    rig.Open(TDlgUnit::kOneButton, TDlgUnit::kCantJump);
    rig.Frames(TDlgUnit::kSteps);
    // Highlight 0 is the yes button, the only button in this layout.
    EXPECT_EQ(rig.dlg.Highlight(), 0);
    rig.dlg.KeysProc(Dir(TAvgKeys::kRight));
    EXPECT_EQ(rig.dlg.Highlight(), 0);
}

TEST(DlgUnit, InputDuringOpeningIsIgnoredAndTheScreenDarkens)
{
    DlgRig rig;
    rig.Open(TDlgUnit::kTwoButtons, TDlgUnit::kExit);
    // The screen behind starts at 128 and falls by 32 every two frames: 96 after 2 frames and 64
    // after 4, when the box is waiting.
    EXPECT_EQ(rig.dlg.Brightness(), 128);
    rig.dlg.KeysProc(Press(1));
    // MouseDown and MouseUp with button 1 are the right click that answers no once the box is
    // waiting; here it arrives too early.
    rig.host.root.MouseDown(1, 0, 10, 10);
    rig.host.root.MouseUp(1, 0, 10, 10);
    rig.Frames(2);
    // Neither the cancel key nor the click during opening closed the box.
    EXPECT_EQ(rig.dlg.State(), TDlgUnit::kOpening);
    EXPECT_EQ(rig.dlg.Brightness(), 96);
    rig.Frames(2);
    EXPECT_EQ(rig.dlg.State(), TDlgUnit::kWaiting);
    EXPECT_EQ(rig.dlg.Brightness(), 64);
}

TEST(DlgUnit, MouseAnswers)
{
    {
        DlgRig rig;  // a right click anywhere is no
        rig.Open(TDlgUnit::kTwoButtons, TDlgUnit::kTitle);
        rig.Frames(TDlgUnit::kSteps);
        // Button 1 is the right click; 10, 10 lies outside the buttons, yet the answer is no.
        rig.host.root.MouseDown(1, 0, 10, 10);
        rig.Frames(TDlgUnit::kSteps);
        ASSERT_TRUE(rig.answer.has_value());
        EXPECT_FALSE(*rig.answer);
    }
    {
        DlgRig rig;  // a click on "yes" (sized as their pictures would size them)
        rig.dlg.Panel("DlgFrame")->SetSize(528, 185);
        rig.dlg.Panel("DlgYes")->SetSize(160, 48);
        rig.dlg.Panel("DlgNo")->SetSize(160, 48);
        rig.Open(TDlgUnit::kTwoButtons, TDlgUnit::kTitle);
        rig.Frames(TDlgUnit::kSteps);
        // Each button's X is a centre minus half its 160-pixel width: 155 - 80 = 75 for yes and
        // 352 - 80 = 272 for no.
        EXPECT_EQ(rig.dlg.Panel("DlgYes")->X(), 155 - 80);
        EXPECT_EQ(rig.dlg.Panel("DlgNo")->X(), 352 - 80);
        // A point 5 pixels inside the yes panel, converted to screen coordinates so the root can
        // route it.
        int32_t x = 5, y = 5;
        rig.dlg.Panel("DlgYes")->LocalToScreen(x, y);
        rig.host.root.MouseMove(0, x, y);
        // Hovering alone moves the highlight onto yes; the press and release then answer.
        EXPECT_EQ(rig.dlg.Highlight(), 0);
        rig.host.root.MouseDown(0, 0, x, y);
        rig.host.root.MouseUp(0, 0, x, y);
        rig.Frames(TDlgUnit::kSteps);
        ASSERT_TRUE(rig.answer.has_value());
        EXPECT_TRUE(*rig.answer);
    }
}

// Every answer by OK or a click on either button sounds the OK sound, except for the overwrite
// question, which answers silently; cancel always sounds the cancel sound.
TEST(DlgUnit, AnswerSoundsAndTheSilentOverwriteQuestion)
{
    enum class How { kClickYes, kClickNo, kOk, kCancel };
    struct Case {
        int32_t message;
        How how;
        std::vector<int32_t> sounds;
    };
    // Sound 4 follows OK or a click on either button, and 8 follows cancel; the overwrite question
    // plays only the cancel sound.
    const Case cases[] = {
        {TDlgUnit::kOverwrite, How::kClickYes, {}}, {TDlgUnit::kOverwrite, How::kClickNo, {}},
        {TDlgUnit::kOverwrite, How::kOk, {}},       {TDlgUnit::kOverwrite, How::kCancel, {8}},
        {TDlgUnit::kTitle, How::kClickYes, {4}},    {TDlgUnit::kTitle, How::kClickNo, {4}},
        {TDlgUnit::kTitle, How::kOk, {4}},          {TDlgUnit::kTitle, How::kCancel, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.message << ", way " << static_cast<int>(c.how));
        DlgRig rig;
        std::vector<int32_t> sounds;
        // Records each sound index the dialog asks to play, in order.
        rig.dlg.SetSoundPlayer([&sounds](int32_t index) { sounds.push_back(index); });
        rig.dlg.Panel("DlgFrame")->SetSize(528, 185);
        rig.dlg.Panel("DlgYes")->SetSize(160, 48);
        rig.dlg.Panel("DlgNo")->SetSize(160, 48);
        rig.Open(TDlgUnit::kTwoButtons, c.message);
        rig.Frames(TDlgUnit::kSteps);
        if (c.how == How::kClickYes || c.how == How::kClickNo) {
            int32_t x = 5, y = 5;
            rig.dlg.Panel(c.how == How::kClickYes ? "DlgYes" : "DlgNo")->LocalToScreen(x, y);
            rig.host.root.MouseMove(0, x, y);
            sounds.clear();  // the highlight's move sound
            rig.host.root.MouseDown(0, 0, x, y);
            rig.host.root.MouseUp(0, 0, x, y);
        } else {
            // OK with the default highlight on "no" answers no; only a click on yes answers yes.
            rig.dlg.KeysProc(Press(c.how == How::kOk ? 0 : 1));
        }
        rig.Frames(TDlgUnit::kSteps);
        ASSERT_TRUE(rig.answer.has_value());
        EXPECT_EQ(*rig.answer, c.how == How::kClickYes);
        EXPECT_EQ(sounds, c.sounds);
    }
}

TEST(DlgUnit, AskWhileUpIsRefusedAndPrepareClosesWithoutAnswer)
{
    DlgRig rig;
    rig.Open(TDlgUnit::kTwoButtons, TDlgUnit::kExit);
    // While the first box is up, a second Ask answers false and its callback is never stored.
    EXPECT_FALSE(rig.dlg.Ask(TDlgUnit::kTwoButtons, TDlgUnit::kTitle, [](bool) {}));
    rig.dlg.Prepare(TDlgUnit::kOneButton, 99);  // a message without a picture still works
    // Prepare ends the open question at once, without the frames of closing, and the first
    // callback is never called.
    EXPECT_TRUE(rig.dlg.IsIdle());
    EXPECT_FALSE(rig.answer.has_value());
}

} // namespace
