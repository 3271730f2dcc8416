// The wait thread body.
#include "app/WaitThread.h"

#include "app/DisplayState.h"
#include "app/GameWnd.h"
#include "os/OsDebug.h"

#include <exception>
#include <string>

TWaitThread::TWaitThread(CGameWnd& wnd)
    : TWaitThread(TWaitSteps{[&wnd] { return wnd.State(); }, [&wnd] { wnd.FrameStep(); },
                             [&wnd] { return wnd.App().quitting.load(); }})
{
}

// One frame step. A step that throws is reported and the thread carries on: ending here would
// leave every later loading screen without anyone to step its frames.
void TWaitThread::Step()
{
    try {
        steps_.step();
    } catch (const std::exception& e) {
        failedSteps_.fetch_add(1);
        os::DebugOut(std::string("wait thread: a frame step failed: ") + e.what());
    } catch (...) {
        failedSteps_.fetch_add(1);
        os::DebugOut("wait thread: a frame step failed");
    }
}

void TWaitThread::Execute()
{
    while (!Terminated()) {
        while (WaitThreadSteps(steps_.state()) && !Terminated()) {
            Step();
            if (steps_.quitting())
                Terminate();
        }
        if (Terminated())
            break;
        // Suspend until a loading state resumes us; a resume that came in since the check
        // above is remembered, so the state is simply checked again.
        SuspendSelf();
    }
}
