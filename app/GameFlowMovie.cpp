// The game flow's movie: the opening on the title (and any movie shown as a menu).
#include "app/GameThread.h"

#include "app/DisplayState.h"
#include "app/GameFlowUnits.h"
#include "app/GameWnd.h"
#include "app/UnitHost.h"
#include "engine/ui/LuDisplayPanel.h"
#include "os/OsDebug.h"

// Returns whether the movie reached the screen. A unit that cannot initialise sets next action 1
// and returns false; a throwing constructor ends the game through ScreenFailed, which throws, so
// movie is never null past the try. The Free guard releases the unit on every exit.
bool TGameThread::RunMovie(const char* name, bool menuMode)
{
    std::string why;
    std::unique_ptr<TMovieUnit> movie;
    try {
        movie = std::make_unique<TMovieUnit>(Host());
    } catch (const std::exception& e) {
        ScreenFailed("movie", e.what());
    }
    struct Free {
        std::unique_ptr<TMovieUnit>& unit;
        ~Free() { FreeUnit(unit); }
    } free{movie};
    if (!movie->Initialize()) {
        SetNextAction(1);
        return false;
    }
    StopMusic(false);
    bool shown = false;
    if (movie->Open(name)) {
        Host().PushCursorMode();
        Host().SetCursorMode(-1);
        struct CursorBack {
            TAppUnitHost& host;
            ~CursorBack() { host.PopCursorMode(); }
        } cursorBack{Host()};
        movie->Play();
        if (movie->IsPlaying() && movie->HasPicture()) {
            RunScreen(*movie, menuMode ? kStateMenu : kStateMovie);
            shown = true;
        }
    }
    // While quitting, the stop and the result are skipped; otherwise a non-negative result becomes
    // the next action, pauses the window and marks the unit done.
    if (!Quitting()) {
        movie->Stop();
        if (const int32_t result = movie->Result(); result >= 0) {
            SetNextAction(result);
            Wnd().SetPaused(true);
            SetUnitDone();
        }
    }
    return shown;
}
