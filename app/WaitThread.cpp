// The wait thread body.
#include "app/WaitThread.h"

#include "app/GameWnd.h"

void TWaitThread::Execute()
{
    while (!Terminated()) {
        while (WaitThreadSteps(wnd_.State()) && !Terminated()) {
            wnd_.FrameStep();
            if (wnd_.App().quitting.load())
                Terminate();
        }
        if (Terminated())
            break;
        // Suspend until a loading state resumes us; a resume that came in since the check
        // above is remembered, so the state is simply checked again.
        SuspendSelf();
    }
}
