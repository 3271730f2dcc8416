/*
 * Builds the music game's audio offset and key timestamp rows in code, not from the form, and runs
 * the offset calibration screen over the same root panel. The constructor makes the labels, value
 * text and buttons, adds them to the root panel, attaches the calibration screen and wires the
 * clicks. Place gives the buttons their looks from the sheet, and Release takes them away again.
 * Each click writes the host's config directly and then calls Refresh, which works out the
 * selection, the arrows' enabled state and the text again from that config.
 */
#include "menus/TConfigMenuTiming.h"

#include <algorithm>
#include <string>

#include "engine/base/LuStr.h"
#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/ui/LuStdPanel.h"
#include "engine/ui/LuStdText.h"
#include "game/host/Settings.h"
#include "game/host/TUnitHost.h"
#include "menus/MenuParts.h"
#include "menus/TConfigMenuLayout.h"
#include "music/TOffsetCalibrationScreen.h"
#include "music/TextPicture.h"

namespace {

// The sound that the timestamp choices and the calibrate button play through
// menu_parts::PlaySound.
constexpr int32_t kSoundChoice = 6;
// Indices into config_layout::kParts: the same ON/OFF choice looks and left/right arrows that the
// screen's other rows use.
constexpr int32_t kOnPart = 4, kOffPart = 5, kLeftPart = 13, kRightPart = 14;
// Must agree with kChineseCodePage: Narrow encodes the text in that code page, and the font is
// asked for the matching charset.
constexpr uint8_t kChineseCharset = 134;
constexpr int32_t kChineseCodePage = 936;
constexpr int32_t kLabelSize = 20;
constexpr uint32_t kLabelColour = 0xE6E6EE;

// Where the two rows stand: the offset under the animation row, the timestamps under it (Close
// has the row at the foot of the screen to itself).
constexpr int32_t kOffsetRowY = 572, kStampsRowY = 629;
// The labels are right-aligned, so their right edges sit at these x values and each label grows
// leftward.
constexpr int32_t kOffsetLabelRight = 870, kStampsLabelRight = 836;
// Left arrow 879 plus part 13's width of 14 ends at 893, the value text runs from 895 to 975, and
// the right arrow starts at 977.
constexpr int32_t kLeftArrowX = 879, kValueX = 895, kValueWidth = 80, kRightArrowX = 977;
constexpr int32_t kCalibrateX = 1046, kButtonWidth = 96, kButtonHeight = 40;
constexpr int32_t kStampsOnX = 845, kStampsOffX = 945;

// Every string shown, including the one Refresh sets, passes through here so that it matches the
// font's charset.
LuStrA Narrow(const std::string& utf8)
{
    return LuStrW::FromUtf8(utf8).ToAnsi(kChineseCodePage);
}

// A line of text in the Chinese face; a label is placed so that it ends at `right`.
std::unique_ptr<LuStdText> MakeText(const std::string& utf8, int32_t x, int32_t y, int32_t width, bool centred)
{
    auto text = std::make_unique<LuStdText>();
    text->SetPosition(x, y);
    // Four pixels taller than the font so the glyphs are not clipped.
    text->SetSize(width, kLabelSize + 4);
    text->SetFontSize(kLabelSize);
    text->SetColour(kLabelColour);
    text->SetAntiAlias(true);
    text->SetCentering(centred);
    text->FontDesc().charset = kChineseCharset;
    text->FontDesc().faceName = LuStrA("SimHei");
    text->SetMouseControl(false);
    text->SetText(Narrow(utf8));
    return text;
}

// For example, a four-character label is 8 bytes, giving 8 * 20 / 2 = 80 pixels, so at right 870
// it starts at x 790, and at y 572 + (40 - 20 - 4) / 2 = 580.
std::unique_ptr<LuStdText> MakeLabel(const std::string& utf8, int32_t right, int32_t rowY)
{
    // Two bytes a character in the code page, each character one font size wide.
    const int32_t width = Narrow(utf8).Length() * kLabelSize / 2;
    return MakeText(utf8, right - width, rowY + (kButtonHeight - kLabelSize - 4) / 2, width, false);
}

// A button whose picture has the looks of the sheet's buttons: normal, then (choice) selected and
// pressed, or (arrow) hovered and pressed, then disabled.
std::unique_ptr<LuStdButton> MakeButton(bool choice)
{
    auto button = std::make_unique<LuStdButton>();
    // Choice buttons show cell 1 while selected, because Refresh drives them with SetSelected;
    // arrows show it on focus instead.
    if (choice)
        button->SetPatSelected(1);
    else
        button->SetPatFocus(1);
    button->SetPatDown(1);
    button->SetPatDisable(1);
    button->SetAutoFocus(true);
    return button;
}

// The image rect spans all the stacked cells while the button is one cell in size. For example,
// part 13 gives a rect of 14x64 and a size of 14x16. With a mask the button draws masked,
// otherwise it copies.
void Cut(LuStdButton& button, LuBaseImage* sheet, LuBaseAlpha* mask, int32_t part)
{
    const config_layout::Part& p = config_layout::kParts[part];
    button.SetImage(sheet);
    button.SetMask(mask);
    button.SetDrawMode(mask ? LuDrawMode::kMask : LuDrawMode::kCopy);
    button.SetImageRect(p.x, p.y, p.width, p.height * p.cells);
    button.SetSize(p.width, p.height);
    button.Refresh();
}

std::string OffsetWords(int32_t ms)
{
    // Zero gets no sign, and negatives carry their own minus from to_string.
    return (ms > 0 ? "+" : "") + std::to_string(ms) + "毫秒";
}

}  // namespace

// The offset text shows zero until Place runs Refresh.
TConfigMenuTiming::TConfigMenuTiming(TUnitHost& host, LuStdPanel& root)
    : host_(host), root_(root), offsetLabel_(MakeLabel("音频偏移", kOffsetLabelRight, kOffsetRowY)),
      stampsLabel_(MakeLabel("按键计时", kStampsLabelRight, kStampsRowY)),
      offsetText_(MakeText(OffsetWords(0), kValueX, kOffsetRowY + 8, kValueWidth, true)),
      stampsOn_(MakeButton(true)), stampsOff_(MakeButton(true)), offsetLeft_(MakeButton(false)),
      offsetRight_(MakeButton(false)), calibrate_(std::make_unique<LuStdButton>()),
      calibrateImage_(text_picture::Button(kButtonWidth, kButtonHeight, "校准", 22)),
      calibration_(std::make_unique<TOffsetCalibrationScreen>(host))
{
    calibrate_->SetPatFocus(1);
    calibrate_->SetPatDisable(1);
    calibrate_->SetAutoFocus(true);
    calibrate_->SetImage(calibrateImage_.get());
    // Three cells stacked: normal, focus and disabled, matching the patterns set above.
    calibrate_->SetImageRect(0, 0, kButtonWidth, kButtonHeight * 3);
    calibrate_->SetSize(kButtonWidth, kButtonHeight);
    calibrate_->SetPosition(kCalibrateX, kOffsetRowY);
    calibrate_->Refresh();
    stampsOn_->SetPosition(kStampsOnX, kStampsRowY);
    stampsOff_->SetPosition(kStampsOffX, kStampsRowY);
    // Centres the arrows on the row: (40 - 16) / 2 = 12, giving y 584.
    const int32_t arrowY = kOffsetRowY + (kButtonHeight - config_layout::kParts[kLeftPart].height) / 2;
    offsetLeft_->SetPosition(kLeftArrowX, arrowY);
    offsetRight_->SetPosition(kRightArrowX, arrowY);
    // The destructor removes this same list of eight panels from the root.
    for (LuStdPanel* panel : {static_cast<LuStdPanel*>(offsetLabel_.get()), static_cast<LuStdPanel*>(stampsLabel_.get()),
                              static_cast<LuStdPanel*>(offsetText_.get()), static_cast<LuStdPanel*>(stampsOn_.get()),
                              static_cast<LuStdPanel*>(stampsOff_.get()), static_cast<LuStdPanel*>(offsetLeft_.get()),
                              static_cast<LuStdPanel*>(offsetRight_.get()), static_cast<LuStdPanel*>(calibrate_.get())})
        root_.AddChildPanel(panel);
    calibration_->Attach(root_);
    // Closing the calibration screen, whatever its result, shows the offset it may have stored.
    calibration_->SetClosedCallback([this](bool) { Refresh(); });
    Listen();
}

TConfigMenuTiming::~TConfigMenuTiming()
{
    // The calibration screen is destroyed first, while root_ and this object's panels still exist.
    calibration_.reset();
    for (LuStdPanel* panel : {static_cast<LuStdPanel*>(offsetLabel_.get()), static_cast<LuStdPanel*>(stampsLabel_.get()),
                              static_cast<LuStdPanel*>(offsetText_.get()), static_cast<LuStdPanel*>(stampsOn_.get()),
                              static_cast<LuStdPanel*>(stampsOff_.get()), static_cast<LuStdPanel*>(offsetLeft_.get()),
                              static_cast<LuStdPanel*>(offsetRight_.get()), static_cast<LuStdPanel*>(calibrate_.get())})
        root_.RemoveChildPanel(panel);
}

void TConfigMenuTiming::Listen()
{
    // The tags carry each button's meaning: 1 or 0 is read as the timestamp flag, and plus or
    // minus kOffsetStep is passed to StepOffset.
    stampsOn_->SetTag(1);
    stampsOff_->SetTag(0);
    offsetLeft_->SetTag(-kOffsetStep);
    offsetRight_->SetTag(kOffsetStep);
    stampsOn_->Listen(this, &TConfigMenuTiming::StampsClick);
    stampsOff_->Listen(this, &TConfigMenuTiming::StampsClick);
    offsetLeft_->Listen(this, &TConfigMenuTiming::OffsetClick);
    offsetRight_->Listen(this, &TConfigMenuTiming::OffsetClick);
    calibrate_->Listen(this, &TConfigMenuTiming::CalibrateClick);
}

void TConfigMenuTiming::Place(LuBaseImage* sheet, LuBaseAlpha* sheetMask)
{
    // Place must run before the buttons can be drawn, because the constructor gives them no
    // picture.
    Cut(*stampsOn_, sheet, sheetMask, kOnPart);
    Cut(*stampsOff_, sheet, sheetMask, kOffPart);
    Cut(*offsetLeft_, sheet, sheetMask, kLeftPart);
    Cut(*offsetRight_, sheet, sheetMask, kRightPart);
    // Built only once, so calling Place again does not rebuild the text.
    for (LuStdText* text : {offsetLabel_.get(), stampsLabel_.get(), offsetText_.get()})
        if (!text->IsBuilt())
            text->Build();
    calibration_->Attach(root_);
    Refresh();
}

void TConfigMenuTiming::Release()
{
    // Release clears the buttons' pointers into the sheet; Place sets them again.
    calibration_->Cancel();
    for (LuStdButton* button : {stampsOn_.get(), stampsOff_.get(), offsetLeft_.get(), offsetRight_.get()}) {
        button->SetImage(nullptr);
        button->SetMask(nullptr);
    }
}

void TConfigMenuTiming::Refresh()
{
    const TGameConfig& c = host_.Config();
    stampsOn_->SetSelected(c.musicKeyTimestamps);
    stampsOff_->SetSelected(!c.musicKeyTimestamps);
    // Only the shown value is clamped, and the stored offset is left unchanged. Each arrow is
    // disabled at its limit.
    const int32_t offset = std::clamp(c.musicAudioOffset, -kOffsetLimit, kOffsetLimit);
    offsetLeft_->SetEnabled(offset > -kOffsetLimit);
    offsetRight_->SetEnabled(offset < kOffsetLimit);
    offsetText_->SetText(Narrow(OffsetWords(offset)));
}

void TConfigMenuTiming::Frame(int32_t pulses)
{
    // The calibration screen advances only through the frames the owner forwards here.
    calibration_->Frame(pulses);
}

void TConfigMenuTiming::Close()
{
    calibration_->Cancel();
}

void TConfigMenuTiming::SetDefaults()
{
    // A default-constructed TGameConfig supplies the default values for this group.
    const TGameConfig defaults;
    host_.Config().musicKeyTimestamps = defaults.musicKeyTimestamps;
    host_.Config().musicAudioOffset = defaults.musicAudioOffset;
    Refresh();
}

void TConfigMenuTiming::StepOffset(int32_t step)
{
    int32_t& offset = host_.Config().musicAudioOffset;
    // A value off the step's grid (from calibration) moves to the next grid line.
    const int32_t clamped = std::clamp(offset, -kOffsetLimit, kOffsetLimit);
    // Adding kOffsetLimit moves the grid's origin to 0, so the division floors. Going up floors to
    // a grid line and adds a step; going down rounds up to a line and subtracts one. An on-grid
    // value therefore moves exactly one step, and an off-grid one lands on the nearest line in
    // that direction.
    const int32_t snapped = step > 0 ? (clamped + kOffsetLimit) / kOffsetStep * kOffsetStep - kOffsetLimit + kOffsetStep
                                     : (clamped + kOffsetLimit + kOffsetStep - 1) / kOffsetStep * kOffsetStep - kOffsetLimit - kOffsetStep;
    // Stepping up from the limit would give limit + step, and this clamp keeps it at the limit.
    offset = std::clamp(snapped, -kOffsetLimit, kOffsetLimit);
    Refresh();
}

void TConfigMenuTiming::StampsClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    // A click whose target is not a button is ignored and plays no sound.
    auto* button = dynamic_cast<LuStdButton*>(event->currentTarget);
    if (button == nullptr)
        return;
    menu_parts::PlaySound(host_, kSoundChoice);
    host_.Config().musicKeyTimestamps = button->Tag() != 0;
    Refresh();
}

void TConfigMenuTiming::OffsetClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    // Offset steps play no sound, unlike the choice clicks.
    if (auto* button = dynamic_cast<LuStdButton*>(event->currentTarget))
        StepOffset(button->Tag());
}

void TConfigMenuTiming::CalibrateClick(LuMouseClickEvent* /*event*/, bool* /*handled*/)
{
    menu_parts::PlaySound(host_, kSoundChoice);
    // The calibration screen's closed callback refreshes these rows when it finishes.
    calibration_->Open();
}
