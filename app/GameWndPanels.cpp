// The game window's root panel and input unit: creation, the panel tree in the picture, and
// window input turned into panel events.
#include "app/GameWnd.h"

#include "engine/image/LuImage.h"
#include "engine/image/LuRect.h"
#include "engine/ui/LuStdPanel.h"
#include "os/OsDebug.h"
#include "platform/TDInputUnit.h"
#include "platform/TSdlInputBackend.h"

// Creates the input unit over an input backend for the window. A failed Init only logs, so the
// unit stays in place either way. Button settings load only when an ini path is set. A keyboard or
// joypad reset that was pending before the unit existed is applied here, since InputHousekeeping
// can only do this once inputUnit_ is set.
void CGameWnd::CreateInputUnit()
{
    inputUnit_ = std::make_unique<TDInputUnit>();
    if (!inputUnit_->Init(TSdlInputBackend::Create(&window_)))
        os::DebugOut("input unit: no input devices");
    if (!iniPath_.empty())
        inputUnit_->LoadButtonConfig(LuStrW::FromUtf8(iniPath_));
    if (keyboardResetPending_.load())
        inputUnit_->EnableKeyboard();
    if (joypadResetPending_.load())
        inputUnit_->EnableJoypad();
}

void CGameWnd::InitRootPanel()
{
    // Only a panel that is not active yet is activated and shown, so repeated state changes leave
    // an active tree as it is.
    if (rootPanel_ && !rootPanel_->IsActive()) {
        rootPanel_->Activate();
        rootPanel_->Show();
    }
}

void CGameWnd::DrawPanels(LuBaseImage& image)
{
    if (rootPanel_)
        rootPanel_->PaintAll(image);
}

void CGameWnd::DrawPanelChanges(LuBaseImage& image, LuRectSet& changed)
{
    if (!rootPanel_)
        return;
    // Only the rectangles the panel tree reports as dirty are redrawn, at offset 0,0. They are
    // then added to changed so the presenter uploads just those areas. An empty set draws nothing
    // and adds nothing.
    LuRectSet dirty;
    rootPanel_->CollectDirty(dirty);
    if (dirty.IsEmpty())
        return;
    rootPanel_->DrawDirty(image, 0, 0);
    changed.AddSet(dirty);
}

void CGameWnd::DispatchInput(const os::InputRecord& r)
{
    // Mouse records are the kinds ordered up to kInputMouseLeave. Any cursor mode below -1 drops
    // them, while key records still pass.
    const bool mouse = r.kind <= os::kInputMouseLeave;
    if (mouse && CursorMode() < -1)
        return;  // no mouse input while the cursor is off
    LuStdPanel* root = rootPanel_.get();
    if (!root)
        return;
    // sceneLock is held while the panel tree handles the event, as Update holds it for the panel
    // ticks.
    TLockGuard scene(locks_.sceneLock);
    switch (r.kind) {
    case os::kInputMouseMove:
        root->MouseMove(r.modifiers, r.x, r.y);
        break;
    case os::kInputButtonDown:
        root->MouseDown(r.button, r.modifiers, r.x, r.y);
        break;
    case os::kInputButtonUp:
        root->MouseUp(r.button, r.modifiers, r.x, r.y);
        break;
    case os::kInputWheel:
        root->MouseWheel(r.wheelDelta, r.modifiers, r.x, r.y, nullptr);
        break;
    case os::kInputMouseEnter:
        root->UpdateHover(r.x, r.y);
        break;
    case os::kInputMouseLeave:
        root->LeaveAll();
        break;
    case os::kInputKeyDown:
        root->KeyDown(r.key, r.modifiers);
        break;
    case os::kInputKeyUp:
        root->KeyUp(r.key, r.modifiers);
        break;
    case os::kInputChar:
        root->KeyPress(r.key);
        break;
    default:
        break;
    }
}
