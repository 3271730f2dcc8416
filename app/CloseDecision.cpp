// The close decision.
#include "app/CloseDecision.h"

#include "app/DisplayState.h"

const char* const kCloseQuestion = "确定要结束游戏吗？";

TCloseAction DecideClose(int32_t displayState, bool gameThreadRunning, bool windowed,
                         const std::function<bool()>& askPlayer)
{
    // A window already closing or terminating closes at once, without a question.
    if (displayState == kStateTerminating || displayState == kStateClosing)
        return TCloseAction::CloseNow;
    if (!gameThreadRunning)
        return TCloseAction::TerminateAndClose;
    // Full screen never asks; a declined question keeps the game running.
    if (windowed && !askPlayer())
        return TCloseAction::KeepRunning;
    return TCloseAction::StopGame;
}
