// The ending unit: its phases, keys and panel.
#include "adventure/TEndingUnit.h"

#include "adventure/EndingDraw.h"
#include "engine/base/LuRandom.h"
#include "engine/image/LuPixelFormat.h"
#include "engine/ui/LuEvent.h"
#include "engine/ui/LuStdPanel.h"
#include "game/audio/GameAudio.h"
#include "os/OsDebug.h"
#include "os/OsInput.h"
#include "platform/InputKeyCodes.h"
#include "platform/TDInputUnit.h"

#include <string>

namespace {

// The free scene is what is left of an ending's length after the credits.
constexpr int32_t kCreditFrames = 6000;
// The credits phase is done once it has run more than 6060 frames, and the logo phase once it has
// run more than 32.
constexpr int32_t kCreditsDoneAfter = 6060;
constexpr int32_t kFadeDoneAfter = 32;

int32_t CombinedDirection(const TDInputUnit& input)
{
    // A pad direction of 0 or more wins; otherwise the keyboard direction is used as it is.
    return input.PadDirection() >= 0 ? input.PadDirection() : input.KeyDirection();
}

// Copies a picture into a frame of possibly another pixel layout (converting when it differs).
bool CopyPicture(LuBaseImage& dest, int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w,
                 int32_t h)
{
    // If the layouts match, the picture is blitted straight across; otherwise the alpha blit
    // converts it.
    if (LuFormatSameLayout(dest.Format(), src.Format()))
        return dest.Blit(dx, dy, src, sx, sy, w, h);
    return dest.BlitImageAlpha(dx, dy, src, sx, sy, w, h);
}

}  // namespace

// Each ending has a song and a total length. For example, ending 0 runs 8280 frames, which leaves
// 8280 - 6000 = 2280 for the free scene.
const TEndingUnit::EndingInfo TEndingUnit::kEndings[kEndingCount] = {
    {26, 8280},
    {27, 6810},
    {28, 8100},
    {30, 8400},
};

TEndingUnit::TEndingUnit(TUnitHost& host, int32_t endingNo)
    : TGameUnit(host, "EndingUnit"), endingNo_(endingNo), random_(&LuRandom::Global())
{
    // Elapsed time carries over from one phase to the next. A waiting phase starts when the
    // elapsed time reaches its delay, then subtracts that delay. For ending 0, the free scene ends
    // at 2280; the credits start on the next frame at 2281 - 2280 = 1, end past 6060, and the logo
    // then starts with 6060 subtracted. Phase 3's null entry ends the list.
    phases_ = {{
        {-1, &TEndingUnit::ResetScene, &TEndingUnit::StepFreeScene, &TEndingUnit::ComposeFreeScene},
        {0, &TEndingUnit::NoEntry, &TEndingUnit::StepCredits, &TEndingUnit::ComposeCredits},
        {kCreditsDoneAfter, &TEndingUnit::NoEntry, &TEndingUnit::StepLogo, &TEndingUnit::ComposeLogo},
        {kFadeDoneAfter, nullptr, nullptr, nullptr},
    }};
}

TEndingUnit::~TEndingUnit()
{
    Finish();
}

bool TEndingUnit::Initialize()
{
    // The unsigned cast also rejects negative numbers: -1 becomes 4294967295.
    if (static_cast<uint32_t>(endingNo_) >= static_cast<uint32_t>(kEndingCount)) {
        os::DebugOut("ending: no ending " + std::to_string(endingNo_));
        return false;
    }
    length_ = kEndings[endingNo_].length;
    // The same value is the free scene's end test in StepFreeScene.
    phases_[1].delay = length_ - kCreditFrames;
    std::string error;
    if (!pictures_.Load(host_.GameFiles(), error) || !canvas_.SetBytesPerPixel(LuScreenBytesPerPixel()) ||
        !canvas_.SetSize(ending::kScreenW, ending::kScreenH) || !canvas_.Create()) {
        os::DebugOut("ending: " + (error.empty() ? std::string("cannot make the picture") : error));
        // Releases whatever loaded before the failure.
        Finish();
        return false;
    }
    panel_ = CreatePanel("EndingPanel");
    LinkParents();
    panel_->SetDrawCallback(std::make_unique<LuMemberCallback<TEndingUnit, bool, const LuStdDrawParam*>>(
        this, &TEndingUnit::PanelDraw));
    panel_->Listen<TEndingUnit, LuMouseDownEvent>(this, &TEndingUnit::PanelMouseDown);
    panel_->Hide();
    panel_->Activate();
    if (LuStdPanel* root = host_.RootPanel())
        root->AddChildPanel(panel_.get());
    endRequested_ = false;
    phase_ = 0;
    phaseState_ = kPhaseWaiting;
    frameCount_ = lastFrame_ = phaseElapsed_ = frameDelta_ = 0;
    started_ = true;
    return true;
}

void TEndingUnit::Finish()
{
    if (panel_) {
        // The draw callback and listener are removed and the panel is detached, so later paints
        // and clicks no longer reach this unit. The destructor also runs this.
        panel_->SetDrawCallback(nullptr);
        panel_->RemoveListener(LuMouseDownEvent::kType);
        if (LuDisplayPanel* parent = panel_->ParentPanel())
            parent->RemoveChildPanel(panel_.get());
    }
    pictures_.Release();
    canvas_.Release();
    pending_ = nullptr;
    started_ = false;
}

LuDisplayPanel* TEndingUnit::UnitPanel()
{
    return panel_.get();
}

// ---- the flow's protocol ----

void TEndingUnit::BeginEnding()
{
    frameCount_ = lastFrame_ = phaseElapsed_ = frameDelta_ = 0;
    endRequested_ = false;
    phase_ = 0;
    // Phase 0 starts running at once and skips its delay. Without an entry the list is empty and
    // Phase() is -1.
    if (phases_[0].entry != nullptr) {
        (this->*phases_[0].entry)();
        phaseState_ = kPhaseRunning;
    } else {
        phase_ = -1;
    }
    canvas_.Clear();
    pending_ = nullptr;
    if (panel_)
        panel_->InvalidateAll();
    // The song plays only after a successful Initialize, which checked the ending number used as
    // the index.
    if (GameAudio* audio = host_.Audio(); audio != nullptr && started_)
        audio->PlayBgm(kEndings[endingNo_].bgmTrack, false, false);
}

void TEndingUnit::AdvancePhase()
{
    // Once the list has ended (-1), further calls do nothing.
    if (phase_ < 0)
        return;
    phase_ += 1;
    if (phase_ < kPhaseCount && phases_[static_cast<size_t>(phase_)].entry != nullptr)
        (this->*phases_[static_cast<size_t>(phase_)].entry)();
    else
        phase_ = -1;
    phaseState_ = kPhaseWaiting;
}

void TEndingUnit::RequestEnd()
{
    // The flag stays set, so the flow's loop runs no more frame steps and advances through the
    // remaining phases.
    endRequested_ = true;
    StopFrames();
}

void TEndingUnit::StopFrames()
{
    // Passes on the host's current next action, so ending the unit keeps what the game does next.
    host_.EndUnit(host_.NextAction());
}

// ---- frame step ----

void TEndingUnit::Keys(int32_t /*pulses*/, TDInputUnit* input)
{
    // Without input the steering is cleared, so the character stands still.
    if (input == nullptr) {
        scene_.direction = -1;
        scene_.fireSmall = scene_.fireBig = false;
        return;
    }
    // lastFrame_ is the frame count as of the last Frame, so Space and Enter are ignored for the
    // first 60 frames. Each key is checked under both of its codes.
    if (lastFrame_ > kKeyGuardFrames &&
        (input->IsKeyHeld(kDikSpace, os::kVkSpace) || input->IsKeyHeld(kDikReturn, os::kVkReturn)))
        RequestEnd();
    scene_.direction = CombinedDirection(*input);
    scene_.fireSmall = input->IsKeyHeld(kDikZ, 'Z');
    scene_.fireBig = input->IsKeyHeld(kDikX, 'X');
}

void TEndingUnit::Frame(int32_t pulses)
{
    if (!started_)
        return;
    // Non-positive pulses add no time. frameDelta_ is then 0 and no step runs.
    if (pulses > 0)
        frameCount_ += pulses;
    if (phase_ < 0 || phase_ >= kPhaseCount)
        return;
    frameDelta_ = frameCount_ - lastFrame_;
    phaseElapsed_ += frameDelta_;
    lastFrame_ = frameCount_;
    const PhaseEntry& current = phases_[static_cast<size_t>(phase_)];
    // For example, the credits waiting with delay 2280 and elapsed 2281 start running with elapsed
    // 1.
    if (phaseState_ == kPhaseWaiting && phaseElapsed_ >= current.delay) {
        phaseState_ = kPhaseRunning;
        phaseElapsed_ -= current.delay;
    }
    if (phaseState_ == kPhaseRunning && current.step != nullptr && frameDelta_ > 0 && phaseElapsed_ >= 0) {
        // The compose operation and the step's elapsed time are saved before the step runs. The
        // picture is drawn only when it is painted or read.
        pending_ = current.compose;
        pendingElapsed_ = phaseElapsed_;
        (this->*current.step)();
        if (panel_)
            panel_->InvalidateAll();
    }
    // When a step has just finished its phase, or an end was requested, frame steps stop within
    // this same frame.
    if (endRequested_ || phaseState_ == kPhaseDone)
        StopFrames();
}

// ---- phases ----

void TEndingUnit::ResetScene()
{
    scene_ = ending::Scene{};
}

void TEndingUnit::StepFreeScene()
{
    // The scene moves by all the frames since the last step, however many there were.
    ending::AdvanceScene(scene_, frameDelta_, pictures_.sprite, *random_);
    if (phaseElapsed_ >= phases_[1].delay)
        phaseState_ = kPhaseDone;
}

void TEndingUnit::StepCredits()
{
    // Once the area beneath the strip is black the scene stands still.
    if (ending::SceneLevelUnderStrip(ending::StripPosition(phaseElapsed_)) >= 0)
        ending::AdvanceScene(scene_, frameDelta_, pictures_.sprite, *random_);
    // The credits end once the strip has run past 6060 frames of this phase.
    if (phaseElapsed_ > kCreditsDoneAfter)
        phaseState_ = kPhaseDone;
}

void TEndingUnit::StepLogo()
{
    if (phaseElapsed_ > kFadeDoneAfter)
        phaseState_ = kPhaseDone;
}

void TEndingUnit::ComposeFreeScene()
{
    ending::DrawScene(canvas_, scene_, pictures_, ending::kLevelFull);
}

void TEndingUnit::ComposeCredits()
{
    // The strip position comes from the elapsed time saved when the frame stepped, so a late paint
    // still shows that frame.
    const int32_t strip = ending::StripPosition(pendingElapsed_);
    const int32_t level = ending::SceneLevelUnderStrip(strip);
    // A negative level means the area under the strip is black, so the whole canvas is filled with
    // 0 before the strip is drawn.
    if (level >= 0)
        ending::DrawScene(canvas_, scene_, pictures_, level);
    else
        canvas_.FillRect(0, 0, ending::kScreenW - 1, ending::kScreenH - 1, 0);
    ending::DrawStrip(canvas_, strip, pictures_);
}

void TEndingUnit::ComposeLogo()
{
    ending::DrawLogoFade(canvas_, pendingElapsed_, pictures_);
}

void TEndingUnit::ComposePending()
{
    // With nothing pending, the canvas keeps the last composed picture.
    if (pending_ == nullptr || !canvas_.IsCreated())
        return;
    const Operation compose = pending_;
    // Clearing this before composing means repeated paints of one frame compose it only once.
    pending_ = nullptr;
    (this->*compose)();
}

LuImage& TEndingUnit::Picture()
{
    ComposePending();
    return canvas_;
}

// ---- panel ----

bool TEndingUnit::PanelDraw(const LuStdDrawParam* param)
{
    // Returns false when there is nowhere to draw or no canvas, for example after Finish.
    if (param == nullptr || param->dest == nullptr || !canvas_.IsCreated())
        return false;
    ComposePending();
    CopyPicture(*param->dest, param->destX, param->destY, canvas_, param->x, param->y, param->width, param->height);
    return true;
}

void TEndingUnit::PanelMouseDown(LuMouseDownEvent* /*event*/, bool* /*handled*/)
{
    // Any mouse button ends the ending, with no 60-frame guard.
    RequestEnd();
}
