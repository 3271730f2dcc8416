// The map unit: destination buttons, the sliding thumbnail and the choice.
#include "adventure/TMapUnit.h"

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuImageLoad.h"
#include "engine/ui/LuPanelLoad.h"
#include "game/host/FocusNav.h"
#include "game/host/TPlayTrace.h"
#include "game/host/TUnitHost.h"
#include "os/OsDebug.h"
#include "save/TGameState.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int32_t kScreenW = 1280;
// The thumbnail slides 32 pixels per frame.
constexpr int32_t kThumbStep = 32;

const char* ButtonName(int32_t index)
{
    // Valid indexes are 0..9, and button i matches row i of Destinations.
    static const char* const kNames[TMapUnit::kDestinations] = {"MapBtn01", "MapBtn02", "MapBtn03", "MapBtn04",
                                                                "MapBtn05", "MapBtn06", "MapBtn07", "MapBtn08",
                                                                "MapBtn09", "MapBtn10"};
    return kNames[index];
}

void LoadPicture(LuStdPanel& panel, const char* name, LuFileSystem* files)
{
    // Unlike the dialog, every miss is logged. The panel is left without a picture.
    if (!files || !SetPanelImageFile(panel, LuStrA(name), *files))
        os::DebugOut(std::string("map: picture missing: ") + name);
}

// Maps an event back to its destination through the button's tag. Returns -1 when there is no
// current target, or the target is not a display panel; every handler refuses -1.
int32_t TagOf(LuEvent* event)
{
    LuDisplayPanel* panel = event && event->currentTarget ? event->currentTarget->AsDisplayPanel() : nullptr;
    return panel ? panel->Tag() : -1;
}

}  // namespace

const std::array<TMapUnit::Destination, TMapUnit::kDestinations>& TMapUnit::Destinations()
{
    // Each row's x and y place its button (in Start), and its frame picks the thumbnail's block
    // (in UpdateMap).
    static const std::array<Destination, kDestinations> kTable = {{
        {0, 331, 643}, {1, 521, 641}, {2, 621, 365}, {3, 742, 597}, {4, 931, 565},
        {5, 229, 188}, {5, 151, 170}, {6, 393, 100}, {7, 233, 217}, {8, 1071, 100},
    }};
    return kTable;
}

TMapUnit::TMapUnit(TUnitHost& host) : TStdForm("MapUnit"), host_(host)
{
    // owned_ keeps every panel alive; mapWin_, thumb_ and buttons_ are plain pointers into it.
    owned_.push_back(CreatePanel("MapWin"));
    mapWin_ = owned_.back().get();
    for (int32_t i = 0; i < kDestinations; ++i) {
        auto button = CreateButton(ButtonName(i));
        buttons_[static_cast<size_t>(i)] = button.get();
        owned_.push_back(std::move(button));
    }
    owned_.push_back(CreatePanel("TNPanel"));
    thumb_ = owned_.back().get();
    LinkParents();
    mapWin_->Listen<TMapUnit, LuMouseDownEvent>(this, &TMapUnit::OnMapDown);
    for (int32_t i = 0; i < kDestinations; ++i) {
        LuStdButton* b = buttons_[static_cast<size_t>(i)];
        // The tag equals the index, so one handler serves all ten buttons.
        b->SetTag(i);
        b->Listen<TMapUnit, LuEvent>(LuEventType::kMouseClick, this, &TMapUnit::OnClick);
        b->Listen<TMapUnit, LuMouseDownEvent>(this, &TMapUnit::OnButtonDown);
        b->Listen<TMapUnit, LuEvent>(LuEventType::kMouseEnter, this, &TMapUnit::OnEnter);
        b->Listen<TMapUnit, LuEvent>(LuEventType::kMouseLeave, this, &TMapUnit::OnLeave);
    }
    point_.SetFormat(kLuFormatX888);
}

TMapUnit::~TMapUnit()
{
    // Detaches the window, so its parent keeps no pointer to panels freed with owned_.
    if (mapWin_ && mapWin_->ParentPanel())
        mapWin_->ParentPanel()->RemoveChildPanel(mapWin_);
}

void TMapUnit::Start(LuFileSystem* imageFiles)
{
    // Must run before ShowMap. A failed allocation of the 48x48 point image or its mask throws,
    // leaving state_ unchanged.
    files_ = imageFiles;
    mapWin_->Hide();
    mapWin_->ActivateTree();
    for (int32_t i = 0; i < kDestinations; ++i) {
        const Destination& d = Destinations()[static_cast<size_t>(i)];
        buttons_[static_cast<size_t>(i)]->SetPosition(d.x, d.y);
    }
    point_.Release();
    pointMask_.Release();
    if (!point_.SetSize(48, 48) || !point_.Create() || !pointMask_.SetSize(48, 48) || !pointMask_.Create())
        throw std::runtime_error("TMapUnit::Create Alloc Error");
    state_ = 1;
}

void TMapUnit::SetEnabled(const std::array<bool, kDestinations>& enabled)
{
    enabled_ = enabled;
    // Remembers the all-off case, so ShowMap can fall back to destination 0.
    noneEnabled_ = std::none_of(enabled.begin(), enabled.end(), [](bool on) { return on; });
}

void TMapUnit::EnableFromState(const TGameState& state)
{
    std::array<bool, kDestinations> enabled{};
    // Any non-zero flag enables its destination.
    for (int32_t i = 0; i < kDestinations; ++i)
        enabled[static_cast<size_t>(i)] = state.mapFlags[i] != 0;
    SetEnabled(enabled);
}

void TMapUnit::ShowMap()
{
    // With nothing enabled, destination 0 is turned on, so the map always offers a button. The
    // change stays in enabled_ until the next SetEnabled.
    if (noneEnabled_) {
        enabled_[0] = true;
        noneEnabled_ = false;
    }
    hovered_ = -1;
    thumbShown_ = -1;
    chosen_ = -1;
    LoadPicture(*mapWin_, "MapFrame.png", files_);
    LoadPicture(*thumb_, "MapTN.png", files_);
    // One point picture for all ten buttons.
    std::unique_ptr<LuImage> point;
    std::unique_ptr<LuAlpha> mask;
    const bool havePoint = files_ && CreateImageFromFile("MapPoint.png", *files_, point, mask);
    if (!havePoint)
        os::DebugOut("map: picture missing: MapPoint.png");
    // Button 0 owns the loaded point image; the other nine only share its image, mask and draw
    // mode. If loading failed, the buttons keep whatever image they had.
    for (int32_t i = 0; i < kDestinations; ++i) {
        LuStdButton* b = buttons_[static_cast<size_t>(i)];
        if (havePoint) {
            if (i == 0) {
                b->AdoptLoadedImage(std::move(point), std::move(mask));
            } else {
                b->SetImage(buttons_[0]->Image());
                b->SetMask(buttons_[0]->Mask());
                b->SetDrawMode(buttons_[0]->DrawMode());
            }
        }
        if (enabled_[static_cast<size_t>(i)])
            b->Show();
        else
            b->Hide();
    }
    thumb_->Hide();
    mapWin_->Show();
    state_ = 1;
    traced_ = true;
    PlayTrace().UnitStart("map");
}

void TMapUnit::HideMap()
{
    // Runs backwards, so buttons 9..1 drop the shared pointers before button 0 frees the image.
    for (int32_t i = kDestinations - 1; i >= 0; --i) {
        LuStdButton* b = buttons_[static_cast<size_t>(i)];
        if (i == 0) {
            b->ReleaseLoadedImage();
        } else {
            b->SetImage(nullptr);
            b->SetMask(nullptr);
        }
    }
    ReleasePanelImage(*thumb_);
    ReleasePanelImage(*mapWin_);
    mapWin_->Hide();
    state_ = 1;
    // Ends the trace once per ShowMap, reporting the chosen index, or -1 when nothing was chosen.
    if (traced_) {
        PlayTrace().UnitEnd("map", chosen_);
        traced_ = false;
    }
}

bool TMapUnit::Shown() const
{
    return mapWin_->IsVisible();
}

int32_t TMapUnit::ThumbWidth() const
{
    return thumb_->Width();
}

int32_t TMapUnit::PointWidth() const
{
    return buttons_[0]->Width();
}

void TMapUnit::UpdateMap(int32_t frames)
{
    if (state_ != 1 || !Shown() || frames <= 0)
        return;
    const int32_t w = ThumbWidth();
    // With a point width of 48, half is 616. A destination left of that brings the thumbnail in
    // from the right edge, to stop at 1200 - w; any other brings it in from the left, to stop at
    // 80.
    const int32_t half = (kScreenW - PointWidth()) / 2;
    // While the thumbnail is hidden, a hovered destination only places it off screen (at 1280 or
    // -w) and shows it. Sliding starts on the next update.
    if (!thumb_->IsVisible()) {
        if (hovered_ < 0 || hovered_ >= kDestinations)
            return;
        thumbShown_ = hovered_;
        const Destination& d = Destinations()[static_cast<size_t>(hovered_)];
        thumb_->SetBlockIndex(d.frame);
        thumb_->SetPosition(d.x < half ? kScreenW : -w, thumb_->Y());
        thumb_->Show();
        return;
    }
    const Destination& shown = Destinations()[static_cast<size_t>(thumbShown_)];
    int32_t target = 0;
    bool leaving = false;
    // If the hover has moved or gone, the thumbnail leaves toward the nearer edge, judged by
    // comparing its x with (1280 - w) / 2, and hides when it arrives. A newly hovered destination
    // gets its thumbnail on a later update.
    if (hovered_ == thumbShown_) {
        target = shown.x < half ? 1200 - w : 80;
    } else {
        leaving = true;
        target = thumb_->X() < (kScreenW - w) / 2 ? -w : kScreenW;
    }
    const int32_t x = thumb_->X();
    const int32_t step = kThumbStep * frames;
    // The move is clamped so it never overshoots. For example, with w 400, x 1280 and target 800,
    // two frames give a step of 64 and next = 1216.
    const int32_t next = x < target ? std::min(target, x + step) : std::max(target, x - step);
    thumb_->SetPosition(next, thumb_->Y());
    if (leaving && next == target) {
        thumb_->Hide();
        thumbShown_ = -1;
    }
}

void TMapUnit::Send(int32_t code)
{
    // Without a listener the code is dropped.
    if (onEvent_)
        onEvent_(code);
}

void TMapUnit::EnterDestination(int32_t index)
{
    // Hidden buttons, which are the disabled destinations, cannot take the hover.
    if (index >= 0 && index < kDestinations && buttons_[static_cast<size_t>(index)]->IsVisible())
        hovered_ = index;
}

void TMapUnit::LeaveDestination()
{
    hovered_ = -1;
}

void TMapUnit::ClickDestination(int32_t index)
{
    // Only a shown map and a visible button count. chosen_ is set before kChosen is sent.
    if (index < 0 || index >= kDestinations || !Shown() || !buttons_[static_cast<size_t>(index)]->IsVisible())
        return;
    chosen_ = index;
    Send(kChosen);
}

bool TMapUnit::Keys(int32_t direction, bool confirm)
{
    if (!Shown())
        return false;
    if (confirm) {
        // Confirm with nothing hovered returns false, leaving the key to the caller.
        if (hovered_ < 0)
            return false;
        ClickDestination(hovered_);
        return true;
    }
    if (direction < 0)
        return false;
    // Only visible buttons take part, measured in screen coordinates. index maps each box back to
    // its destination, and from is the hovered button's position among the boxes.
    std::vector<focus_nav::Box> boxes;
    std::vector<int32_t> index;
    int32_t from = -1;
    for (int32_t i = 0; i < kDestinations; ++i) {
        const LuStdButton* b = buttons_[static_cast<size_t>(i)];
        if (!b->IsVisible())
            continue;
        if (i == hovered_)
            from = static_cast<int32_t>(boxes.size());
        int32_t x = 0, y = 0;
        b->LocalToScreen(x, y);
        boxes.push_back({x, y, b->Width(), b->Height()});
        index.push_back(i);
    }
    if (boxes.empty())
        return false;
    // With nothing hovered, the first visible button is taken whatever the direction.
    const int32_t next = from < 0 ? 0 : focus_nav::Nearest(boxes, from, direction);
    if (next < 0)
        return true;  // nothing that way: the key is still the map's
    const int32_t chosen = index[static_cast<size_t>(next)];
    EnterDestination(chosen);
    // The pointer goes to the point too; its move comes back as mouse input over the same button.
    const focus_nav::Box& box = boxes[static_cast<size_t>(next)];
    // The pointer is moved to the centre of the chosen button.
    host_.MovePointer(box.x + box.width / 2, box.y + box.height / 2);
    return true;
}

void TMapUnit::OnClick(LuEvent* event, bool*)
{
    ClickDestination(TagOf(event));
}

void TMapUnit::OnButtonDown(LuMouseDownEvent* event, bool*)
{
    // Button 1 on a destination sends the same kRightPress as on the empty map.
    if (event->button == 1)
        Send(kRightPress);
}

void TMapUnit::OnEnter(LuEvent* event, bool*)
{
    EnterDestination(TagOf(event));
}

void TMapUnit::OnLeave(LuEvent*, bool*)
{
    LeaveDestination();
}

void TMapUnit::OnMapDown(LuMouseDownEvent* event, bool*)
{
    // Presses on a destination button are the button's own.
    if (event->target != mapWin_)
        return;
    // On the empty map, button 0 sends kLeftPress and button 1 sends kRightPress; other buttons
    // send nothing.
    if (event->button == 0)
        Send(kLeftPress);
    else if (event->button == 1)
        Send(kRightPress);
}
