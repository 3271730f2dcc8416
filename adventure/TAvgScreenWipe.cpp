#include "adventure/TAvgScreenWipe.h"

#include "engine/base/LuStr.h"
#include "game/host/TUnitHost.h"

TAvgScreenWipe::TAvgScreenWipe(TUnitHost& host) : host_(host)
{
    canvas_.SetFormat(kLuFormatX888);
    cover_.SetAutoSize(false);
    cover_.SetPosition(0, 0);
    cover_.SetSize(TScreenTransition::kScreenWidth, TScreenTransition::kScreenHeight);
    cover_.Hide();
}

TAvgScreenWipe::~TAvgScreenWipe() { Stop(); }

bool TAvgScreenWipe::TakeOldPicture()
{
    Stop();
    LuFileSystem* files = host_.GameFiles();
    if (files == nullptr || host_.RootPanel() == nullptr)
        return false;
    // Without the mask the change would show at once anyway: no pictures are kept for it.
    // The panels as they stand now, so a menu that has just slid away is not in the picture.
    if (!transition_.LoadMask(*files, LuStrA(kMaskName)) || !transition_.CreatePictures() ||
        !host_.DrawPanelPicture(*host_.RootPanel(), transition_.OldPicture())) {
        Stop();
        return false;
    }
    oldTaken_ = true;
    return true;
}

bool TAvgScreenWipe::Begin()
{
    LuStdPanel* root = host_.RootPanel();
    if (!oldTaken_ || root == nullptr)
        return false;
    oldTaken_ = false;
    const bool ready = host_.DrawPanelPicture(*root, transition_.NewPicture()) &&
                       canvas_.SetSize(TScreenTransition::kScreenWidth, TScreenTransition::kScreenHeight) &&
                       canvas_.Create() && transition_.Start(kType, kRate) && transition_.Draw(canvas_, 0, nullptr);
    if (!ready) {
        Stop();
        return false;
    }
    // On top of everything, the screen that just changed included.
    cover_.SetImage(&canvas_);
    root->AddChildPanel(&cover_);
    cover_.Activate();
    cover_.Show();
    cover_.InvalidateAll();
    running_ = true;
    return true;
}

bool TAvgScreenWipe::Step(int32_t frames)
{
    if (!running_)
        return false;
    transition_.Advance(frames);
    if (transition_.Draw(canvas_, 0, nullptr))
        cover_.InvalidateAll();
    if (transition_.Running())
        return true;
    Stop();
    return false;
}

void TAvgScreenWipe::Stop()
{
    running_ = false;
    oldTaken_ = false;
    if (LuDisplayPanel* parent = cover_.ParentPanel()) {
        cover_.Hide();
        parent->RemoveChildPanel(&cover_);
    }
    cover_.SetImage(nullptr);
    transition_.Release();
    canvas_.Release();
}
