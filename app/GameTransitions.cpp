// The game thread's screen transitions: from one picture to another in display state 9, drawn by
// the frame step into the back buffer, with the mask, water tables or halo pictures the
// transition number asks for loaded before and freed after.
#include "app/GameThread.h"

#include "adventure/TScreenTransition.h"
#include "app/AppState.h"
#include "app/DisplayState.h"
#include "app/GameWnd.h"
#include "app/PresentLoading.h"
#include "app/PresentWnd.h"
#include "app/TransitionTable.h"
#include "engine/base/LuFileSystem.h"
#include "engine/image/LuImageLoad.h"
#include "engine/ui/LuDisplayPanel.h"
#include "os/OsDebug.h"

#include <memory>

namespace {

constexpr int32_t kW = TScreenTransition::kScreenWidth;
constexpr int32_t kH = TScreenTransition::kScreenHeight;

bool MakePicture(LuImage& image)
{
    image.SetFormat(kLuFormatX888);
    return image.SetSize(kW, kH) && image.Create();
}

// Copies a whole screen picture (any layout the blit converts) into the transition's picture.
bool CopyPicture(LuImage& into, LuBaseImage& from)
{
    if (!from.IsCreated() || from.Width() < kW || from.Height() < kH)
        return false;
    if (into.Blit(0, 0, from, 0, 0, kW, kH))
        return true;
    return into.BlitImageAlpha(0, 0, from, 0, 0, kW, kH);
}

// The picture on screen now (the back buffer), or false when there is none.
bool CaptureScreen(CGameWnd& wnd, LuImage& out)
{
    TWndPresentation* presentation = wnd.Presentation();
    if (!presentation || !MakePicture(out))
        return false;
    TLockGuard backBuffer(wnd.Locks().backBufferLock);
    LuImage& screen = presentation->Presenter().BackBuffer();
    return CopyPicture(out, screen);
}

// Loads what the transition number needs from the game files; missing data makes the
// transition show the new picture at once (logged with LUCENT_DEBUG=1).
void LoadEffectData(TScreenTransition& transition, const TTransitionPlan& plan)
{
    LuFileSystem* files = Globals().gameFiles;
    if (!files)
        return;
    if (plan.mask)
        transition.LoadMask(*files, plan.mask);
    if (plan.waterTables)
        transition.LoadWater(*files);
    if (plan.haloPictures)
        transition.LoadHalo(*files);
}

// The frame step draws the transition into the back buffer while it runs.
void InstallDrawing(CGameWnd& wnd, const std::shared_ptr<TScreenTransition>& transition)
{
    TWndPresentation* presentation = wnd.Presentation();
    if (!presentation)
        return;
    TLockGuard backBuffer(wnd.Locks().backBufferLock);
    if (!transition) {
        presentation->SetTransitionDrawing(nullptr, nullptr);
        return;
    }
    std::weak_ptr<TScreenTransition> weak = transition;
    presentation->SetTransitionDrawing(
        [weak](LuBaseImage& image) {
            if (auto t = weak.lock())
                t->Draw(image, 0, nullptr);
        },
        [weak](LuBaseImage& image, LuRectSet& changed) {
            if (auto t = weak.lock())
                t->Draw(image, 0, &changed);
        });
}

}  // namespace

void TMainThread::Transition(int32_t number, LuBaseImage& from, LuBaseImage& to)
{
    const int32_t rate = transitionTime_;
    transitionTime_ = 100;
    const int32_t action = nextAction_.load();
    auto transition = std::make_shared<TScreenTransition>();
    if (!transition->CreatePictures() || !CopyPicture(transition->OldPicture(), from) ||
        !CopyPicture(transition->NewPicture(), to)) {
        os::DebugOut("screen transition: the pictures are not whole screens; shown at once");
        return;
    }
    const TTransitionPlan plan = TransitionPlanFor(number);
    LoadEffectData(*transition, plan);
    if (!transition->Start(plan.type, rate))
        return;
    // Whatever way the wait ends (also by the thread being asked to stop), the transition and its
    // data are released and the window leaves state 9.
    struct Cleanup {
        TMainThread& thread;
        ~Cleanup()
        {
            InstallDrawing(thread.wnd_, nullptr);
            thread.screenTransition_.reset();
            // A window that started closing meanwhile keeps its state.
            if (thread.wnd_.State() == kStateTransition)
                thread.wnd_.SetState(kStateIdle);
        }
    } cleanup{*this};
    screenTransition_ = transition;
    InstallDrawing(wnd_, transition);
    wnd_.SetState(kStateTransition);
    RunUnit();
    nextAction_.store(action);
}

void TMainThread::ShowWithTransition(int32_t number, LuDisplayPanel* panel)
{
    LuImage from, to;
    if (!panel || !CaptureScreen(wnd_, from) || !MakePicture(to)) {
        transitionTime_ = 100;
        return;
    }
    to.Clear();
    // The panel is drawn as it will look once shown, also while it is still hidden.
    const bool hidden = !panel->IsVisible();
    if (hidden)
        panel->Show();
    panel->PaintAll(to);
    if (hidden)
        panel->Hide();
    Transition(number, from, to);
}

void TMainThread::FadeToBlack()
{
    LuImage from, to;
    if (!CaptureScreen(wnd_, from) || !MakePicture(to)) {
        transitionTime_ = 100;
        return;
    }
    to.FillRect(0, 0, kW - 1, kH - 1, 0);
    Transition(0, from, to);
}

void TMainThread::FadeToLoading(int32_t kind)
{
    if (wnd_.State() == kStateLoading)
        return;
    LuImage from, to;
    if (!CaptureScreen(wnd_, from) || !MakePicture(to)) {
        transitionTime_ = 100;
        return;
    }
    to.Clear();
    // The loading picture: the wait image's title and its current strip at full opacity.
    if (LuFileSystem* files = Globals().gameFiles) {
        LuImage wait;
        if (LoadImageFile(wait, "Wait.bmp", 0, 0, *files, nullptr)) {
            TWaitAnimation animation;
            if (TWndPresentation* presentation = wnd_.Presentation())
                animation = presentation->Presenter().WaitAnimation();
            to.Blit(kWaitTitleX, kWaitTitleY, wait, kWaitTitle.left, kWaitTitle.top, kWaitTitle.Width(),
                    kWaitTitle.Height());
            if (animation.StripRow() + kWaitStripHeight <= wait.Height())
                to.Blit(kWaitStripX, kWaitStripY, wait, 0, animation.StripRow(), kWaitStripWidth, kWaitStripHeight);
        }
    }
    Transition(kind == 1 ? 1 : 0, from, to);
}
