// The game window's renderers: the presentation composes and presents the frame.
#include "app/GameWnd.h"

#include "app/PresentWnd.h"

void CGameWnd::RenderFrame()
{
    if (presentation_ && presentation_->Presenter().RenderFrame())
        fullRedraw_.store(false);
}

void CGameWnd::RenderIncremental(int32_t pulses)
{
    if (presentation_)
        presentation_->Presenter().RenderIncremental(pulses);
}
