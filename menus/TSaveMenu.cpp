/*
 * Runs the save and load overlay. The constructor builds the form's panels and one hidden picture
 * panel per row, and Initialize loads the pictures and hooks the listeners. Open and Prepare
 * choose the mode and refill the list, which is read lazily: ShowRow reads a slot's record and
 * thumbnail the first time its row appears after Prepare, and keeps both in slots_ and pictures_.
 * Row presses, scrolling, focus keys and the action button end in Execute. Execute may ask through
 * TMenuConfirm before WriteSelected or LoadSelected touch the save files and Report the result to
 * the owner. The first row shown outlives the menu through a file-scope value.
 */
#include "menus/TSaveMenu.h"

#include <algorithm>
#include <vector>

#include "engine/image/LuFont.h"
#include "engine/image/LuImage.h"
#include "engine/ui/LuPanelLoad.h"
#include "game/host/Settings.h"
#include "game/host/TPlayTrace.h"
#include "menus/MenuParts.h"
#include "menus/TMenuConfirm.h"
#include "music/TextPicture.h"
#include "platform/TDInputUnit.h"
#include "save/TSaveFiles.h"
#include "save/TSlotThumbnail.h"

namespace {
// The first row shown, kept from one menu to the next within a run of the program.
int32_t g_topSlot = 0;

constexpr int32_t kSoundOk = 0;
constexpr int32_t kSoundFail = 3;
constexpr int32_t kSoundRow = 7;
constexpr int32_t kSoundButton = 8;
constexpr int32_t kRowHeight = 38;
// Vertical position of the light on the top row; each row below adds kRowHeight.
constexpr int32_t kLightTop = 147;
// The scroll bar's vertical range. Refresh maps topSlot_ 0..kLastTop onto 0..169, and
// TopFromPointer maps a pointer position back.
constexpr int32_t kThumbTravel = 169;
// The row picture is the stored thumbnail halved, inside a one-pixel frame of the rules' ink.
constexpr int32_t kPictureShrink = slot_thumbnail::kWidth / TSaveMenu::kThumbWidth;
constexpr uint32_t kFrameRgb = 0x8C7A64;
constexpr uint32_t kEmptyFrameFillRgb = 0xE4DCCC;
// The build fails unless the stored thumbnail is an exact whole multiple of the row picture in
// both directions, so one integer shrink factor fits it exactly.
static_assert(slot_thumbnail::kWidth == TSaveMenu::kThumbWidth * kPictureShrink &&
              slot_thumbnail::kHeight == TSaveMenu::kThumbHeight * kPictureShrink);

// Image format matching the screen's bytes per pixel; stored and shown pictures are built in it.
int32_t ScreenFormat() { return LuFormatForBytes(LuScreenBytesPerPixel()); }

void DrawFrame(LuImage& image)
{
    text_picture::Outline(image, 0, 0, image.Width(), image.Height(), kFrameRgb);
}

// The width of the space that pads a one-digit slot number ("%2d") in the line's font: a two-digit
// number has no pad, so its line is moved right by this much to keep every number's first digit in
// the column one-digit numbers start in (and inside the list). 0 when the font cannot be had.
int32_t PadWidth(LuStdText& line)
{
    LuFontDescription desc;
    desc.charset = line.FontDesc().charset;
    desc.faceName = line.FontDesc().faceName;
    // Antialiased lines are measured at double height, and the width is halved on return to match
    // the drawn size.
    desc.height = line.AntiAlias() ? line.FontSize() * 2 : line.FontSize();
    desc.pitch = line.FontDesc().pitch;
    desc.style = line.FontDesc().style;
    desc.quality = line.FontDesc().quality;
    LuFont font;
    font.SetDescription(desc);
    LuTextExtent extent;
    // The font is begun on an empty draw target only to measure; if it cannot begin, there is no
    // pad.
    if (!font.Begin(LuDrawTarget{}, 0))
        return 0;
    const bool measured = font.MeasureA(LuStrA(" "), &extent);
    font.End();
    if (!measured)
        return 0;
    return line.AntiAlias() ? extent.width / 2 : extent.width;
}
}  // namespace

TSaveMenu::TSaveMenu(TUnitHost& host) : TGameUnit(host, "SaveMenu"), topSlot_(g_topSlot)
{
    root_ = CreatePanel("SaveMenuWin");
    light_ = CreatePanel("MenuLight");
    for (int32_t r = 0; r < kRows; ++r) {
        const std::string n = std::to_string(r + 1);
        rows_[r] = CreatePanel("SaveData" + n);
        saveInfo_[r] = CreateText("SaveInfo" + n);
        fileInfo_[r] = CreateText("FileInfo" + n);
        // The form position is kept so that ShowRow can set each line to base plus pad every time,
        // without the shift adding up.
        saveInfoX_[r] = saveInfo_[r]->X();
    }
    upButton_ = CreateButton("UpButton");
    downButton_ = CreateButton("DownButton");
    scrollBack_ = CreatePanel("ScrollBack");
    scrollBar_ = CreateButton("ScrollBar");
    saveButton_ = CreateButton("SaveButton");
    loadButton_ = CreateButton("LoadButton");
    closeButton_ = CreateButton("CloseButton");
    LinkParents();
    for (int32_t r = 0; r < kRows; ++r) {
        // The picture panels are made in code, placed inside each row and taking no mouse input,
        // so the row's own press listener picks the slot.
        auto thumb = std::make_unique<LuStdPanel>();
        thumb->SetAutoSize(false);
        thumb->SetPosition(kThumbX, kThumbY);
        thumb->SetSize(kThumbWidth, kThumbHeight);
        thumb->SetMouseControl(false);
        thumb->Hide();
        rows_[r]->AddChildPanel(thumb.get());
        thumbs_[r] = std::move(thumb);
    }
    root_->Hide();
}

TSaveMenu::~TSaveMenu()
{
    // Handed back to the next menu's constructor.
    g_topSlot = topSlot_;
    // Finish runs only when Initialize has run and Finish has not already run.
    if (started_)
        Finish();
    // The root is unhooked from its parent before unique_ptr destroys it, so the parent keeps no
    // pointer to a freed panel.
    if (root_->ParentPanel())
        root_->ParentPanel()->RemoveChildPanel(root_.get());
}

bool TSaveMenu::Initialize()
{
    resFiles_ = host_.GameFiles();
    for (LuStdPanel* panel : {light_.get(), static_cast<LuStdPanel*>(upButton_.get()),
                              static_cast<LuStdPanel*>(downButton_.get()), static_cast<LuStdPanel*>(scrollBar_.get()),
                              static_cast<LuStdPanel*>(saveButton_.get()), static_cast<LuStdPanel*>(loadButton_.get()),
                              static_cast<LuStdPanel*>(closeButton_.get())})
        menu_parts::LoadOwnPicture(*panel, resFiles_);
    light_->SetMouseControl(false);
    for (int32_t r = 0; r < kRows; ++r) {
        // The tag is the row index; SaveDataMouseDown adds it to topSlot_ to get the slot.
        rows_[r]->SetTag(r);
        rows_[r]->Listen(this, &TSaveMenu::SaveDataMouseDown);
        for (LuStdText* text : {saveInfo_[r].get(), fileInfo_[r].get()}) {
            text->SetMouseControl(false);
            text->FontDesc().faceName = LuStrA("Verdana");
            text->Build();
        }
    }
    // Measured once from the first row after its face is set, and the same pad is used for every
    // row.
    numberPad_ = PadWidth(*saveInfo_[0]);
    root_->Listen(this, &TSaveMenu::SaveMenuMouseWheel);
    upButton_->Listen(this, &TSaveMenu::UpButtonClick);
    downButton_->Listen(this, &TSaveMenu::DownButtonClick);
    scrollBack_->Listen(this, &TSaveMenu::ScrollBackMouseDown);
    scrollBack_->Listen(this, &TSaveMenu::ScrollBackMouseMove);
    scrollBar_->Listen(this, &TSaveMenu::ScrollBarMouseDown);
    scrollBar_->Listen(this, &TSaveMenu::ScrollBarMouseMove);
    saveButton_->Listen(this, &TSaveMenu::ActionButtonClick);
    loadButton_->Listen(this, &TSaveMenu::ActionButtonClick);
    closeButton_->Listen(this, &TSaveMenu::CloseButtonClick);
    // Focus order: the ten rows from top to bottom, then up, down, save, load and close.
    std::vector<LuDisplayPanel*> targets(rows_.size());
    std::transform(rows_.begin(), rows_.end(), targets.begin(), [](const auto& row) { return row.get(); });
    for (LuDisplayPanel* button : {static_cast<LuDisplayPanel*>(upButton_.get()), static_cast<LuDisplayPanel*>(downButton_.get()),
                                   static_cast<LuDisplayPanel*>(saveButton_.get()), static_cast<LuDisplayPanel*>(loadButton_.get()),
                                   static_cast<LuDisplayPanel*>(closeButton_.get())})
        targets.push_back(button);
    focus_.SetTargets(std::move(targets));
    // Attached only once; activated, then hidden again until Open shows it.
    if (LuStdPanel* root = host_.RootPanel(); root && !root_->ParentPanel()) {
        root->AddChildPanel(root_.get());
        root_->ActivateTree();
        root_->Hide();
    }
    started_ = true;
    return true;
}

void TSaveMenu::Finish()
{
    for (LuStdPanel* panel : {root_.get(), light_.get(), static_cast<LuStdPanel*>(upButton_.get()),
                              static_cast<LuStdPanel*>(downButton_.get()), static_cast<LuStdPanel*>(scrollBar_.get()),
                              static_cast<LuStdPanel*>(saveButton_.get()), static_cast<LuStdPanel*>(loadButton_.get()),
                              static_cast<LuStdPanel*>(closeButton_.get())})
        ReleasePanelImage(*panel);
    for (int32_t r = 0; r < kRows; ++r) {
        saveInfo_[r]->SetText(LuStrA());
        fileInfo_[r]->SetText(LuStrA());
    }
    // Frees every cached row picture and empties the picture panels.
    DropPictures();
    pending_.reset();
    started_ = false;
}

LuDisplayPanel* TSaveMenu::UnitPanel() { return root_.get(); }

LuStdButton* TSaveMenu::ActionButton() const
{
    return mode_ == kLoadMode ? loadButton_.get() : saveButton_.get();
}

// ---- overlay ----

void TSaveMenu::Open(int32_t mode)
{
    // A capture left over from an earlier opening is dropped first.
    pending_.reset();
    // Captures only while the menu is not showing, so the picture is the screen beneath it rather
    // than this menu.
    if (mode == kSaveMode && !root_->IsVisible())
        CaptureThumbnail();
    Prepare(mode);
    // Raised to the last child index, drawn above its siblings.
    if (LuDisplayPanel* parent = root_->ParentPanel())
        parent->SetChildIndex(root_.get(), static_cast<int32_t>(parent->children().size()));
    root_->Show();
}

void TSaveMenu::Close()
{
    root_->Hide();
    // The background is loaded again by the next Prepare.
    ReleasePanelImage(*root_);
    for (int32_t r = 0; r < kRows; ++r) {
        saveInfo_[r]->SetText(LuStrA());
        fileInfo_[r]->SetText(LuStrA());
    }
    DropPictures();
    pending_.reset();
}

void TSaveMenu::Frame(int32_t pulses)
{
    // An open question takes all steps and keys; otherwise keys drive the focus only while the
    // screen is shown.
    if (confirm_ != nullptr && !confirm_->IsIdle())
        confirm_->Step(pulses, host_.Input());
    else if (root_->IsVisible())
        FocusKeys(host_.Input());
}

void TSaveMenu::FocusKeys(TDInputUnit* input)
{
    if (input == nullptr)
        return;
    // These keys scroll by a page of kRows. ScrollTo clamps the result, so a top of 85 plus 10
    // stops at 89.
    if (input->IsRepeat(4))
        ScrollTo(topSlot_ - kRows);
    else if (input->IsRepeat(5))
        ScrollTo(topSlot_ + kRows);
    else
        menu_parts::FocusKeys(focus_, input, closeButton_.get());
}

void TSaveMenu::Report(int32_t result)
{
    if (callback_) {
        ResultCallback callback = callback_;   // the owner may replace it while it runs
        callback(result);
    }
}

// ---- the list ----

void TSaveMenu::Prepare(int32_t mode)
{
    focus_.Clear();
    for (int32_t r = 0; r < kRows; ++r) {
        saveInfo_[r]->SetText(LuStrA());
        fileInfo_[r]->SetText(LuStrA());
    }
    // Any mode other than load is treated as save.
    mode_ = mode == kLoadMode ? kLoadMode : kSaveMode;
    ReleasePanelImage(*root_);
    menu_parts::LoadPicture(*root_, mode_ == kLoadMode ? "SaveLoadScreen.png" : "SaveSaveScreen.png", resFiles_);
    LuStdButton* shown = ActionButton();
    LuStdButton* other = mode_ == kLoadMode ? saveButton_.get() : loadButton_.get();
    other->Hide();
    shown->Show();
    // Stays disabled until SelectSlot picks a slot.
    shown->SetEnabled(false);
    const int32_t format = LuScreenBytesPerPixel() == 3 ? 5 : 6;
    for (int32_t r = 0; r < kRows; ++r) {
        saveInfo_[r]->SetBufferFormat(format);
        fileInfo_[r]->SetBufferFormat(format);
    }
    // Every slot is marked unread, so each one is read again from the save files when its row is
    // next shown.
    for (SlotRecord& slot : slots_)
        slot.read = false;
    // With no selection, Refresh's SelectSlot call hides the light.
    selectedSlot_ = -1;
    Refresh();
}

void TSaveMenu::ReadSlot(int32_t slot)
{
    SlotRecord& record = slots_[slot];
    // Flags are cleared first, so any early return leaves the slot showing as empty.
    record.exists = false;
    record.damaged = false;
    record.picture = false;
    record.read = true;
    // The old cached picture is freed before the slot is read again.
    DropPicture(slot);
    // Save files are numbered from 1, slot indexes from 0.
    const TSlotInfo info = host_.SaveFiles().PeekSlot(slot + 1);
    if (!info.found)
        return;
    // The file time is copied only when the info carries one.
    if (info.hasFileTime) {
        record.year = info.year;
        record.fileMonth = info.fileMonth;
        record.fileDay = info.fileDay;
        record.fileHour = info.fileHour;
        record.fileMinute = info.fileMinute;
    }
    if (!info.exists) {
        // A damaged or foreign file shows as an empty slot; it is kept until the player agrees
        // to overwrite it.
        record.damaged = true;
        menu_parts::DebugLine("save menu: slot %d cannot be read\n", slot + 1);
        return;
    }
    record.exists = true;
    record.month = info.month;
    record.day = info.day;
    record.hour = info.hour;
    record.minute = info.minute;
    ReadPicture(slot, info);
}

// The slot's thumbnail, halved to the row's size; a missing, damaged or foreign one leaves the
// row with an empty frame.
void TSaveMenu::ReadPicture(int32_t slot, const TSlotInfo& info)
{
    LuImage stored;
    stored.SetFormat(ScreenFormat());
    if (!host_.SaveFiles().PeekThumbnail(slot + 1, info, stored))
        return;
    auto shown = std::make_unique<LuImage>();
    // Shrinks the stored thumbnail by kPictureShrink in each direction to the row's 64×36; on
    // failure the slot keeps no picture and the row shows the empty frame.
    if (!ShrinkImage(stored, kPictureShrink, *shown))
        return;
    DrawFrame(*shown);
    pictures_[slot] = std::move(shown);
    slots_[slot].picture = true;
}

void TSaveMenu::DropPicture(int32_t slot)
{
    LuImage* picture = pictures_[slot].get();
    if (picture == nullptr)
        return;
    // Any picture panel still showing this image is cleared before it is freed.
    for (const auto& thumb : thumbs_)
        if (thumb->Image() == picture)
            thumb->SetImage(nullptr);
    pictures_[slot].reset();
}

void TSaveMenu::DropPictures()
{
    for (int32_t slot = 0; slot < kSlots; ++slot)
        DropPicture(slot);
    // Also clears panels showing the shared empty frame, which is not among pictures_.
    for (const auto& thumb : thumbs_) {
        thumb->SetImage(nullptr);
        thumb->Hide();
    }
}

LuImage* TSaveMenu::EmptyFrame()
{
    // Reused until the screen format changes, then rebuilt in the new format.
    if (emptyFrame_ && emptyFrame_->Format() == ScreenFormat())
        return emptyFrame_.get();
    std::unique_ptr<LuImage> frame = text_picture::Filled(kThumbWidth, kThumbHeight, kEmptyFrameFillRgb);
    if (!frame)
        return nullptr;
    DrawFrame(*frame);
    // Panels that show the old frame are cleared before unique_ptr frees it.
    for (const auto& thumb : thumbs_)
        if (emptyFrame_ && thumb->Image() == emptyFrame_.get())
            thumb->SetImage(nullptr);
    emptyFrame_ = std::move(frame);
    return emptyFrame_.get();
}

bool TSaveMenu::CaptureThumbnail()
{
    pending_.reset();
    LuImage screen;
    screen.SetFormat(ScreenFormat());
    auto thumbnail = std::make_unique<LuImage>();
    // The panels as they stand now, not the last frame shown: a menu that just slid away is gone.
    LuStdPanel* root = host_.RootPanel();
    // Draws the panel tree directly; without a root panel it falls back to capturing the screen.
    const bool drawn = root != nullptr ? host_.DrawPanelPicture(*root, screen) : host_.CapturePicture(screen);
    if (!drawn || !MakeSlotThumbnail(screen, *thumbnail)) {
        menu_parts::DebugLine("save menu: no picture of the screen for the save\n");
        return false;
    }
    pending_ = std::move(thumbnail);
    return true;
}

void TSaveMenu::ShowRow(int32_t row)
{
    const int32_t slot = topSlot_ + row;
    if (!slots_[slot].read)
        ReadSlot(slot);
    const SlotRecord& r = slots_[slot];
    // Two-digit numbers shift by the pad: slot index 9 shows as 10 and moves right by numberPad_,
    // while index 8, shown as 9, stays at saveInfoX_.
    saveInfo_[row]->SetPosition(saveInfoX_[row] + (slot + 1 >= 10 ? numberPad_ : 0), saveInfo_[row]->Y());
    if (r.exists) {
        // First line: the slot number and the stored game's month/day hour:minute; second line:
        // the file's own date and time.
        saveInfo_[row]->SetText(LuStrA::Formatted("%2d %2d/%2d %2d:%02d", slot + 1, r.month, r.day, r.hour, r.minute));
        fileInfo_[row]->SetText(
            LuStrA::Formatted("%4d/%2d/%2d %2d:%02d", r.year, r.fileMonth, r.fileDay, r.fileHour, r.fileMinute));
        fileInfo_[row]->Show();
        // A saved game without a usable picture gets the shared empty frame.
        thumbs_[row]->SetImage(r.picture ? pictures_[slot].get() : EmptyFrame());
        thumbs_[row]->Show();
    } else {
        saveInfo_[row]->SetText(LuStrA::Formatted("%2d", slot + 1));
        fileInfo_[row]->Hide();
        thumbs_[row]->SetImage(nullptr);
        thumbs_[row]->Hide();
    }
}

void TSaveMenu::Refresh()
{
    // Clamped to 0..89 in case the kept value is out of range.
    topSlot_ = std::clamp(topSlot_, 0, kLastTop);
    for (int32_t row = 0; row < kRows; ++row)
        ShowRow(row);
    // For example, top 45 gives 45*169/89 = 85, and top 89 gives 169.
    scrollBar_->SetPosition(scrollBar_->X(), topSlot_ * kThumbTravel / kLastTop);
    // Applied again so the light follows the rows after a scroll.
    SelectSlot(selectedSlot_);
}

void TSaveMenu::SelectSlot(int32_t slot)
{
    if (slot < 0 || slot >= kSlots) {
        selectedSlot_ = -1;
        light_->Hide();
        return;
    }
    // In load mode a press on an empty slot is ignored and the earlier selection stays.
    if (mode_ == kLoadMode && !slots_[slot].exists)
        return;
    selectedSlot_ = slot;
    // A selection scrolled out of view keeps the light hidden but stays selected, and the action
    // button stays enabled.
    if (slot >= topSlot_ && slot < topSlot_ + kRows) {
        light_->SetPosition(light_->X(), (slot - topSlot_) * kRowHeight + kLightTop);
        light_->Show();
    } else {
        light_->Hide();
    }
    ActionButton()->SetEnabled(true);
}

void TSaveMenu::ScrollTo(int32_t top)
{
    top = std::clamp(top, 0, kLastTop);
    // An unchanged top skips the redraw.
    if (top == topSlot_)
        return;
    topSlot_ = top;
    Refresh();
}

int32_t TSaveMenu::TopFromPointer(int32_t y) const
{
    // The track runs from 73 to 241. For example, y 157 gives 84*89/169 = 44, y 241 gives 88, and
    // 242 or more gives 89.
    if (y <= 72)
        return 0;
    if (y >= 242)
        return kLastTop;
    return std::min((y - 73) * kLastTop / kThumbTravel, kLastTop);
}

// ---- saving and loading ----

void TSaveMenu::Execute()
{
    const int32_t slot = selectedSlot_;
    if (slot < 0 || slot >= kSlots)
        return;
    const SlotRecord& record = slots_[slot];
    const TGameConfig& config = host_.Config();
    // A question is asked only when a dialog is set and idle.
    const bool canAsk = confirm_ != nullptr && confirm_->IsIdle();
    if (mode_ == kLoadMode) {
        if (!record.exists) {
            menu_parts::PlaySound(host_, kSoundFail);
            return;
        }
        // Without the setting or a free dialog, the load goes ahead at once.
        if (config.loadConfirm && canAsk) {
            confirm_->Ask(TMenuConfirm::kTwoButtons, TMenuConfirm::kLoad, [this](bool yes) {
                if (yes)
                    LoadSelected();
            });
            return;
        }
        LoadSelected();
        return;
    }
    // A damaged slot is always asked about; a saved game is asked about only when the setting is
    // on; an empty slot is written at once.
    if (record.damaged || (record.exists && config.saveConfirm)) {
        if (canAsk) {
            confirm_->Ask(TMenuConfirm::kTwoButtons, TMenuConfirm::kOverwrite, [this](bool yes) {
                if (yes)
                    WriteSelected();
            });
            return;
        }
        if (record.damaged) {
            // Nobody can be asked: a file we cannot read is not ours to destroy.
            menu_parts::PlaySound(host_, kSoundFail);
            return;
        }
    }
    WriteSelected();
}

void TSaveMenu::WriteSelected()
{
    const int32_t slot = selectedSlot_;
    if (slot < 0)
        return;
    // pending_ may be null, and the save then goes without a picture.
    const bool saved = host_.SaveFiles().SaveSlot(slot + 1, host_.GameState(), host_.SceneStartState(), pending_.get());
    // Read again whatever the result, so the row shows what is now on disk.
    ReadSlot(slot);
    Refresh();
    if (!saved) {
        menu_parts::PlaySound(host_, kSoundFail);
        menu_parts::DebugLine("save menu: slot %d could not be written\n", slot + 1);
        Notice(TMenuConfirm::kSaveFailed);
        return;
    }
    menu_parts::PlaySound(host_, kSoundOk);
    PlayTrace().Save(slot + 1);
    Report(kDone);
}

void TSaveMenu::LoadSelected()
{
    const int32_t slot = selectedSlot_;
    if (slot < 0)
        return;
    if (!host_.SaveFiles().LoadSlot(slot + 1, host_.GameState(), host_.SceneStartState())) {
        menu_parts::PlaySound(host_, kSoundFail);
        // Read again so a slot that failed to load shows its present state.
        ReadSlot(slot);
        Refresh();
        Notice(TMenuConfirm::kLoadFailed);
        return;
    }
    menu_parts::PlaySound(host_, kSoundOk);
    PlayTrace().Load(slot + 1);
    Report(kDone);
}

void TSaveMenu::Notice(int32_t message)
{
    // With no dialog, or a busy one, the notice is skipped; its answer is ignored.
    if (confirm_ != nullptr && confirm_->IsIdle())
        confirm_->Ask(TMenuConfirm::kOneButton, message, [](bool) {});
}

// ---- listeners ----

void TSaveMenu::SaveDataMouseDown(LuMouseDownEvent* event, bool* /*handled*/)
{
    auto* row = dynamic_cast<LuDisplayPanel*>(event->currentTarget);
    // Only presses of button 0 on a row select a slot.
    if (row == nullptr || event->button != 0)
        return;
    menu_parts::PlaySound(host_, kSoundRow);
    SelectSlot(topSlot_ + row->Tag());
}

void TSaveMenu::SaveMenuMouseWheel(LuMouseWheelEvent* event, bool* /*handled*/)
{
    // A negative delta moves the list down one row, any other moves it up.
    if (event->delta < 0)
        ScrollTo(topSlot_ + 1);
    else
        ScrollTo(topSlot_ - 1);
    if (event->handled != nullptr)
        *event->handled = true;
}

void TSaveMenu::UpButtonClick(LuMouseClickEvent* /*event*/, bool* /*handled*/) { ScrollTo(topSlot_ - 1); }

void TSaveMenu::DownButtonClick(LuMouseClickEvent* /*event*/, bool* /*handled*/) { ScrollTo(topSlot_ + 1); }

void TSaveMenu::ScrollBackMouseDown(LuMouseDownEvent* event, bool* /*handled*/)
{
    if (event->button == 0)
        ScrollTo(TopFromPointer(event->y));
}

void TSaveMenu::ScrollBackMouseMove(LuMouseMoveEvent* event, bool* /*handled*/)
{
    // Drags only while the held-buttons mask has the value 8 set.
    if ((event->buttons & 8) != 0)
        ScrollTo(TopFromPointer(event->y));
}

void TSaveMenu::ScrollBarMouseDown(LuMouseDownEvent* event, bool* /*handled*/)
{
    if (event->button == 0)
        ScrollTo(TopFromPointer(scrollBar_->Y() + event->y));
}

void TSaveMenu::ScrollBarMouseMove(LuMouseMoveEvent* event, bool* /*handled*/)
{
    if ((event->buttons & 8) != 0)
        ScrollTo(TopFromPointer(scrollBar_->Y() + event->y));
}

void TSaveMenu::ActionButtonClick(LuMouseClickEvent* /*event*/, bool* /*handled*/)
{
    menu_parts::PlaySound(host_, kSoundButton);
    Execute();
}

void TSaveMenu::CloseButtonClick(LuMouseClickEvent* /*event*/, bool* /*handled*/)
{
    menu_parts::PlaySound(host_, kSoundButton);
    // The selection is cleared before the owner hears of the close.
    selectedSlot_ = -1;
    Report(kClosed);
}
