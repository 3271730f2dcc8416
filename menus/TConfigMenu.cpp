/*
 * Builds the settings screen from the kEntries layout table. The constructor creates a button,
 * slider or number panel for each entry and looks up the controls each value and choice uses.
 * Initialize loads the parts sheet CfgParts.png, from which Place cuts every panel's image. Values
 * are read and written directly in the host's window settings and game config through Raw, SetRaw,
 * ChoiceValue and SetChoice. Every change is pushed back to the screen through ShowValue and
 * ShowChoices. The timing rows belong to TConfigMenuTiming, which is placed, refreshed, reset and
 * released together with the screen. The exit button writes the settings and reports kClosed
 * through the result callback.
 */
#include "menus/TConfigMenu.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuImageLoad.h"
#include "engine/ui/LuPanelLoad.h"
#include "game/host/Settings.h"
#include "menus/MenuParts.h"
#include "menus/TConfigMenuLayout.h"
#include "menus/TConfigMenuTiming.h"
#include "music/TOffsetCalibrationScreen.h"
#include "platform/TDInputUnit.h"

using namespace config_layout;

namespace {
// GetDirection values that step a focused slider.
constexpr int32_t kDirRight = 2;
constexpr int32_t kDirLeft = 6;
}  // namespace

namespace {
constexpr int32_t kSoundChoice = 6;
constexpr int32_t kSoundRefuse = 9;
// WindowMode value that DispWindowClick requests. DispFullClick requests mode 1 or 0 instead.
constexpr int32_t kWindowed = 2;
}  // namespace

TConfigMenu::TConfigMenu(TUnitHost& host) : TGameUnit(host, "ConfigMenu")
{
    root_ = CreatePanel("ConfigPanel");
    sample_ = CreatePanel("MesBoxSample");
    // panels_ follows kEntries order, and each entry's kind picks the panel class.
    for (const Entry& e : kEntries) {
        switch (e.kind) {
        case kButton: panels_.push_back(CreateButton(e.name)); break;
        case kSlider: panels_.push_back(CreatePanel(e.name)); break;
        case kNumber: panels_.push_back(CreateNum(e.name)); break;
        }
    }
    LinkParents();
    for (int32_t v = 0; v < kValueCount; ++v) {
        const ValueControls& c = kValues[v];
        // dynamic_cast gives null for a missing name or a panel of another kind; Listen, ShowValue
        // and the draw code check each one before use.
        sliders_[v] = dynamic_cast<LuStdPanel*>(Panel(c.slider));
        lefts_[v] = dynamic_cast<LuStdButton*>(Panel(c.left));
        rights_[v] = dynamic_cast<LuStdButton*>(Panel(c.right));
        // A value with no number display leaves its slot in numbers_ null.
        numbers_[v] = c.number ? dynamic_cast<LuStdNum*>(Panel(c.number)) : nullptr;
    }
    for (const config_layout::Choice& c : kChoices)
        choices_.push_back({dynamic_cast<LuStdButton*>(Panel(c.name)), {static_cast<Group>(c.group), c.value}});
    defaults_ = {dynamic_cast<LuStdButton*>(Panel("SysBtnNormalSet")),
                 dynamic_cast<LuStdButton*>(Panel("AdvBtnNormalSet")),
                 dynamic_cast<LuStdButton*>(Panel("MusicBtnNormalSet"))};
    dispFull_ = dynamic_cast<LuStdButton*>(Panel("DispFullBtn"));
    dispWindow_ = dynamic_cast<LuStdButton*>(Panel("DispWindowBtn"));
    exit_ = dynamic_cast<LuStdButton*>(Panel("BtnExit"));
    // The timing rows are built under root_.
    timing_ = std::make_unique<TConfigMenuTiming>(host, *root_);
    root_->Hide();
}

TConfigMenu::~TConfigMenu()
{
    if (started_)
        Finish();
    // timing_ is destroyed before root_ leaves its parent.
    timing_.reset();
    if (root_->ParentPanel())
        root_->ParentPanel()->RemoveChildPanel(root_.get());
}

bool TConfigMenu::Initialize()
{
    resFiles_ = host_.GameFiles();
    // Reset first so a retry doesn't keep a sheet from an earlier start.
    sheet_.reset();
    sheetMask_.reset();
    if (resFiles_ == nullptr || !CreateImageFromFile("CfgParts.png", *resFiles_, sheet_, sheetMask_)) {
        menu_parts::DebugLine("config menu: CfgParts.png is missing\n");
        return false;
    }
    // Place needs the sheet loaded above.
    Place();
    menu_parts::LoadOwnPicture(*root_, resFiles_);
    menu_parts::LoadOwnPicture(*sample_, resFiles_);
    sample_->SetDrawCallback(LuMakeCallback<bool, const LuStdDrawParam*>(
        [this](const LuStdDrawParam* p) { return MesBoxSampleDraw(p); }));
    Listen();
    // Run after Place so the timing buttons exist when the focus list is built.
    FocusTargets();
    if (LuStdPanel* root = host_.RootPanel(); root && !root_->ParentPanel()) {
        root->AddChildPanel(root_.get());
        root_->ActivateTree();
        root_->Hide();
    }
    Refresh();
    started_ = true;
    return true;
}

void TConfigMenu::Finish()
{
    ReleasePanelImage(*root_);
    ReleasePanelImage(*sample_);
    // Every panel points into the sheet, so these pointers are cleared before sheet_ is freed.
    for (auto& panel : panels_) {
        panel->SetImage(nullptr);
        panel->SetMask(nullptr);
    }
    timing_->Release();
    sheet_.reset();
    sheetMask_.reset();
    started_ = false;
}

LuDisplayPanel* TConfigMenu::UnitPanel() { return root_.get(); }

bool TConfigMenu::CutFromSheet(LuStdPanel& panel, int32_t part)
{
    // A bad part index leaves the panel untouched and returns false.
    if (part < 0 || part >= static_cast<int32_t>(std::size(kParts)))
        return false;
    const Part& p = kParts[part];
    panel.SetImage(sheet_.get());
    panel.SetMask(sheetMask_.get());
    panel.SetDrawMode(sheetMask_ ? LuDrawMode::kMask : LuDrawMode::kCopy);
    // The rect spans all cells stacked vertically (height × cells, for example 20 × 3 = 60 rows),
    // while Place sizes the panel to one cell.
    panel.SetImageRect(p.x, p.y, p.width, p.height * p.cells);
    return true;
}

void TConfigMenu::Place()
{
    for (const Entry& e : kEntries) {
        auto* panel = dynamic_cast<LuStdPanel*>(Panel(e.name));
        if (panel == nullptr)
            continue;
        panel->SetPosition(e.x, e.y);
        if (e.kind == kSlider) {
            // Sliders take no part from the sheet; SliderDraw paints only the knob.
            panel->SetSize(kSliderWidth, kSliderHeight);
            panel->SetDrawCallback(LuMakeCallback<bool, const LuStdDrawParam*>(
                [this](const LuStdDrawParam* p) { return SliderDraw(p); }));
            continue;
        }
        CutFromSheet(*panel, e.part);
        const Part& part = kParts[e.part];
        if (e.kind == kNumber) {
            // APlayNum shows four digits and the others three. The panel is digits × part width
            // wide, for example 4 × 12 = 48.
            const int32_t digits = std::strcmp(e.name, "APlayNum") == 0 ? 4 : 3;
            auto* number = static_cast<LuStdNum*>(panel);
            number->SetColumn(digits);
            panel->SetSize(digits * part.width, part.height);
        } else {
            panel->SetSize(part.width, part.height);
            static_cast<LuStdButton*>(panel)->Refresh();
        }
    }
    // The timing rows cut their images from the same sheet.
    timing_->Place(sheet_.get(), sheetMask_.get());
}

void TConfigMenu::Listen()
{
    for (int32_t v = 0; v < kValueCount; ++v) {
        if (lefts_[v]) {
            // Left arrows are tagged v and right arrows v + kValueCount; ArrowClick decodes these
            // tags with % and >=.
            lefts_[v]->SetTag(v);
            lefts_[v]->Listen(this, &TConfigMenu::ArrowClick);
        }
        if (rights_[v]) {
            rights_[v]->SetTag(v + kValueCount);
            rights_[v]->Listen(this, &TConfigMenu::ArrowClick);
        }
        if (sliders_[v]) {
            sliders_[v]->SetTag(v);
            sliders_[v]->Listen(this, &TConfigMenu::SliderMouseDown);
            sliders_[v]->Listen(this, &TConfigMenu::SliderMouseMove);
        }
    }
    for (size_t i = 0; i < choices_.size(); ++i) {
        if (LuStdButton* button = choices_[i].first) {
            // The tag is the index into choices_ that ChoiceClick reads back.
            button->SetTag(static_cast<int32_t>(i));
            button->Listen(this, &TConfigMenu::ChoiceClick);
        }
    }
    for (int32_t g = 0; g < 3; ++g) {
        if (defaults_[g]) {
            // Tags 0..2 pick the SetDefaults group: volumes, adventure settings, then music.
            defaults_[g]->SetTag(g);
            defaults_[g]->Listen(this, &TConfigMenu::DefaultsClick);
        }
    }
    if (dispFull_)
        dispFull_->Listen(this, &TConfigMenu::DispFullClick);
    if (dispWindow_)
        dispWindow_->Listen(this, &TConfigMenu::DispWindowClick);
    if (exit_)
        exit_->Listen(this, &TConfigMenu::BtnExitClick);
    // The window mode is redrawn on each tick of the root panel as well as each frame.
    root_->Listen(LuEventType::kTick, this, &TConfigMenu::ConfigPanelAnime);
}

// ---- overlay ----

void TConfigMenu::Open(int32_t /*mode*/)
{
    // The focus is cleared so the page opens with nothing focused.
    focus_.Clear();
    Refresh();
    // Moves the page to the end of its parent's children.
    if (LuDisplayPanel* parent = root_->ParentPanel())
        parent->SetChildIndex(root_.get(), static_cast<int32_t>(parent->children().size()));
    // Whoever opens the page reports it to the play trace: the game flow when the title runs it as
    // a screen, the adventure when it lays it over the story.
    root_->Show();
}

void TConfigMenu::Close()
{
    // Timing is closed even when the page is already hidden.
    timing_->Close();
    if (!root_->IsVisible())
        return;
    root_->Hide();
}

void TConfigMenu::Frame(int32_t pulses)
{
    // The window mode can change outside this menu, so the buttons are updated every frame.
    if (pulses > 0)
        ShowWindowMode();
    // The keys that step the calibration (its Escape among them) are its own, also in the frame
    // it closes on.
    const bool calibrating = timing_->Calibration().IsOpen();
    timing_->Frame(pulses);
    // Keys go to the focus only while the page is visible.
    if (!calibrating && root_->IsVisible())
        FocusKeys(host_.Input());
}

// ---- keys ----

// Every button and slider in the order of the form, then the timing rows' buttons.
void TConfigMenu::FocusTargets()
{
    std::vector<LuDisplayPanel*> targets;
    for (const Entry& e : kEntries) {
        // Number displays can't be focused.
        if (e.kind == kNumber)
            continue;
        if (LuDisplayPanel* panel = dynamic_cast<LuDisplayPanel*>(Panel(e.name)))
            targets.push_back(panel);
    }
    for (LuDisplayPanel* button : {timing_->OffsetLeft(), timing_->OffsetRight(), timing_->CalibrateButton(),
                                   timing_->StampsOn(), timing_->StampsOff()})
        targets.push_back(button);
    focus_.SetTargets(std::move(targets));
}

void TConfigMenu::FocusKeys(TDInputUnit* input)
{
    if (input == nullptr)
        return;
    LuDisplayPanel* focused = focus_.Focused();
    const auto slider = std::find(sliders_.begin(), sliders_.end(), focused);
    // A focused slider takes left and right itself and swallows confirm. Every other key, cancel
    // included, goes to the shared focus keys.
    if (focused != nullptr && slider != sliders_.end()) {
        // A slider steps as its arrows do; a press on it would set it from where it is pressed.
        const int32_t direction = input->GetDirection();
        if (direction == kDirRight || direction == kDirLeft) {
            StepValue(static_cast<Value>(slider - sliders_.begin()), direction == kDirRight);
            return;
        }
        if (input->IsPressed(0))
            return;
    }
    // exit_ is the close button, so cancel leaves the way the exit button does.
    menu_parts::FocusKeys(focus_, input, exit_);
}

// ---- values ----

int32_t TConfigMenu::Raw(Value value) const
{
    const TWindowSettings& w = host_.WindowSettings();
    const TGameConfig& c = host_.Config();
    switch (value) {
    case kBgm: return w.volumeBgm;
    case kVoice: return w.volumeVoice;
    case kSe: return w.volumeSe;
    case kRear: return w.volumeRear;
    case kTextSpeed: return c.userTextSpeed;
    case kMesBox: return c.mesBoxTrans;
    case kAutoWait: return c.autoPlayWait;
    case kMainPlay: return c.volumeMainPlay;
    case kKeyboard: return c.volumeKeyboard;
    // Unknown values read as 0.
    default: return 0;
    }
}

void TConfigMenu::SetRaw(Value value, int32_t v)
{
    TWindowSettings& w = host_.WindowSettings();
    TGameConfig& c = host_.Config();
    switch (value) {
    case kBgm: w.volumeBgm = v; break;
    case kVoice: w.volumeVoice = v; break;
    case kSe: w.volumeSe = v; break;
    case kRear: w.volumeRear = v; break;
    case kTextSpeed: c.userTextSpeed = v; break;
    case kMesBox: c.mesBoxTrans = v; break;
    case kAutoWait: c.autoPlayWait = v; break;
    case kMainPlay: c.volumeMainPlay = v; break;
    case kKeyboard: c.volumeKeyboard = v; break;
    default: return;
    }
    // This relies on the enum order: only the four volumes up to kRear live in the window settings
    // and need ApplyVolumes.
    if (value <= kRear)
        host_.ApplyVolumes();
    ShowValue(value);
}

int32_t TConfigMenu::SliderValue(Value value) const
{
    // Text speed is inverted so the knob moves right as the text gets faster; for example, a raw
    // 30 puts the knob at 70.
    if (value == kTextSpeed)
        return 100 - std::clamp(Raw(kTextSpeed), 0, 100);
    return std::clamp(Raw(value), 0, kValues[value].maximum);
}

void TConfigMenu::StepValue(Value value, bool up)
{
    const int32_t v = Raw(value);
    if (value == kTextSpeed) {
        // The left arrow slows the text (a higher value), the right arrow speeds it up.
        if (!up && v < 100)
            SetRaw(value, v + 1);
        else if (up && v > 0)
            SetRaw(value, v - 1);
    } else if (value == kAutoWait) {
        // Auto wait moves in hundreds within 0..5000. From 1250, down gives 1249 / 100 * 100 =
        // 1200, and up gives 1350 / 100 * 100 = 1300.
        if (!up && v > 0)
            SetRaw(value, std::min((v - 1) / 100 * 100, 5000));
        else if (up && v < 5000)
            SetRaw(value, std::max((v + 100) / 100 * 100, 0));
    } else {
        // Other values step by one within 0..100.
        if (!up && v > 0)
            SetRaw(value, std::min(v - 1, 100));
        else if (up && v < 100)
            SetRaw(value, std::max(v + 1, 0));
    }
}

void TConfigMenu::SetFromSlider(Value value, int32_t x)
{
    // The press position is shifted by 8 and clamped to 0..kKnobTravel, then scaled with integer
    // division. A press halfway along gives half the maximum, rounded down.
    x = std::clamp(x - 8, 0, kKnobTravel);
    if (value == kTextSpeed)
        SetRaw(value, 100 - x * 100 / kKnobTravel);
    else
        SetRaw(value, x * kValues[value].maximum / kKnobTravel);
}

int32_t TConfigMenu::KnobX(Value value) const
{
    // The inverse of SetFromSlider, giving the knob offset 0..kKnobTravel; it divides by the
    // value's maximum.
    return SliderValue(value) * kKnobTravel / kValues[value].maximum;
}

int32_t TConfigMenu::ChoiceValue(Group group) const
{
    const TGameConfig& c = host_.Config();
    switch (group) {
    // Bool settings read as 0 or 1 so they compare with the choice values. An unknown group reads
    // -1, which matches no button.
    case kEffect: return c.simpleDisplay ? 1 : 0;
    case kPlace: return c.showPlaceName ? 1 : 0;
    case kAutoAdv: return c.avgAutoMode;
    case kAutoFree: return c.musicAutoMode;
    case kRank: return c.musicRankMode;
    case kWord: return c.musicWordMode;
    case kAnime: return c.musicAnime ? 1 : 0;
    default: return -1;
    }
}

void TConfigMenu::SetChoice(Group group, int32_t v)
{
    TGameConfig& c = host_.Config();
    switch (group) {
    case kEffect: c.simpleDisplay = v != 0; break;
    case kPlace: c.showPlaceName = v != 0; break;
    case kAutoAdv: c.avgAutoMode = v; break;
    case kAutoFree: c.musicAutoMode = v; break;
    case kRank: c.musicRankMode = v; break;
    case kWord: c.musicWordMode = v; break;
    case kAnime: c.musicAnime = v != 0; break;
    default: return;
    }
    // All choice buttons are reselected, so the others in the same group are deselected.
    ShowChoices();
}

// ---- showing ----

void TConfigMenu::ShowValue(Value value)
{
    if (numbers_[value])
        numbers_[value]->SetNumber(std::max(Raw(value), 0));
    if (sliders_[value])
        sliders_[value]->InvalidateAll();
    // The sample's opacity follows mesBoxTrans, so the sample is redrawn too.
    if (value == kMesBox)
        sample_->InvalidateAll();
}

void TConfigMenu::ShowChoices()
{
    for (auto& [button, choice] : choices_) {
        if (button)
            button->SetSelected(ChoiceValue(choice.first) == choice.second);
    }
}

void TConfigMenu::ShowWindowMode()
{
    const bool windowed = host_.WindowMode() == kWindowed;
    if (dispFull_) {
        // The full-screen button is enabled only when mode 0 is available.
        dispFull_->SetEnabled(host_.IsWindowModeAvailable(0));
        dispFull_->SetSelected(!windowed);
    }
    if (dispWindow_)
        dispWindow_->SetSelected(windowed);
}

void TConfigMenu::Refresh()
{
    for (int32_t v = 0; v < kValueCount; ++v)
        ShowValue(static_cast<Value>(v));
    ShowChoices();
    ShowWindowMode();
    timing_->Refresh();
}

void TConfigMenu::SetDefaults(int32_t group)
{
    TWindowSettings& w = host_.WindowSettings();
    TGameConfig& c = host_.Config();
    // Default-constructed settings supply the default values.
    const TWindowSettings ws;
    const TGameConfig gc;
    // Group 0 resets the volumes and group 1 the adventure settings. Any other group, 2 included,
    // resets the music settings and the timing rows.
    if (group == 0) {
        w.volumeVoice = ws.volumeVoice;
        w.volumeBgm = ws.volumeBgm;
        w.volumeSe = ws.volumeSe;
        w.volumeRear = ws.volumeRear;
        host_.ApplyVolumes();
    } else if (group == 1) {
        c.userTextSpeed = gc.userTextSpeed;
        c.mesBoxTrans = gc.mesBoxTrans;
        c.autoPlayWait = gc.autoPlayWait;
        c.simpleDisplay = false;
        c.showPlaceName = false;
    } else {
        c.volumeMainPlay = gc.volumeMainPlay;
        c.volumeKeyboard = gc.volumeKeyboard;
        c.avgAutoMode = 0;
        c.musicAutoMode = 0;
        c.musicRankMode = 0;
        c.musicWordMode = 1;
        c.musicAnime = true;
        timing_->SetDefaults();
    }
    Refresh();
}

// ---- drawing ----

bool TConfigMenu::SliderDraw(const LuStdDrawParam* p)
{
    if (p == nullptr || p->dest == nullptr || p->panel == nullptr || !sheet_)
        return true;
    // The tag is clamped so a bad tag can't index past kValues.
    const Value value = static_cast<Value>(std::clamp(p->panel->Tag(), 0, kValueCount - 1));
    const Part& knob = kParts[kKnobPart];
    const int32_t kx = KnobX(value);
    const LuRect knobRect{kx, 0, kx + knob.width, knob.height};
    // The knob's rect in panel coordinates, intersected with the area being redrawn; only that
    // overlap is copied.
    const LuRect area = LuIntersect(knobRect, LuRect{p->x, p->y, p->x + p->width, p->y + p->height});
    if (area.IsEmpty())
        return true;
    const int32_t dx = p->destX + (area.left - p->x), dy = p->destY + (area.top - p->y);
    // The knob sits at the top of the slider, so the sheet row is offset by area.top alone.
    const int32_t sx = knob.x + (area.left - kx), sy = knob.y + area.top;
    if (sheetMask_)
        p->dest->BlitAlpha(dx, dy, *sheet_, sx, sy, area.Width(), area.Height(), *sheetMask_);
    else
        p->dest->Blit(dx, dy, *sheet_, sx, sy, area.Width(), area.Height());
    return true;
}

bool TConfigMenu::MesBoxSampleDraw(const LuStdDrawParam* p)
{
    LuBaseImage* picture = sample_->Image();
    if (p == nullptr || p->dest == nullptr || picture == nullptr)
        return true;
    // Opacity from 0 to 128: transparency 0 gives 128, 25 gives 96, and 100 gives 0, which draws
    // nothing.
    const int32_t o = (100 - std::clamp(host_.Config().mesBoxTrans, 0, 100)) * 128 / 100;
    const int32_t w = std::min(p->width, picture->Width() - p->x);
    const int32_t h = std::min(p->height, picture->Height() - p->y);
    if (o <= 0 || w <= 0 || h <= 0)
        return true;
    // Only full opacity (128) takes the plain copy.
    if (o > 127) {
        p->dest->Blit(p->destX, p->destY, *picture, p->x, p->y, w, h);
    } else if (LuBaseAlpha* mask = sample_->Mask()) {
        p->dest->BlitAlphaFade(p->destX, p->destY, *picture, p->x, p->y, w, h, *mask, o);
    } else {
        p->dest->BlendInto(p->destX, p->destY, *picture, p->x, p->y, w, h, o);
    }
    return true;
}

// ---- listeners ----

void TConfigMenu::ArrowClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    auto* button = dynamic_cast<LuStdButton*>(event->currentTarget);
    if (button == nullptr)
        return;
    const int32_t tag = button->Tag();
    // Tags below kValueCount are left arrows (down); the rest are right arrows (up).
    StepValue(static_cast<Value>(tag % kValueCount), tag >= kValueCount);
}

void TConfigMenu::SliderMouseDown(LuMouseDownEvent* event, bool* /*handled*/)
{
    auto* slider = dynamic_cast<LuDisplayPanel*>(event->currentTarget);
    if (slider != nullptr && event->button == 0)
        SetFromSlider(static_cast<Value>(slider->Tag()), event->x);
}

void TConfigMenu::SliderMouseMove(LuMouseMoveEvent* event, bool* /*handled*/)
{
    auto* slider = dynamic_cast<LuDisplayPanel*>(event->currentTarget);
    if (slider != nullptr && (event->buttons & 8) != 0)
        SetFromSlider(static_cast<Value>(slider->Tag()), event->x);
}

void TConfigMenu::ChoiceClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    auto* button = dynamic_cast<LuStdButton*>(event->currentTarget);
    // Tags outside choices_ are ignored.
    if (button == nullptr || button->Tag() < 0 || button->Tag() >= static_cast<int32_t>(choices_.size()))
        return;
    menu_parts::PlaySound(host_, kSoundChoice);
    const auto& choice = choices_[button->Tag()].second;
    SetChoice(choice.first, choice.second);
}

void TConfigMenu::DispFullClick(LuMouseClickEvent* /*event*/, bool* /*handled*/)
{
    // From windowed, mode 1 is requested if available, otherwise mode 0. When not windowed, or
    // neither is available, the refuse sound plays.
    if (host_.WindowMode() == kWindowed && host_.IsWindowModeAvailable(1)) {
        menu_parts::PlaySound(host_, kSoundChoice);
        host_.RequestWindowMode(1);
    } else if (host_.WindowMode() == kWindowed && host_.IsWindowModeAvailable(0)) {
        menu_parts::PlaySound(host_, kSoundChoice);
        host_.RequestWindowMode(0);
    } else {
        menu_parts::PlaySound(host_, kSoundRefuse);
    }
    ShowWindowMode();
}

void TConfigMenu::DispWindowClick(LuMouseClickEvent* /*event*/, bool* /*handled*/)
{
    // Clicking while already windowed only plays the refuse sound.
    if (host_.WindowMode() != kWindowed) {
        menu_parts::PlaySound(host_, kSoundChoice);
        host_.RequestWindowMode(kWindowed);
    } else {
        menu_parts::PlaySound(host_, kSoundRefuse);
    }
    ShowWindowMode();
}

void TConfigMenu::DefaultsClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    auto* button = dynamic_cast<LuStdButton*>(event->currentTarget);
    if (button == nullptr)
        return;
    menu_parts::PlaySound(host_, kSoundRefuse);
    // Any tag is passed through; tags other than 0 and 1 reset the music group.
    SetDefaults(button->Tag());
}

void TConfigMenu::BtnExitClick(LuMouseClickEvent* /*event*/, bool* /*handled*/)
{
    menu_parts::PlaySound(host_, kSoundRefuse);
    // The settings reach the file now, whoever opened the menu; the file is replaced whole, so a
    // failed write keeps the previous one.
    if (!host_.WriteSettings())
        menu_parts::DebugLine("config menu: the settings file could not be written\n");
    if (callback_) {
        // A copy is called, so the callback may reset or replace callback_ while it runs.
        ResultCallback callback = callback_;
        callback(kClosed);
    }
}

void TConfigMenu::ConfigPanelAnime(LuEvent* /*event*/, bool* /*handled*/) { ShowWindowMode(); }

// These accessors use at(), so an out-of-range value throws.
LuStdPanel* TConfigMenu::Slider(Value value) const { return sliders_.at(value); }
LuStdButton* TConfigMenu::LeftArrow(Value value) const { return lefts_.at(value); }
LuStdButton* TConfigMenu::RightArrow(Value value) const { return rights_.at(value); }
LuStdNum* TConfigMenu::Number(Value value) const { return numbers_.at(value); }

LuStdButton* TConfigMenu::Choice(const std::string& name) const
{
    // Finds any panel by name; null when it isn't a button.
    return dynamic_cast<LuStdButton*>(Panel(name));
}
