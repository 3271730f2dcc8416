// The movie unit: a movie played full screen (the opening movie at the first title and when the
// story asks for it), skippable with the confirm or cancel keys or a click once it has run for
// 30 frames, unless skipping is forbidden.
#pragma once

#include "adventure/MoviePlayer.h"
#include "game/host/TGameUnit.h"

#include <cstdint>
#include <memory>
#include <string>

class LuFileSystem;
class LuMouseDownEvent;
class LuRectSet;
class LuStdPanel;
struct LuStdDrawParam;

// The game flow plays a movie like this:
//
//     TMovieUnit unit(host);                    // or (host, nextMode, keepSize)
//     if (!unit.Initialize()) -> nextAction 1, nothing plays
//     if (unit.Open("QLOP_Cn.wmv")) {
//         show unit.UnitPanel(), install Frame/Keys, unit.Play();
//         if (unit.IsPlaying() && unit.HasPicture()) enter the movie state and run frame steps
//             until EndUnit;
//         remove the callbacks, hide the panel
//     }
//     unit.Stop(); if (unit.Result() >= 0) nextAction := unit.Result(); unit.Finish();
//
// While it plays the unit gives its pictures to the window's movie mode (SetMovieDrawing) and
// its panel shows them too, so a movie inside another screen (the adventure, which calls
// UpdateMovie and KeyProc itself and reads IsLoaded/IsRunning) is seen as well.
//
// Time: movie time is the pulses handed to Frame/UpdateMovie (1000/30 ms each), never the wall
// clock, so a run under simulated time shows the same pictures at the same steps.
class TMovieUnit : public TGameUnit {
public:
    static constexpr int32_t kSkipDelayFrames = 30;
    static constexpr const char* kOpeningMovie = "QLOP_Cn.wmv";

    // nextMode: the game thread mode asked for when the movie stops (-1 none); keepSize: the
    // panel keeps its size instead of becoming 1280 x 720 at every Open.
    explicit TMovieUnit(TUnitHost& host, int32_t nextMode = -1, bool keepSize = false);
    ~TMovieUnit() override;

    // Start with the game's files and the constructor's arguments.
    bool Initialize() override;
    void Finish() override;
    LuDisplayPanel* UnitPanel() override;
    const char* TraceName() const override { return "movie"; }
    // The skip keys; once the movie has stopped, the frame run ends (EndUnit).
    void Keys(int32_t pulses, TDInputUnit* input) override;
    // UpdateMovie; once the movie has stopped, the frame run ends (EndUnit).
    void Frame(int32_t pulses) override;

    // The movie's operations.
    // Keeps the file system and the arguments, hides the panel; false when the panel or picture
    // cannot be made.
    bool Start(LuFileSystem* files, bool keepSize, int32_t nextMode);
    // Closes the movie.
    void Stop();
    // Closes a previous movie and opens `name`; false (with a debug line) for a missing or
    // undecodable file, and the caller goes on without the movie.
    bool Open(const std::string& name);
    // Starts the pictures and the sound; the first picture is there at once.
    void Play();
    // Advances the movie by `frames` frame steps; stops it at its end.
    void UpdateMovie(int32_t frames);
    // Stops the pictures and the sound; with a next mode, asks the game thread for it.
    void StopMovie();
    void Close();
    // The unit's key operation: OK, cancel or button 8 pressed stops a skippable movie once it
    // has run 30 frames.
    void KeyProc(TDInputUnit* input);

    bool IsLoaded() const { return loaded_; }
    bool IsRunning() const { return running_; }
    // Loaded and running: the movie is on.
    bool IsPlaying() const { return loaded_ && running_; }
    bool HasPicture() const { return player_.HasPicture(); }
    bool MayStop() const { return mayStop_; }
    bool Skippable() const { return skippable_; }
    // Set before Open; the story turns it off to make the movie play to its end.
    void SetSkippable(bool on) { skippable_ = on; }
    // The mode asked for when the movie stopped, -1 none.
    int32_t Result() const { return nextMode_; }
    bool Started() const { return started_; }

    // The window's movie mode: the current picture into the frame's picture (the whole of it,
    // or only when it changed when `changed` is given); false when there is none.
    bool DrawMovieFrame(LuBaseImage& image, LuRectSet* changed);
    MoviePlayer& Player() { return player_; }
    // Movie time in milliseconds since Play.
    int64_t MovieMs() const;

private:
    bool PanelDraw(const LuStdDrawParam* param);
    void PanelMouseDown(LuMouseDownEvent* event, bool* handled);
    bool SkipAllowed() const { return skippable_ && mayStop_ && loaded_ && running_; }
    void EndRunWhenStopped();

    int32_t nextMode_;
    bool keepSize_;
    LuFileSystem* files_ = nullptr;
    std::unique_ptr<LuStdPanel> panel_;
    MoviePlayer player_;
    std::string name_;
    bool started_ = false;
    bool skippable_ = true;
    bool loaded_ = false;
    bool running_ = false;
    bool mayStop_ = false;
    bool runEnded_ = false;
    int32_t skipDelay_ = kSkipDelayFrames;
    int64_t pulses_ = 0;          // frame steps since Play
    int64_t drawnSerial_ = -1;    // the picture the window was last given
    bool drawerSet_ = false;
};
