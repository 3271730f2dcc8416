/*
 * Shows a box over a darkened screen that plays a generated click track, times the player's key
 * taps against it through TOffsetCalibration and proposes an audio offset. After Attach puts the
 * backdrop under a parent, Open builds the click buffer, drains old keys and starts listening. The
 * host then calls Frame each step, which ends listening once the track is over, reads keys and
 * redraws. State runs kListening, kDone, kClosed. Ok stores the proposal in the config's
 * musicAudioOffset, and Close, reached from Ok or Cancel, releases the buffer and tells the closed
 * callback whether anything was stored.
 */
#include "music/TOffsetCalibrationScreen.h"

#include "engine/base/LuMemoryStream.h"
#include "engine/image/LuImage.h"
#include "game/host/Settings.h"
#include "game/host/TPlayTrace.h"
#include "game/host/TUnitHost.h"
#include "music/ClickTrack.h"
#include "music/TextPicture.h"
#include "platform/InputKeyCodes.h"
#include "platform/TDInputUnit.h"

#include <algorithm>
#include <string>

namespace {

// Numpad Enter confirms like Space and Return.
constexpr int32_t kNumpadEnter = 0x9C;
constexpr int32_t kEscapeKey = 0x1B;   // the system key state's code
constexpr int32_t kMaxKeyBatches = 8;  // a keyboard that never runs dry cannot hold the step
constexpr int32_t kFlashMs = 120;      // a click's light stays on this long

// The box in the middle of the screen and what lies in it.
constexpr int32_t kBoxWidth = 760, kBoxHeight = 440;
// Centred on 1280x720, the box's corner is at (260, 140).
constexpr int32_t kBoxX = (1280 - kBoxWidth) / 2, kBoxY = (720 - kBoxHeight) / 2;
constexpr int32_t kBeatY = 138, kBeatSize = 32, kBeatStep = 52;
// The scale spans 600 px for -250..250 ms, 1.2 px per ms, with its zero at box x 380.
constexpr int32_t kScaleY = 214, kScaleX = 80, kScaleWidth = 600, kScaleMs = 250;
constexpr int32_t kButtonY = 372, kButtonWidth = 120, kButtonHeight = 44;
constexpr int32_t kButtonX[3] = {140, 320, 500};

constexpr uint32_t kBoxFill = 0x141630, kBoxFrame = 0x7078B0, kTitle = 0xE8C070, kText = 0xE0E0EC;
constexpr uint32_t kDim = 0x8088A8, kBeatOff = 0x2A2E50, kBeatOn = 0x7880C8, kBeatFlash = 0xFFE070;
constexpr uint32_t kTapMark = 0x60E0F0, kProposal = 0xFFD080, kWarning = 0xF09090;

bool IsLaneKey(int32_t code)
{
    // Keys in the Q..P, A..; and Z../ rows count as taps as well.
    return (code >= kDikQ && code <= kDikP) || (code >= kDikA && code <= kDikSemicolon) ||
           (code >= kDikZ && code <= kDikSlash);
}

std::string Signed(int32_t ms)
{
    // Only positive values get a "+"; to_string gives 0 and negatives their own sign.
    return (ms > 0 ? "+" : "") + std::to_string(ms);
}

}  // namespace

TOffsetCalibrationScreen::TOffsetCalibrationScreen(TUnitHost& host)
    : host_(host), clock_(host), sound_(host, clock_), calibration_(kFirstClickMs, kIntervalMs, kClicks),
      backdrop_(std::make_unique<LuStdPanel>()), box_(std::make_unique<LuStdPanel>()),
      boxImage_(text_picture::Filled(kBoxWidth, kBoxHeight, kBoxFill)), ok_(std::make_unique<LuStdButton>()),
      again_(std::make_unique<LuStdButton>()), cancel_(std::make_unique<LuStdButton>()),
      okImage_(text_picture::Button(kButtonWidth, kButtonHeight, "确定", 22)),
      againImage_(text_picture::Button(kButtonWidth, kButtonHeight, "重来", 22)),
      cancelImage_(text_picture::Button(kButtonWidth, kButtonHeight, "取消", 22))
{
    // The backdrop covers the whole 1280x720 screen and draws the tint; the box and the buttons
    // are its descendants.
    backdrop_->SetPosition(0, 0);
    backdrop_->SetSize(1280, 720);
    backdrop_->SetDrawCallback(LuMakeCallback<bool, const LuStdDrawParam*>(
        [this](const LuStdDrawParam* p) { return BackdropDraw(p); }));
    box_->SetPosition(kBoxX, kBoxY);
    box_->SetSize(kBoxWidth, kBoxHeight);
    box_->SetImage(boxImage_.get());
    backdrop_->AddChildPanel(box_.get());
    LuStdButton* buttons[3] = {ok_.get(), again_.get(), cancel_.get()};
    LuImage* images[3] = {okImage_.get(), againImage_.get(), cancelImage_.get()};
    for (int32_t i = 0; i < 3; ++i) {
        LuStdButton& b = *buttons[i];
        b.SetPatFocus(1);
        b.SetPatDisable(1);
        b.SetAutoFocus(true);
        b.SetImage(images[i]);
        // The picture is three button heights tall; focus and disabled both use pattern 1.
        b.SetImageRect(0, 0, kButtonWidth, kButtonHeight * 3);
        b.SetPosition(kButtonX[i], kButtonY);
        b.SetSize(kButtonWidth, kButtonHeight);
        b.Refresh();
        box_->AddChildPanel(&b);
    }
    ok_->Listen(this, &TOffsetCalibrationScreen::OkClick);
    again_->Listen(this, &TOffsetCalibrationScreen::AgainClick);
    cancel_->Listen(this, &TOffsetCalibrationScreen::CancelClick);
    backdrop_->Hide();
}

TOffsetCalibrationScreen::~TOffsetCalibrationScreen()
{
    // Detaching the owned panels keeps their parents from holding pointers past this object.
    if (click_ >= 0)
        sound_.ReleaseBuffer(click_);
    for (LuStdButton* b : {ok_.get(), again_.get(), cancel_.get()})
        box_->RemoveChildPanel(b);
    backdrop_->RemoveChildPanel(box_.get());
    if (LuDisplayPanel* parent = backdrop_->ParentPanel())
        parent->RemoveChildPanel(backdrop_.get());
}

void TOffsetCalibrationScreen::Attach(LuDisplayPanel& parent)
{
    // Re-attaching to the same parent does nothing; ActivateTree and then Hide leave it ready but
    // invisible.
    if (backdrop_->ParentPanel() == &parent)
        return;
    if (LuDisplayPanel* old = backdrop_->ParentPanel())
        old->RemoveChildPanel(backdrop_.get());
    parent.AddChildPanel(backdrop_.get());
    backdrop_->ActivateTree();
    backdrop_->Hide();
}

void TOffsetCalibrationScreen::Open()
{
    if (IsOpen())
        return;
    // The buffer is made only when none is held; Close releases it, so each opening makes it
    // again. It is used only when the whole wave went into the stream.
    if (click_ < 0) {
        const std::vector<uint8_t> wave = ClickTrackWave(kFirstClickMs, kIntervalMs, kClicks);
        LuMemoryStream stream;
        if (stream.Write(wave.data(), static_cast<int32_t>(wave.size())) == static_cast<int32_t>(wave.size())) {
            stream.Rewind();
            click_ = sound_.MakeBuffer(stream, kSoundWave, std::clamp(host_.Config().volumeKeyboard, 0, 100));
        }
    }
    // Keys pressed before the screen came up are not taps.
    if (TDInputUnit* input = host_.Input()) {
        TKeyEvent stale[TDInputUnit::kKeyEventBatch];
        int32_t batch = 0;
        while (batch++ < kMaxKeyBatches && input->GetKeyEvents(stale, TDInputUnit::kKeyEventBatch) > 0)
            continue;
        // Recording Esc as held now keeps a press begun before opening from cancelling in the
        // polled path.
        escapeHeld_ = input->IsKeyHeld(kDikEscape, kEscapeKey);
    }
    if (LuDisplayPanel* parent = backdrop_->ParentPanel())
        parent->SetChildIndex(backdrop_.get(), static_cast<int32_t>(parent->children().size()));
    backdrop_->Show();
    PlayTrace().UnitStart("calibration");
    Restart();
}

void TOffsetCalibrationScreen::Restart()
{
    // A fresh calibration drops earlier lags, and startMs_ makes the track's start the zero of
    // every tap time.
    calibration_ = TOffsetCalibration(kFirstClickMs, kIntervalMs, kClicks);
    startMs_ = host_.NowMs();
    state_ = State::kListening;
    if (click_ >= 0)
        sound_.PlayBuffer(click_);
    ShowView();
}

void TOffsetCalibrationScreen::Again()
{
    if (IsOpen())
        Restart();
}

void TOffsetCalibrationScreen::Ok()
{
    // OK does nothing until kLeastTaps taps were counted, the same rule that enables the button.
    if (!IsOpen() || calibration_.TapCount() < kLeastTaps)
        return;
    host_.Config().musicAudioOffset = calibration_.ProposedOffsetMs();
    Close(true);
}

void TOffsetCalibrationScreen::Cancel()
{
    if (IsOpen())
        Close(false);
}

void TOffsetCalibrationScreen::Close(bool stored)
{
    // State goes first, so IsOpen is false at once and ReadKeys stops handing out keys in the same
    // step.
    state_ = State::kClosed;
    // Letting the buffer go stops the clicks; the next Open makes it again.
    if (click_ >= 0)
        sound_.ReleaseBuffer(click_);
    click_ = -1;
    backdrop_->Hide();
    // Clearing shown_ makes the next opening redraw.
    shown_ = View{};
    PlayTrace().UnitEnd("calibration", stored ? 1 : 0);
    if (closed_) {
        // Calling a copy keeps the callable alive even if the callback replaces closed_.
        ClosedCallback callback = closed_;
        callback(stored);
    }
}

int64_t TOffsetCalibrationScreen::ElapsedMs()
{
    // Signed 64-bit, so a clock read before startMs_ gives a negative value rather than wrapping.
    return static_cast<int64_t>(host_.NowMs()) - static_cast<int64_t>(startMs_);
}

int32_t TOffsetCalibrationScreen::ClicksHeard() const
{
    if (!IsOpen())
        return 0;
    const int64_t t = static_cast<int64_t>(host_.NowMs()) - static_cast<int64_t>(startMs_);
    if (t < kFirstClickMs)
        return 0;
    // One click counts at kFirstClickMs and one more each interval: at kFirstClickMs + 2.5
    // intervals three are heard; capped at kClicks.
    return static_cast<int32_t>(std::min<int64_t>((t - kFirstClickMs) / kIntervalMs + 1, kClicks));
}

void TOffsetCalibrationScreen::Frame(int32_t /*pulses*/)
{
    if (!IsOpen())
        return;
    // The track's end first: a key of the step that ends it is no tap (none could count) but OK.
    if (state_ == State::kListening && ElapsedMs() >= calibration_.ClickMs(kClicks - 1) + kIntervalMs)
        state_ = State::kDone;
    // ReadKeys can close the screen, so the view is refreshed only if it is still open.
    ReadKeys();
    if (IsOpen())
        ShowView();
}

// ---- keys ----

void TOffsetCalibrationScreen::ReadKeys()
{
    TDInputUnit* input = host_.Input();
    if (input == nullptr)
        return;
    TKeyEvent events[TDInputUnit::kKeyEventBatch];
    // Both loops stop as soon as a key closes the screen; only key-down events count, each with
    // its own timestamp.
    for (int32_t batch = 0; batch < kMaxKeyBatches && IsOpen(); ++batch) {
        const int32_t count = input->GetKeyEvents(events, TDInputUnit::kKeyEventBatch);
        if (count <= 0)
            break;
        for (int32_t i = 0; i < count && IsOpen(); ++i)
            if (events[i].down)
                Key(events[i].key, events[i].atMs);
    }
    // Without the held keyboard there are no transitions: the buttons' first poll down stand in.
    const bool escape = input->IsKeyHeld(kDikEscape, kEscapeKey);
    // The polled path passes no timestamp (-1): a new Esc press cancels, otherwise IsPressed(0)
    // counts as Space.
    if (!input->IsKeyboardActive() && IsOpen()) {
        if (escape && !escapeHeld_)
            Key(kDikEscape, -1);
        else if (input->IsPressed(0))
            Key(kDikSpace, -1);
    }
    escapeHeld_ = escape;
}

void TOffsetCalibrationScreen::Key(int32_t code, int64_t atMs)
{
    // Esc cancels in any state. While listening, confirm and lane keys are taps; once done, only
    // confirm keys reach Ok, which still needs kLeastTaps taps.
    if (code == kDikEscape) {
        Cancel();
        return;
    }
    const bool confirm = code == kDikSpace || code == kDikReturn || code == kNumpadEnter;
    if (state_ == State::kListening && (confirm || IsLaneKey(code)))
        Tap(atMs);
    else if (state_ == State::kDone && confirm)
        Ok();
}

void TOffsetCalibrationScreen::Tap(int64_t atMs)
{
    // The moment the key went down when the keyboard says, else this step's.
    const uint64_t moment = atMs >= 0 ? host_.NowMsAtInput(atMs) : host_.NowMs();
    // Tap times are measured from startMs_ and clamped into int32 range.
    const int64_t ms = static_cast<int64_t>(moment) - static_cast<int64_t>(startMs_);
    calibration_.Tap(static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX)));
}

// ---- showing ----

void TOffsetCalibrationScreen::ShowView()
{
    View view;
    view.state = state_;
    view.heard = ClicksHeard();
    // The flash lasts kFlashMs after the latest heard click.
    view.flash = view.heard > 0 && ElapsedMs() - calibration_.ClickMs(view.heard - 1) < kFlashMs;
    view.taps = calibration_.TapCount();
    // The picture is redrawn only when the state, the heard count, the flash or the tap count
    // changed.
    if (view == shown_)
        return;
    shown_ = view;
    ok_->SetEnabled(view.taps >= kLeastTaps);
    Render(view);
    box_->InvalidateAll();
}

void TOffsetCalibrationScreen::RenderStill()
{
    // What never changes: the box, the title, the instructions and the scale.
    using namespace text_picture;
    // Built once into still_ and copied under each redraw.
    still_ = Filled(kBoxWidth, kBoxHeight, kBoxFill);
    if (!still_)
        return;
    LuImage& image = *still_;
    Outline(image, 0, 0, kBoxWidth, kBoxHeight, kBoxFrame);
    Outline(image, 2, 2, kBoxWidth - 4, kBoxHeight - 4, kBoxFrame);
    WriteCentred(image, kBoxWidth / 2, 22, "音频偏移校准", 30, kTitle);
    WriteCentred(image, kBoxWidth / 2, 70, "每听到一声节拍，就按一次空格键（回车键或演奏键也可以）。", 20, kText);
    const int32_t x0 = kScaleX, mid = kScaleX + kScaleWidth / 2;
    Fill(image, x0, kScaleY + 20, kScaleWidth, 2, kDim);
    // Eleven ticks, every 50 ms; the zero tick starts higher and is 26 px long against 14.
    // Example: -100 ms sits at 380 - 100 x 300 / 250 = 260.
    for (int32_t ms = -kScaleMs; ms <= kScaleMs; ms += 50)
        Fill(image, mid + ms * (kScaleWidth / 2) / kScaleMs, kScaleY + (ms == 0 ? 8 : 14), 1, ms == 0 ? 26 : 14, kDim);
    WriteCentred(image, x0, kScaleY + 44, "早 250", 16, kDim);
    WriteCentred(image, mid, kScaleY + 44, "0 毫秒", 16, kDim);
    WriteCentred(image, x0 + kScaleWidth, kScaleY + 44, "晚 250", 16, kDim);
}

void TOffsetCalibrationScreen::Render(const View& view)
{
    if (!boxImage_)
        return;
    // If still_ could not be made, the changing parts are drawn over the box picture as it is.
    if (!still_)
        RenderStill();
    LuImage& image = *boxImage_;
    if (still_)
        image.Blit(0, 0, *still_, 0, 0, kBoxWidth, kBoxHeight);
    const std::string hint = view.state == State::kDone
                                 ? std::string("节拍结束。按回车键保存建议值，按 Esc 键取消。")
                                 : "共 " + std::to_string(kClicks) + " 拍，跟着节拍按键。按 Esc 键取消。";
    text_picture::WriteCentred(image, kBoxWidth / 2, 98, hint, 18, kDim);
    RenderBeats(view);
    RenderTaps();
    RenderResult(view);
}

void TOffsetCalibrationScreen::RenderBeats(const View& view)
{
    // Centres the row of kClicks squares, 32 px wide and 52 px apart.
    const int32_t left = (kBoxWidth - (kClicks - 1) * kBeatStep - kBeatSize) / 2;
    for (int32_t i = 0; i < kClicks; ++i) {
        const bool lit = view.flash && i == view.heard - 1;
        // The latest heard beat flashes, earlier heard ones are on, the rest are off.
        const uint32_t colour = lit ? kBeatFlash : i < view.heard ? kBeatOn : kBeatOff;
        const int32_t x = left + i * kBeatStep;
        // Every fourth beat, the higher click, is drawn a little larger.
        const int32_t inset = i % 4 == 0 ? 0 : 4;
        // Other beats shrink by 4 px on each side, to 24 px.
        text_picture::Fill(*boxImage_, x + inset, kBeatY + inset, kBeatSize - 2 * inset, kBeatSize - 2 * inset, colour);
    }
}

void TOffsetCalibrationScreen::RenderTaps()
{
    const int32_t mid = kScaleX + kScaleWidth / 2;
    for (int32_t lag : calibration_.Lags()) {
        // Lags beyond 250 ms either way are pinned at the scale's ends; each mark is 3 px wide,
        // centred on its lag.
        const int32_t x = mid + std::clamp(lag, -kScaleMs, kScaleMs) * (kScaleWidth / 2) / kScaleMs;
        text_picture::Fill(*boxImage_, x - 1, kScaleY + 4, 3, 34, kTapMark);
    }
}

void TOffsetCalibrationScreen::RenderResult(const View& view)
{
    using namespace text_picture;
    LuImage& image = *boxImage_;
    const int32_t current = host_.Config().musicAudioOffset;
    std::string taps = "已按 " + std::to_string(view.taps) + " 次";
    // The median is shown as the negated proposal, so past 500 ms either way it shows the clamped
    // value.
    if (view.taps >= kLeastTaps)
        taps += "，偏差中位数 " + Signed(-calibration_.ProposedOffsetMs()) + " 毫秒";
    WriteCentred(image, kBoxWidth / 2, 284, taps, 20, kText);
    if (view.taps >= kLeastTaps) {
        const std::string line = "建议偏移 " + Signed(calibration_.ProposedOffsetMs()) + " 毫秒（当前 " + Signed(current) + " 毫秒）";
        WriteCentred(image, kBoxWidth / 2, 320, line, 24, kProposal);
    } else if (view.state == State::kDone) {
        WriteCentred(image, kBoxWidth / 2, 320, "按键太少（至少 3 次），请按“重来”。", 22, kWarning);
    } else {
        WriteCentred(image, kBoxWidth / 2, 320, "当前偏移 " + Signed(current) + " 毫秒", 22, kDim);
    }
}

// Returns true whether or not it drew.
bool TOffsetCalibrationScreen::BackdropDraw(const LuStdDrawParam* p)
{
    // The screen below shows through, darkened.
    if (p != nullptr && p->dest != nullptr && p->width > 0 && p->height > 0)
        p->dest->Tint(p->destX, p->destY, p->destX + p->width - 1, p->destY + p->height - 1, 0x464646);
    return true;
}

void TOffsetCalibrationScreen::OkClick(LuMouseClickEvent* /*event*/, bool* /*handled*/) { Ok(); }
void TOffsetCalibrationScreen::AgainClick(LuMouseClickEvent* /*event*/, bool* /*handled*/) { Again(); }
void TOffsetCalibrationScreen::CancelClick(LuMouseClickEvent* /*event*/, bool* /*handled*/) { Cancel(); }
