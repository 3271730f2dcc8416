// The confirmation dialog: opening and closing over four steps, keys and mouse while it waits.
#include "adventure/TDlgUnit.h"

#include "engine/base/LuCBFunc.h"
#include "engine/image/LuImage.h"
#include "engine/ui/LuPanelLoad.h"
#include "game/audio/GameAudio.h"
#include "game/host/TPlayTrace.h"
#include "os/OsDebug.h"

#include <string>

namespace {

// Indexed by the message number given to Prepare, in the order of the header's message constants
// (kExit is 0, kLoadFailed is 8). A number outside the table leaves the box with no message
// picture.
const char* const kMessagePictures[] = {
    "DlgMesExit.png",  "DlgMesOverwrite.png", "DlgMesTitle.png",      "DlgMesReset.png",     "DlgMesAskJump.png",
    "DlgMesCantJump.png", "DlgMesLoad.png",   "DlgMesSaveFailed.png", "DlgMesLoadFailed.png",
};
constexpr int32_t kMessageCount = sizeof kMessagePictures / sizeof kMessagePictures[0];

// System sound indexes handed to PlaySound: one for answers by OK or a button, one for highlight
// moves, and one for cancels.
constexpr int32_t kSoundOk = 4;
constexpr int32_t kSoundMove = 5;
constexpr int32_t kSoundCancel = 8;

// If the file system or the image is missing, the panel is left without a picture and loading goes
// on. The miss is logged only when debug output is on.
void LoadPicture(LuStdPanel& panel, const char* name, LuFileSystem* files)
{
    if (files == nullptr || !SetPanelImageFile(panel, LuStrA(name), *files)) {
        if (os::DebugEnabled())
            os::DebugOut(std::string("dialog: picture missing: ") + name);
    }
}

// The panel's own text names its animation file.
void LoadButton(LuStdProgram& panel, LuFileSystem* files)
{
    if (files == nullptr || !SetPanelAnimeFile(panel, panel.Text(), *files)) {
        if (os::DebugEnabled())
            os::DebugOut(std::string("dialog: button picture missing: ") + panel.Text().c_str());
    }
}

} // namespace

TDlgUnit::TDlgUnit(TUnitHost& host) : TGameUnit(host, "DlgUnit") { MakePanels(); }

TDlgUnit::~TDlgUnit() = default;

void TDlgUnit::MakePanels()
{
    win_ = CreatePanel("DlgWin");
    frame_ = CreatePanel("DlgFrame");
    mes_ = CreatePanel("DlgMes");
    yes_ = CreateProgram("DlgYes");
    no_ = CreateProgram("DlgNo");
    LinkParents();
    win_->SetDrawCallback(LuMakeCallback<bool, const LuStdDrawParam*>(
        [this](const LuStdDrawParam* p) { return DrawBackground(p); }));
    // Mouse move goes to the same handlers as mouse enter. Those handlers act only when the
    // highlight actually changes, so repeated moves over one button play no extra sound.
    yes_->Listen<TDlgUnit, LuEvent>(LuEventType::kMouseEnter, this, &TDlgUnit::YesEnter);
    no_->Listen<TDlgUnit, LuEvent>(LuEventType::kMouseEnter, this, &TDlgUnit::NoEnter);
    yes_->Listen<TDlgUnit, LuEvent>(LuEventType::kMouseMove, this, &TDlgUnit::YesEnter);
    no_->Listen<TDlgUnit, LuEvent>(LuEventType::kMouseMove, this, &TDlgUnit::NoEnter);
    yes_->Listen<TDlgUnit, LuEvent>(LuEventType::kMouseClick, this, &TDlgUnit::YesClick);
    no_->Listen<TDlgUnit, LuEvent>(LuEventType::kMouseClick, this, &TDlgUnit::NoClick);
    win_->Listen(this, &TDlgUnit::WinMouseDown, true);  // presses on the box and its buttons
    win_->Listen(this, &TDlgUnit::WinMouseDown, false); // presses on the darkened screen
    // The tree starts active but hidden, and stays hidden until Open shows it.
    win_->ActivateTree();
    win_->Hide();
}

bool TDlgUnit::Initialize()
{
    LuFileSystem* files = host_.GameFiles();
    LoadPicture(*frame_, "DlgBase.png", files);
    LoadButton(*yes_, files);
    LoadButton(*no_, files);
    // In the two-button layout, "yes" is centred on x 155 and "no" on x 352. Prepare re-centres
    // "yes" alone on x 263 for the one-button layout.
    yes_->SetPosition(155 - yes_->Width() / 2, yes_->Y());
    no_->SetPosition(352 - no_->Width() / 2, no_->Y());
    win_->Hide();
    state_ = kIdle;
    started_ = true;
    return true;
}

void TDlgUnit::Finish()
{
    win_->Hide();
    state_ = kIdle;
    started_ = false;
}

LuDisplayPanel* TDlgUnit::UnitPanel() { return win_.get(); }

void TDlgUnit::Prepare(int32_t layout, int32_t message)
{
    // A dialog that is still opening, waiting or closing is dropped here. Its trace ends with
    // answer 0 and its callback is not called.
    if (state_ != kIdle) {
        state_ = kIdle;
        PlayTrace().UnitEnd("dialog", 0);
    }
    win_->Hide();
    layout_ = layout;
    message_ = message;
    // The previous message picture is released first, so an out-of-range message shows an empty
    // box rather than the last message.
    mes_->ReleaseLoadedImage();
    if (message >= 0 && message < kMessageCount)
        LoadPicture(*mes_, kMessagePictures[message], host_.GameFiles());
    // Every layout other than kOneButton shows both buttons.
    if (layout != kOneButton) {
        no_->Show();
        yes_->SetPosition(155 - yes_->Width() / 2, yes_->Y());
    } else {
        no_->Hide();
        yes_->SetPosition(263 - yes_->Width() / 2, yes_->Y());
    }
    mes_->InvalidateAll();
}

void TDlgUnit::Open()
{
    // No button looks pressed during the fade-in. In Frame the counter then runs from kSteps down
    // to 0.
    highlight_ = -1;
    answer_ = false;
    DrawButtons();
    win_->Activate();
    win_->Show();
    win_->InvalidateAll();
    counter_ = kSteps;
    state_ = kOpening;
    PlayTrace().UnitStart("dialog");
}

bool TDlgUnit::Ask(int32_t layout, int32_t message, AnswerCallback callback)
{
    if (state_ != kIdle)
        return false;
    Prepare(layout, message);
    SetAnswerCallback(std::move(callback));
    Open();
    return true;
}

int32_t TDlgUnit::Brightness() const
{
    // With kSteps 4, opening counters 4, 3, 2, 1, 0 give 128, 112, 96, 80, 64. Closing counters 4
    // to 0 give 64, 80, 96, 112, 128, and waiting holds 64.
    switch (state_) {
    case kOpening: return (counter_ * 64 - 256) / 4 + 128;
    case kClosing: return 128 - counter_ * 16;
    case kWaiting: return 64;
    default: return 128;
    }
}

bool TDlgUnit::DrawBackground(const LuStdDrawParam* p)
{
    const int32_t b = Brightness();
    // Only levels below 128 tint. The level is copied into each of the three low bytes (64 becomes
    // 0x404040) and tints the whole drawn rectangle.
    if (p->dest != nullptr && b < 128) {
        const uint32_t factor = static_cast<uint32_t>(b) * 0x010101u;
        p->dest->Tint(p->destX, p->destY, p->destX + p->width - 1, p->destY + p->height - 1, factor);
    }
    return true;
}

void TDlgUnit::Frame(int32_t pulses)
{
    // Only the opening and closing states move on; waiting and idle ignore pulses.
    if (pulses <= 0 || (state_ != kOpening && state_ != kClosing))
        return;
    counter_ -= pulses;
    win_->InvalidateAll();
    if (counter_ > 0)
        return;
    // Several pulses at once can overshoot, for example counter 1 minus 3 pulses is -2. Clamping
    // to 0 keeps Brightness within 64 to 128.
    counter_ = 0;
    if (state_ == kOpening) {
        // Only layout kTwoButtons starts on "no" (1). The one-button layout and any other layout
        // start on "yes" (0).
        SetHighlight(layout_ == kTwoButtons ? 1 : 0);
        state_ = kWaiting;
    } else {
        Closed();
    }
}

void TDlgUnit::Keys(int32_t /*pulses*/, TDInputUnit* input) { KeysProc(TAvgKeys::Read(input)); }

void TDlgUnit::KeysProc(const TAvgKeys& keys)
{
    if (state_ != kWaiting)
        return;
    // Key 0 confirms the highlighted button: highlight 0 answers yes, highlight 1 answers no. With
    // no highlight the key does nothing.
    if (keys.Pressed(0)) {
        if (highlight_ >= 0)
            Choose(highlight_ == 0, AnswerSound());
        return;
    }
    // Keys 1 and 8 always cancel as "no" with the cancel sound, even in the one-button layout.
    if (keys.Pressed(1) || keys.Pressed(8)) {
        Choose(false, kSoundCancel);
        return;
    }
    // Left and right toggle the highlight. From no highlight (-1) or from "yes", they move to
    // "no".
    if (layout_ != kOneButton && (keys.direction == TAvgKeys::kLeft || keys.direction == TAvgKeys::kRight)) {
        PlaySound(kSoundMove);
        SetHighlight(highlight_ == 1 ? 0 : 1);
    }
}

void TDlgUnit::SetHighlight(int32_t button)
{
    highlight_ = button;
    DrawButtons();
}

void TDlgUnit::DrawButtons()
{
    // The pressed look is the animation's second sequence when the table has one.
    auto look = [](LuStdProgram& b, bool pressed) {
        // An unpressed button's animation restarts on every call. A pressed button restarts only
        // when its sequence changes, so redrawing does not rewind the pressed look.
        const int32_t sequence = pressed && b.HasSequence(1) ? 1 : 0;
        if (b.StartSequence() != sequence || !pressed) {
            b.SetStartSequence(sequence);
            b.StartAnime();
        }
        b.InvalidateAll();
    };
    look(*yes_, highlight_ == 0);
    look(*no_, highlight_ == 1);
}

void TDlgUnit::Choose(bool yes, int32_t sound)
{
    // A negative sound plays nothing. The callback fires only when closing ends in Closed, not
    // here.
    if (sound >= 0)
        PlaySound(sound);
    answer_ = yes;
    StartClosing();
}

void TDlgUnit::StartClosing()
{
    // Clearing the highlight removes the pressed look before the fade-out. The closing state then
    // shuts out every input handler, since each one requires kWaiting.
    highlight_ = -1;
    DrawButtons();
    counter_ = kSteps;
    state_ = kClosing;
}

void TDlgUnit::Closed()
{
    win_->Hide();
    // The state is back to idle before the callback runs, so an Ask made inside the callback is
    // accepted.
    state_ = kIdle;
    PlayTrace().UnitEnd("dialog", answer_ ? 1 : 0);
    if (answerCallback_) {
        // The callback may open the next dialog, which installs a new callback.
        AnswerCallback callback = std::move(answerCallback_);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly. This
        // happens before the call, so a callback installed during the call is not overwritten.
        answerCallback_ = nullptr;
        callback(answer_);
    }
}

void TDlgUnit::PlaySound(int32_t index)
{
    // An installed sound player takes precedence over the host's audio. With neither, the sound is
    // skipped.
    if (soundPlayer_)
        soundPlayer_(index);
    else if (GameAudio* audio = host_.Audio())
        audio->PlaySystemSound(index);
}

void TDlgUnit::YesEnter(LuEvent*, bool*)
{
    if (state_ == kWaiting && highlight_ != 0) {
        PlaySound(kSoundMove);
        SetHighlight(0);
    }
}

void TDlgUnit::NoEnter(LuEvent*, bool*)
{
    // In the one-button layout, "no" events are refused here as well as by the button being
    // hidden.
    if (state_ == kWaiting && layout_ != kOneButton && highlight_ != 1) {
        PlaySound(kSoundMove);
        SetHighlight(1);
    }
}

void TDlgUnit::YesClick(LuEvent*, bool*)
{
    if (state_ == kWaiting)
        Choose(true, AnswerSound());
}

void TDlgUnit::NoClick(LuEvent*, bool*)
{
    if (state_ == kWaiting && layout_ != kOneButton)
        Choose(false, AnswerSound());
}

// OK and the buttons answer with the OK sound, except the overwrite question, which answers silently
// whichever way it goes.
int32_t TDlgUnit::AnswerSound() const { return message_ == kOverwrite ? -1 : kSoundOk; }

void TDlgUnit::WinMouseDown(LuMouseDownEvent* event, bool*)
{
    // Button 1 anywhere on the window cancels as "no" with the cancel sound.
    if (state_ == kWaiting && event->button == 1)
        Choose(false, kSoundCancel);
}
