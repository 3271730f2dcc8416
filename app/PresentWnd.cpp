// The game window's presentation.
#include "app/PresentWnd.h"

#include "app/AppState.h"
#include "app/GameWnd.h"
#include "os/OsDebug.h"
#include "os/OsPaths.h"

bool IsScreenshotKey(const os::InputRecord& record)
{
    return record.kind == os::kInputKeyDown && record.key == kScreenshotKey;
}

// The presenter is given this object as its source, so the presenter draws through the forwarders
// below.
TWndPresentation::TWndPresentation(CGameWnd& wnd, os::AppWindow& window, TGameLocks& locks)
    : wnd_(wnd), window_(window), presenter_(window, locks, *this)
{
}

int32_t TWndPresentation::DisplayState()
{
    return wnd_.State();
}

int32_t TWndPresentation::CursorMode()
{
    return wnd_.CursorMode();
}

os::PointerState TWndPresentation::Pointer()
{
    return window_.Pointer();
}

void TWndPresentation::DrawPanels(LuBaseImage& image)
{
    wnd_.DrawPanels(image);
}

void TWndPresentation::DrawPanelChanges(LuBaseImage& image, LuRectSet& changed)
{
    wnd_.DrawPanelChanges(image, changed);
}

bool TWndPresentation::DrawMovie(LuBaseImage& image, LuRectSet* changed)
{
    // Without a movie drawer this answers false, and the presenter draws the state's own picture.
    return movie_ && movie_(image, changed);
}

void TWndPresentation::DrawTransition(LuBaseImage& image)
{
    if (transition_)
        transition_(image);
}

void TWndPresentation::DrawTransitionChanges(LuBaseImage& image, LuRectSet& changed)
{
    if (transitionChanges_)
        transitionChanges_(image, changed);
}

void TWndPresentation::SetTransitionDrawing(WholeDrawer whole, ChangeDrawer changes)
{
    transition_ = std::move(whole);
    transitionChanges_ = std::move(changes);
}

void TWndPresentation::SetMovieDrawing(MovieDrawer movie)
{
    movie_ = std::move(movie);
}

void TWndPresentation::EnterLoading()
{
    presenter_.WaitAnimation().Clear();
    presenter_.ClearBackBuffer();
}

std::string TWndPresentation::ScreenshotFolder()
{
    // When there is no per-user folder, the empty string is returned. SaveScreenshot rejects it,
    // and OnInput then logs that there is no folder.
    const std::string user = os::UserDataDir(kUserFolderVendor, kUserFolderProduct);
    return user.empty() ? std::string() : user + "Screenshots/";
}

void TWndPresentation::OnInput(const os::InputRecord& record)
{
    // Only the screenshot key acts here. CGameWnd::OnInput still queues every record afterwards,
    // so F12 also reaches the game.
    if (!IsScreenshotKey(record))
        return;
    const std::string path = presenter_.SaveScreenshot(ScreenshotFolder());
    os::DebugOut(path.empty() ? std::string("screenshot: no per-user folder") : "screenshot: " + path);
}
