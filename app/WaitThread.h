// The wait thread: runs the frame steps (and the loading indicator) while the game thread loads.
#pragma once

#include "engine/base/LuThread.h"

class CGameWnd;

class TWaitThread : public LuThread {
public:
    explicit TWaitThread(CGameWnd& wnd) : wnd_(wnd) {}

protected:
    void Execute() override;

private:
    CGameWnd& wnd_;
};
