// The movie unit.
#include "adventure/TMovieUnit.h"

#include "engine/image/LuRect.h"
#include "engine/image/LuPixelFormat.h"
#include "engine/ui/LuEvent.h"
#include "engine/ui/LuStdPanel.h"
#include "game/audio/GameAudio.h"
#include "os/OsDebug.h"
#include "platform/TDInputUnit.h"

namespace {

// Movie time runs at 30 steps a second, so one pulse is 1000/30 ms; MovieMs converts pulses with
// this.
constexpr int32_t kFrameSteps = 30;  // frame steps a second
// The logical buttons that skip: OK, cancel and button 8.
constexpr int32_t kSkipButtons[] = {0, 1, 8};

// Copies a picture into a frame of possibly another pixel layout (converting when it differs).
bool CopyPicture(LuBaseImage& dest, int32_t dx, int32_t dy, LuBaseImage& src, int32_t sx, int32_t sy, int32_t w,
                 int32_t h)
{
    // The result is passed on, but DrawMovieFrame and PanelDraw both discard it.
    if (LuFormatSameLayout(dest.Format(), src.Format()))
        return dest.Blit(dx, dy, src, sx, sy, w, h);
    return dest.BlitImageAlpha(dx, dy, src, sx, sy, w, h);
}

}  // namespace

TMovieUnit::TMovieUnit(TUnitHost& host, int32_t nextMode, bool keepSize)
    : TGameUnit(host, "MovieUnit"), nextMode_(nextMode), keepSize_(keepSize)
{
}

TMovieUnit::~TMovieUnit()
{
    // Finish runs here as well, so the sound, the window's movie drawer and the panel's links are
    // gone even when the flow never called Finish.
    Finish();
}

bool TMovieUnit::Initialize()
{
    // The constructor's keepSize and nextMode are forwarded together with the host's game files.
    return Start(host_.GameFiles(), keepSize_, nextMode_);
}

bool TMovieUnit::Start(LuFileSystem* files, bool keepSize, int32_t nextMode)
{
    files_ = files;
    keepSize_ = keepSize;
    nextMode_ = nextMode;
    // The panel is built only once; a later Start only rebinds the files and arguments and hides
    // it again.
    if (!panel_) {
        panel_ = CreatePanel("MoviePanel");
        LinkParents();
        panel_->SetDrawCallback(std::make_unique<LuMemberCallback<TMovieUnit, bool, const LuStdDrawParam*>>(
            this, &TMovieUnit::PanelDraw));
        panel_->Listen<TMovieUnit, LuMouseDownEvent>(this, &TMovieUnit::PanelMouseDown);
        panel_->Activate();
        // The panel is added under the host's root only when the host has one.
        if (LuStdPanel* root = host_.RootPanel())
            root->AddChildPanel(panel_.get());
    }
    panel_->Hide();
    started_ = true;
    return true;
}

void TMovieUnit::Stop()
{
    Close();
    started_ = false;
}

void TMovieUnit::Finish()
{
    // Stop comes first so the window's movie drawer is cleared; the callback, listener and parent
    // link are then removed so nothing keeps pointing at the panel once it is destroyed.
    Stop();
    if (panel_) {
        panel_->SetDrawCallback(nullptr);
        panel_->RemoveListener(LuMouseDownEvent::kType);
        if (LuDisplayPanel* parent = panel_->ParentPanel())
            parent->RemoveChildPanel(panel_.get());
        panel_.reset();
    }
}

LuDisplayPanel* TMovieUnit::UnitPanel()
{
    return panel_.get();
}

bool TMovieUnit::Open(const std::string& name)
{
    // Any previous movie is stopped and closed first, so its sound and drawer never outlive it.
    Close();
    std::string error;
    GameAudio* audio = host_.Audio();
    // Without an audio object the default background-music volume is used.
    const int32_t volume = audio != nullptr ? audio->Volumes().bgm : GameAudioVolumes{}.bgm;
    // On failure loaded_ stays false from Close, so Play and UpdateMovie do nothing.
    if (!player_.Open(files_, name, host_.SoundDevice(), volume, error)) {
        os::DebugOut("movie: " + name + " skipped: " + error);
        return false;
    }
    os::DebugOut("movie: " + name + " " + std::to_string(player_.VideoWidth()) + " x " +
                 std::to_string(player_.VideoHeight()) + (player_.HasSound() ? " with sound" : " without sound"));
    name_ = name;
    if (panel_ && !keepSize_)
        panel_->SetSize(MoviePlayer::kPictureW, MoviePlayer::kPictureH);
    loaded_ = true;
    running_ = false;
    mayStop_ = false;
    runEnded_ = false;
    skipDelay_ = kSkipDelayFrames;
    pulses_ = 0;
    // -1 matches no serial, so the first DrawMovieFrame always copies the picture.
    drawnSerial_ = -1;
    return true;
}

void TMovieUnit::Play()
{
    // A second Play while running is ignored and does not restart movie time.
    if (!loaded_ || running_)
        return;
    running_ = true;
    pulses_ = 0;
    // Advancing to 0 makes the first picture available at once, before any frame step.
    player_.AdvanceTo(0);
    player_.StartSound();
    // The lambda captures this; StopMovie clears it, so the window never calls a stopped unit.
    host_.SetMovieDrawing([this](LuBaseImage& image, LuRectSet* changed) { return DrawMovieFrame(image, changed); });
    drawerSet_ = true;
    if (panel_)
        panel_->InvalidateAll();
}

void TMovieUnit::UpdateMovie(int32_t frames)
{
    if (!loaded_ || !running_)
        return;
    // For example, with 10 frames a call, skipDelay_ reaches 0 on the third call and mayStop_
    // turns on; it stays on until Close or the next Open.
    skipDelay_ -= frames;
    if (skipDelay_ <= 0)
        mayStop_ = true;
    // Zero or negative frames never move movie time back.
    if (frames > 0)
        pulses_ += frames;
    // The panel is repainted only when AdvanceTo returns true.
    if (player_.AdvanceTo(MovieMs()) && panel_)
        panel_->InvalidateAll();
    // Reaching the end stops the sound and the drawer, but the movie stays loaded until Close.
    if (player_.Ended())
        StopMovie();
}

void TMovieUnit::StopMovie()
{
    if (!running_)
        return;
    player_.StopSound();
    running_ = false;
    if (drawerSet_) {
        host_.SetMovieDrawing(nullptr);
        drawerSet_ = false;
    }
}

void TMovieUnit::Close()
{
    StopMovie();
    player_.Close();
    loaded_ = false;
    running_ = false;
    mayStop_ = false;
}

int64_t TMovieUnit::MovieMs() const
{
    // For example, 45 pulses give 45 * 1000 / 30 = 1500 ms; the product is worked out in 64 bits.
    return pulses_ * 1000 / kFrameSteps;
}

// ---- input ----

void TMovieUnit::KeyProc(TDInputUnit* input)
{
    if (input == nullptr || !SkipAllowed())
        return;
    // The first of the three buttons found pressed stops the movie.
    for (int32_t button : kSkipButtons)
        if (input->IsPressed(button)) {
            StopMovie();
            return;
        }
}

void TMovieUnit::Keys(int32_t /*pulses*/, TDInputUnit* input)
{
    KeyProc(input);
    EndRunWhenStopped();
}

void TMovieUnit::Frame(int32_t pulses)
{
    UpdateMovie(pulses);
    EndRunWhenStopped();
}

// Run as a screen of its own, the unit ends the frame run once the movie is off; the game
// thread's next action is the movie's next mode when it has one and stays as it was otherwise.
void TMovieUnit::EndRunWhenStopped()
{
    // runEnded_ makes EndUnit happen once, although Keys and Frame both call this every step.
    if (IsPlaying() || runEnded_)
        return;
    runEnded_ = true;
    // A nextMode_ of -1 passes the host's current next action back unchanged.
    host_.EndUnit(nextMode_ >= 0 ? nextMode_ : host_.NextAction());
}

void TMovieUnit::PanelMouseDown(LuMouseDownEvent* /*event*/, bool* /*handled*/)
{
    // A click follows the same skip rule as the keys.
    if (SkipAllowed())
        StopMovie();
}

// ---- pictures ----

bool TMovieUnit::DrawMovieFrame(LuBaseImage& image, LuRectSet* changed)
{
    if (!player_.HasPicture())
        return false;
    // When a change set is given and the serial is unchanged, nothing is copied or reported;
    // without a set, the whole picture is copied on every call.
    if (changed != nullptr && drawnSerial_ == player_.PictureSerial())
        return true;  // the picture on screen is still the current one
    CopyPicture(image, 0, 0, player_.Picture(), 0, 0, MoviePlayer::kPictureW, MoviePlayer::kPictureH);
    drawnSerial_ = player_.PictureSerial();
    if (changed != nullptr)
        changed->Add(LuRect{0, 0, MoviePlayer::kPictureW, MoviePlayer::kPictureH});
    return true;
}

bool TMovieUnit::PanelDraw(const LuStdDrawParam* param)
{
    if (param == nullptr || param->dest == nullptr)
        return false;
    if (!player_.HasPicture()) {
        // FillRect takes inclusive corners, hence the -1; a width of 1280 at destX 0 fills columns
        // 0 to 1279.
        param->dest->FillRect(param->destX, param->destY, param->destX + param->width - 1,
                              param->destY + param->height - 1, 0);
        return true;
    }
    // Only the requested region is copied, taken from param->x and param->y in the movie picture.
    CopyPicture(*param->dest, param->destX, param->destY, player_.Picture(), param->x, param->y, param->width,
                param->height);
    return true;
}
