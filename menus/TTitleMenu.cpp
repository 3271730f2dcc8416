/*
 * Runs the title screen's main page and side page. The constructor creates the panels by name,
 * Initialize loads the pictures and hooks the mouse listeners, and Finish releases them. Input
 * arrives as mouse events or through Keys. Keys feeds the quit dialog while it is busy, SideKeys
 * while the side window is visible, and MainKeys otherwise. Both paths share highlight_ and
 * sideHighlight_ and end in ChooseMain, ChooseSide or a cancel, each of which plays a sound and
 * ends the run with an Action code through host_.EndUnit.
 */
#include "menus/TTitleMenu.h"

#include "engine/ui/LuPanelLoad.h"
#include "menus/MenuParts.h"
#include "menus/TMenuConfirm.h"
#include "game/host/Settings.h"
#include "platform/TDInputUnit.h"
#include "save/TSystemData.h"

namespace {
// Button names are in tag order. ChooseMain, MoveHighlight and PreparePage rely on the index being
// the tag, with the sound room button at index 3.
const char* const kButtonNames[TTitleMenu::kButtonCount] = {"BtnStart", "BtnLoad",  "BtnAlbum",  "BtnMusic",
                                                            "BtnFreePlay", "BtnScore", "BtnConfig", "BtnExit"};
// Sound numbers passed to menu_parts::PlaySound.
constexpr int32_t kSoundOk = 12;
constexpr int32_t kSoundCancel = 1;
constexpr int32_t kSoundMove = 5;
constexpr int32_t kSoundEnter = 11;
// Direction values compared with GetDirection in MoveHighlight and SideKeys; any other direction
// is ignored there.
constexpr int32_t kDirUp = 0;
constexpr int32_t kDirDown = 4;
}  // namespace

TTitleMenu::TTitleMenu(TUnitHost& host) : TGameUnit(host, "TitleMenu")
{
    root_ = CreatePanel("TitleMenuPanel");
    back_ = CreatePanel("TitleMenu");
    for (int32_t i = 0; i < kButtonCount; ++i)
        buttons_[i] = CreateButton(kButtonNames[i]);
    sideWin_ = CreatePanel("SideWin");
    sideFrame_ = CreatePanel("SideFrame");
    sideButtons_[0] = CreateButton("SideBtnDacapo");
    sideButtons_[1] = CreateButton("SideBtnAlfine");
    exeTime_ = CreateText("ExeTimeText");
    scrTime_ = CreateText("ScrTimeText");
    LinkParents();
    root_->Hide();
}

TTitleMenu::~TTitleMenu()
{
    // Finish releases the pictures only when Initialize has run and Finish has not run since.
    if (started_)
        Finish();
    if (root_ && root_->ParentPanel())
        root_->ParentPanel()->RemoveChildPanel(root_.get());
}

bool TTitleMenu::Initialize()
{
    resFiles_ = host_.GameFiles();
    menu_parts::LoadOwnPicture(*back_, resFiles_);
    menu_parts::LoadOwnPicture(*sideFrame_, resFiles_);
    for (int32_t i = 0; i < kButtonCount; ++i) {
        LuStdButton& button = *buttons_[i];
        menu_parts::LoadOwnPicture(button, resFiles_);
        // Each main button's tag is its index, so the handlers read the choice straight from the
        // event's button. Each button gets enter, leave and click listeners.
        button.SetTag(i);
        button.Listen(this, &TTitleMenu::BtnMouseEnter);
        button.Listen(this, &TTitleMenu::BtnMouseLeave);
        button.Listen(this, &TTitleMenu::BtnClick);
    }
    for (int32_t i = 0; i < 2; ++i) {
        LuStdButton& button = *sideButtons_[i];
        menu_parts::LoadOwnPicture(button, resFiles_);
        button.SetTag(i);
        button.Listen(this, &TTitleMenu::SideBtnMouseEnter);
        button.Listen(this, &TTitleMenu::SideBtnMouseLeave);
        button.Listen(this, &TTitleMenu::SideBtnClick);
        // The side buttons, the side window and its frame all take mouse-down. A press of button 1
        // on any of them while the side page is visible cancels through SideMouseDown.
        button.Listen(this, &TTitleMenu::SideMouseDown);
    }
    sideWin_->Listen(this, &TTitleMenu::SideMouseDown);
    sideFrame_->Listen(this, &TTitleMenu::SideMouseDown);
    // The two time texts and the side page start hidden; ShowSidePage is what reveals the side
    // window.
    exeTime_->Hide();
    scrTime_->Hide();
    sideWin_->Hide();
    // The root is attached only when it has no parent yet, so a second Initialize does not add it
    // twice.
    if (LuStdPanel* root = host_.RootPanel(); root && !root_->ParentPanel()) {
        root->AddChildPanel(root_.get());
        root_->ActivateTree();
    }
    started_ = true;
    return true;
}

void TTitleMenu::Finish()
{
    ReleasePanelImage(*back_);
    ReleasePanelImage(*sideFrame_);
    for (auto& button : buttons_)
        ReleasePanelImage(*button);
    for (auto& button : sideButtons_)
        ReleasePanelImage(*button);
    // The time texts are emptied along with the released pictures.
    exeTime_->SetText(LuStrA());
    scrTime_->SetText(LuStrA());
    started_ = false;
}

LuDisplayPanel* TTitleMenu::UnitPanel() { return root_.get(); }

LuStdButton* TTitleMenu::MainButton(int32_t tag) const
{
    // Tags outside 0..7 give null, which Selectable treats as not selectable.
    return tag >= 0 && tag < kButtonCount ? buttons_[tag].get() : nullptr;
}

LuStdButton* TTitleMenu::SideButton(int32_t side) const
{
    return side == 0 || side == 1 ? sideButtons_[side].get() : nullptr;
}

void TTitleMenu::PreparePage()
{
    highlight_ = -1;
    // Button 3 is the sound room button; its visibility decides whether MoveHighlight can stop on
    // it.
    if (host_.SystemData().SysFlag(kSoundRoomFlag))
        buttons_[3]->Show();
    else
        buttons_[3]->Hide();
    host_.SyncAchievements();
}

void TTitleMenu::ShowSidePage()
{
    sideHighlight_ = -1;
    sideWin_->Show();
}

void TTitleMenu::CloseSidePage()
{
    sideHighlight_ = -1;
    sideWin_->Hide();
}

bool TTitleMenu::SidePageShown() const { return sideWin_->IsVisible(); }

void TTitleMenu::ConfigResult(int32_t code)
{
    if (code == 6)
        host_.EndUnit(kStay);
}

void TTitleMenu::SaveResult(int32_t code)
{
    if (code == 5)
        host_.EndUnit(kLoad);
    else if (code == 6)
        host_.EndUnit(kStay);
}

// ---- choices ----

void TTitleMenu::ChooseMain(int32_t tag)
{
    switch (tag) {
    case 0:
        menu_parts::PlaySound(host_, kSoundOk);
        // For tag 0 with the second-page flag set, the side highlight is reset and the run ends
        // with kSecondPage so the flow can show the side page. Otherwise a new game starts at
        // once.
        if (host_.SystemData().SysFlag(kSecondPageFlag)) {
            sideHighlight_ = -1;
            host_.EndUnit(kSecondPage);
        } else {
            host_.EndUnit(kNewGame);
        }
        return;
    case 1: case 2: case 3: case 4: case 5: case 6: {
        // The table is indexed by tag and its first slot is never read. Example: tag 3 ends the
        // run with kSoundRoom (6), and tag 6 with kConfig (9).
        static constexpr int32_t kActions[] = {0, kLoad, kAlbum, kSoundRoom, kMusicMode, kSongScores, kConfig};
        menu_parts::PlaySound(host_, kSoundOk);
        host_.EndUnit(kActions[tag]);
        return;
    }
    case 7:
        Quit();
        return;
    // Tags outside 0..7 do nothing.
    default:
        return;
    }
}

void TTitleMenu::ChooseSide(int32_t side)
{
    // A side of -1 (no highlight) is ignored, which SideKeys relies on when the decide key is
    // pressed with nothing highlighted.
    if (side != 0 && side != 1)
        return;
    menu_parts::PlaySound(host_, kSoundOk);
    sideWin_->Hide();
    host_.EndUnit(side == 0 ? kNewGame : kNewGameAlt);
}

void TTitleMenu::Quit()
{
    // Confirmation is asked only when the configuration enables it and a dialog has been set. A
    // request made while that dialog is already busy is dropped. The answer arrives later through
    // the callback into ExitAnswer.
    if (host_.Config().exitConfirm && confirm_ != nullptr) {
        if (!confirm_->IsIdle())
            return;
        menu_parts::PlaySound(host_, kSoundCancel);
        confirm_->Ask(TMenuConfirm::kTwoButtons, TMenuConfirm::kExit, [this](bool yes) { ExitAnswer(yes); });
        return;
    }
    menu_parts::PlaySound(host_, kSoundCancel);
    host_.EndUnit(kQuit);
}

void TTitleMenu::ExitAnswer(bool yes)
{
    // A "no" leaves the title running unchanged.
    if (yes)
        host_.EndUnit(kQuit);
}

// ---- keys ----

void TTitleMenu::Keys(int32_t pulses, TDInputUnit* input)
{
    // While the dialog is busy it receives every key step, even a null input, and the pages get
    // none.
    if (confirm_ != nullptr && !confirm_->IsIdle()) {
        confirm_->Step(pulses, input);
        return;
    }
    if (input == nullptr)
        return;
    if (SidePageShown())
        SideKeys(*input);
    else
        MainKeys(*input);
}

void TTitleMenu::MainKeys(TDInputUnit& input)
{
    // Key 0 decides and key 1 cancels. With no highlight, key 0 does nothing until a direction or
    // the pointer sets one.
    if (input.IsRepeat(0)) {
        if (highlight_ >= 0)
            ChooseMain(highlight_);
        return;
    }
    if (input.IsRepeat(1)) {
        menu_parts::PlaySound(host_, kSoundCancel);
        host_.EndUnit(kStay);
        return;
    }
    const int32_t direction = input.GetDirection();
    if (direction != kDirectionNone)
        MoveHighlight(direction);
}

bool TTitleMenu::Selectable(int32_t tag) const
{
    const LuStdButton* button = MainButton(tag);
    // Hidden buttons, such as the locked sound room button, and disabled buttons are skipped by
    // MoveHighlight.
    return button != nullptr && button->IsVisible() && button->Enabled();
}

void TTitleMenu::MoveHighlight(int32_t direction)
{
    int32_t next = -1;
    // With no highlight, any direction picks tag 0 without checking Selectable.
    if (highlight_ < 0) {
        next = 0;
    } else if (direction == kDirUp) {
        // Up steps back one tag at a time, wrapping from 0 to 7, and tries each of the eight tags
        // at most once. Example: from 4 with the sound room hidden, 3 is skipped and 2 is chosen.
        int32_t tag = highlight_ <= 0 ? kButtonCount - 1 : highlight_ - 1;
        for (int32_t tries = 0; tries < kButtonCount; ++tries) {
            if (Selectable(tag)) {
                next = tag;
                break;
            }
            tag = tag == 0 ? kButtonCount - 1 : tag - 1;
        }
    } else if (direction == kDirDown) {
        // Down plays the move sound, then steps forward the same way, wrapping from 7 to 0.
        menu_parts::PlaySound(host_, kSoundMove);
        int32_t tag = highlight_ >= kButtonCount - 1 ? 0 : highlight_ + 1;
        for (int32_t tries = 0; tries < kButtonCount; ++tries) {
            if (Selectable(tag)) {
                next = tag;
                break;
            }
            tag = tag == kButtonCount - 1 ? 0 : tag + 1;
        }
    }
    // If no button qualified, or the direction was neither up nor down, the highlight stays where
    // it was.
    if (next < 0)
        return;
    highlight_ = next;
    PointAt(*buttons_[next]);
}

void TTitleMenu::SideKeys(TDInputUnit& input)
{
    if (input.IsRepeat(0)) {
        ChooseSide(sideHighlight_);
        return;
    }
    if (input.IsRepeat(1)) {
        menu_parts::PlaySound(host_, kSoundCancel);
        host_.EndUnit(kStay);
        return;
    }
    const int32_t direction = input.GetDirection();
    // Up always picks 0. Down picks 1 when something is highlighted and 0 when nothing is, so the
    // first press always lands on button 0.
    if (direction == kDirUp)
        SetSideHighlight(0);
    else if (direction == kDirDown)
        SetSideHighlight(sideHighlight_ >= 0 ? 1 : 0);
}

void TTitleMenu::SetSideHighlight(int32_t side)
{
    sideHighlight_ = side;
    PointAt(*sideButtons_[side]);
}

// The pointer goes 8 pixels left of the button's right edge and 8 below its top.
void TTitleMenu::PointAt(LuDisplayPanel& panel)
{
    // The point is measured in the panel's own coordinates, then converted to screen coordinates
    // for the host's pointer.
    int32_t x = panel.Width() - 8, y = 8;
    panel.LocalToScreen(x, y);
    host_.MovePointer(x, y);
}

// ---- pointer ----

void TTitleMenu::BtnMouseEnter(LuMouseEnterEvent* event, bool* /*handled*/)
{
    auto* button = dynamic_cast<LuStdButton*>(event->currentTarget);
    // Disabled buttons neither play the enter sound nor take the highlight.
    if (button == nullptr || !button->Enabled())
        return;
    menu_parts::PlaySound(host_, kSoundEnter);
    highlight_ = button->Tag();
}

// Leaving a button clears the highlight, so the decide key does nothing until a direction key or
// another button sets it again.
void TTitleMenu::BtnMouseLeave(LuMouseLeaveEvent* /*event*/, bool* /*handled*/) { highlight_ = -1; }

void TTitleMenu::BtnClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    // Clicks on the main buttons are ignored while the quit dialog is asking.
    if (confirm_ != nullptr && !confirm_->IsIdle())
        return;
    if (auto* button = dynamic_cast<LuStdButton*>(event->currentTarget))
        ChooseMain(button->Tag());
}

void TTitleMenu::SideBtnMouseEnter(LuMouseEnterEvent* event, bool* /*handled*/)
{
    auto* button = dynamic_cast<LuStdButton*>(event->currentTarget);
    if (button == nullptr)
        return;
    menu_parts::PlaySound(host_, kSoundEnter);
    sideHighlight_ = button->Tag();
}

void TTitleMenu::SideBtnMouseLeave(LuMouseLeaveEvent* /*event*/, bool* /*handled*/) { sideHighlight_ = -1; }

void TTitleMenu::SideBtnClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    if (auto* button = dynamic_cast<LuStdButton*>(event->currentTarget))
        ChooseSide(button->Tag());
}

void TTitleMenu::SideMouseDown(LuMouseDownEvent* event, bool* /*handled*/)
{
    // Only button 1 counts, and only while the side page is visible; the cancel ends the run with
    // kStay.
    if (event->button != 1 || !SidePageShown())
        return;
    menu_parts::PlaySound(host_, kSoundCancel);
    host_.EndUnit(kStay);
}
