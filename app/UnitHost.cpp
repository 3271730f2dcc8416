// The game's unit host over the game window and the game thread.
#include "app/UnitHost.h"

#include "app/AppState.h"
#include "app/GameThread.h"
#include "app/GameWnd.h"
#include "app/PresentWnd.h"
#include "app/UnitHostNotice.h"
#include "engine/image/LuImage.h"
#include "engine/sound/TDSound.h"  // GameAudio.h needs the sound buffer types
#include "engine/ui/LuDisplayPanel.h"
#include "engine/ui/LuStdPanel.h"
#include "game/audio/GameAudio.h"
#include "game/host/TPlayTrace.h"
#include "os/OsDebug.h"
#include "os/OsKeyState.h"
#include "os/OsPaths.h"
#include "platform/TAchievements.h"
#include "save/TGameState.h"
#include "save/TSystemSave.h"

#include <algorithm>
#include <cstring>

namespace {

// Every picture this host prepares, captures or paints has exactly the back buffer's size.
constexpr int32_t kPictureWidth = 1280;
constexpr int32_t kPictureHeight = 720;

// A picture not made yet becomes a screen-sized one in the screen's 4-byte format.
bool PreparePicture(LuBaseImage& out)
{
    // A picture that already exists is never resized. It is usable only if it already matches 1280
    // x 720, and otherwise the caller gets false.
    if (out.IsCreated())
        return out.Width() == kPictureWidth && out.Height() == kPictureHeight;
    // Only an LuImage has its format set. Other LuBaseImage kinds are created in whatever format
    // they already have.
    if (auto* image = dynamic_cast<LuImage*>(&out))
        image->SetFormat(kLuFormatA888);
    return out.SetSize(kPictureWidth, kPictureHeight) && out.Create();
}

}  // namespace

TAppUnitHost::TAppUnitHost(CGameWnd& wnd, TMainThread& thread)
    : wnd_(wnd), thread_(thread), state_(std::make_unique<TGameState>()),
      sceneStart_(std::make_unique<TGameState>())
{
    // Both states start out reset, so SceneStartState is valid before any scene has begun.
    ResetGameState(*state_);
    ResetGameState(*sceneStart_);
    // Without a system save on the window, an own one with an empty path backs SystemData,
    // ReadHistory and SaveFiles. It must exist before SaveFiles is called below.
    if (!wnd_.SystemSave())
        ownSystemSave_ = std::make_unique<TSystemSave>(std::string());
    // The edited settings start from the audio's current volumes. Without audio they keep
    // TWindowSettings' defaults.
    if (GameAudio* audio = wnd_.Audio()) {
        const GameAudioVolumes v = audio->Volumes();
        windowSettings_.volumeSys = v.sys;
        windowSettings_.volumeBgm = v.bgm;
        windowSettings_.volumeSe = v.se;
        windowSettings_.volumeVoice = v.voice;
        windowSettings_.volumeRear = v.rear;
    }
    windowSettings_.fpsMode = wnd_.FpsMode();
    // The achievements live in the save files' folder, so this needs the system save chosen above.
    achievements_ = std::make_unique<TAchievements>(SaveFiles().Folder());
    achievements_->Load();
    // The notice is made before the listener is set, because the listener shows it.
    notice_ = std::make_unique<TAchievementNotice>(wnd_.RootPanel());
    achievements_->SetListener([this](int32_t index) {
        PlayTrace().Achievement(TAchievements::ApiName(index));
        os::DebugOut(std::string("achievement unlocked: ") + TAchievements::ApiName(index));
        notice_->Show("Achievement unlocked: " + TAchievements::DisplayName(index));
    });
}

TAppUnitHost::~TAppUnitHost() = default;

void TAppUnitHost::EndUnit(int32_t action)
{
    // The next action is stored before the unit is marked done, so it is already in place once the
    // thread sees the unit as done.
    thread_.SetNextAction(action);
    thread_.SetUnitDone();
}

int32_t TAppUnitHost::NextAction() const { return thread_.NextAction(); }

LuStdPanel* TAppUnitHost::RootPanel() { return wnd_.RootPanel(); }
GameAudio* TAppUnitHost::Audio() { return wnd_.Audio(); }
TDInputUnit* TAppUnitHost::Input() { return wnd_.InputUnit(); }
LuFont* TAppUnitHost::SmallFont() { return wnd_.SmallFont(); }
LuFont* TAppUnitHost::LargeFont() { return wnd_.LargeFont(); }
LuFileSystem* TAppUnitHost::GameFiles() { return Globals().gameFiles; }
LuFileSystem* TAppUnitHost::ScriptFiles() { return Globals().scriptFiles; }
LuFileSystem* TAppUnitHost::BgmFiles() { return Globals().bgmFiles; }

TSystemData& TAppUnitHost::SystemData()
{
    // This prefers the window's system save and falls back on the host's own. ReadHistory and
    // SaveFiles choose the same way.
    return wnd_.SystemSave() ? wnd_.SystemSave()->Data() : ownSystemSave_->Data();
}

TReadHistory& TAppUnitHost::ReadHistory()
{
    return wnd_.SystemSave() ? wnd_.SystemSave()->History() : ownSystemSave_->History();
}

const TSaveFiles& TAppUnitHost::SaveFiles()
{
    return wnd_.SystemSave() ? wnd_.SystemSave()->Files() : ownSystemSave_->Files();
}

bool TAppUnitHost::WriteSystemSave()
{
    TSystemSave* save = wnd_.SystemSave();
    // This returns false when the window has no system save, so the host's own save is never
    // written. The play time comes from the window's pacer.
    return save && save->Save(wnd_.Pacer().PlayTimeMs());
}

TGameConfig& TAppUnitHost::Config() { return GameConfig(); }

// The game configuration and the window's values; the window writes its values again (with the
// volumes the audio holds) when it closes.
bool TAppUnitHost::WriteSettings()
{
    const std::string& ini = wnd_.IniPath();
    // With no settings file path, nothing is written.
    if (ini.empty())
        return false;
    const LuStrW path = LuStrW::FromUtf8(ini);
    // Both writes are attempted even when the first fails. The result is true only when both
    // succeed.
    const bool config = WriteGameConfig(path, GameConfig());
    const bool window = WriteWindowSettings(path, windowSettings_);
    return config && window;
}

void TAppUnitHost::ApplyVolumes()
{
    // Volumes are applied only when there is audio, but the frame pacing mode is set in every
    // case.
    if (GameAudio* audio = wnd_.Audio())
        audio->SetVolumes({windowSettings_.volumeSys, windowSettings_.volumeBgm, windowSettings_.volumeSe,
                           windowSettings_.volumeVoice, windowSettings_.volumeRear});
    wnd_.SetFpsMode(windowSettings_.fpsMode);
}

int32_t TAppUnitHost::WindowMode() const { return wnd_.WindowMode(); }
void TAppUnitHost::RequestWindowMode(int32_t mode) { wnd_.PostDisplayMode(mode); }

bool TAppUnitHost::CapturePicture(LuBaseImage& out)
{
    TWndPresentation* presentation = wnd_.Presentation();
    // This returns false with no presentation, or when the picture cannot be made the screen's
    // size.
    if (!presentation || !PreparePicture(out))
        return false;
    // The copy happens under backBufferLock, the same lock SetMovieDrawing takes.
    TLockGuard backBuffer(wnd_.Locks().backBufferLock);
    LuImage& picture = presentation->Presenter().BackBuffer();
    // A back buffer not made yet returns false, and out is left prepared but not filled.
    if (!picture.IsCreated())
        return false;
    return out.Blit(0, 0, picture, 0, 0, kPictureWidth, kPictureHeight);
}

bool TAppUnitHost::DrawPanelPicture(LuDisplayPanel& panel, LuBaseImage& out)
{
    if (!PreparePicture(out))
        return false;
    // Clearing first leaves every area that no panel paints filled with 0. The corners are given
    // as 0,0 and 1279,719.
    out.FillRect(0, 0, kPictureWidth - 1, kPictureHeight - 1, 0);
    return panel.PaintAll(out);
}

int32_t TAppUnitHost::CursorMode() { return wnd_.CursorMode(); }
void TAppUnitHost::SetCursorMode(int32_t mode) { wnd_.SetCursorMode(mode); }
void TAppUnitHost::PushCursorMode() { wnd_.PushCursorMode(); }
void TAppUnitHost::PopCursorMode() { wnd_.PopCursorMode(); }
void TAppUnitHost::MovePointer(int32_t x, int32_t y) { wnd_.MovePointer(x, y); }

uint64_t TAppUnitHost::NowMs() { return wnd_.NowMs(); }

uint64_t TAppUnitHost::NowMsAtInput(int64_t inputMs)
{
    const uint64_t now = NowMs();
    // On simulated time a key counts at the step that reads it, so scripted plays stay exact.
    if (wnd_.Fast() || inputMs < 0)
        return now;
    // The input time is read as a 32-bit value of the input clock, and its age is measured against
    // that clock's present value.
    const uint64_t age = os::InputAgeMs(os::InputClockMs(), static_cast<uint32_t>(inputMs));
    // The age is subtracted from the host's clock and clamped at zero. With now 10000 and age 16
    // the key counts at 9984; with now 50 and age 80 it counts at 0.
    return now - std::min(now, age);
}

int64_t TAppUnitHost::FrameNumber() { return wnd_.FramesStepped(); }

void TAppUnitHost::RequestGameEnd() { wnd_.RequestGameEnd(); }
void TAppUnitHost::RequestKeyboardReset() { wnd_.RequestKeyboardReset(); }

void TAppUnitHost::UnlockAchievement(int32_t number)
{
    // Achievement numbers start at 1 and indices at 0, so number 1 unlocks index 0.
    achievements_->Unlock(number - 1);
}

void TAppUnitHost::SyncAchievements()
{
    const TSystemData& data = SystemData();
    // Each flag the achievements ask about is looked up in the current system data, which outlives
    // the call.
    achievements_->Sync([&data](int32_t flag) { return data.SysFlag(flag); });
}

TDSound* TAppUnitHost::SoundDevice() { return wnd_.Sound(); }

bool TAppUnitHost::IsWindowModeAvailable(int32_t mode)
{
    const TDisplayModes& modes = wnd_.Modes();
    // Mode 2 is always offered, modes 0 and 1 only as the window reports them, and any other mode
    // is refused.
    switch (mode) {
    case 0:
        return modes.mode0Available;
    case 1:
        return modes.mode1Available;
    case 2:
        return true;
    default:
        return false;
    }
}

// The movie drawer replaces the window's under backBufferLock, so no frame draws with half of it.
void TAppUnitHost::SetMovieDrawing(MovieDrawer drawer)
{
    TWndPresentation* presentation = wnd_.Presentation();
    if (!presentation)
        return;
    TLockGuard backBuffer(wnd_.Locks().backBufferLock);
    presentation->SetMovieDrawing(std::move(drawer));
}

void TAppUnitHost::SetOverlays(TOverlayScreen* config, TOverlayScreen* save)
{
    // These pointers are not owned, and either may be null.
    configScreen_ = config;
    saveScreen_ = save;
}

void TAppUnitHost::ResetGame(bool copySystem)
{
    // The game state is reset and, with copySystem, gets the system flags and variables copied
    // into its saved arrays (as many bytes as those arrays hold). The scene start state then
    // becomes a copy of this new state.
    ResetGameState(*state_);
    if (copySystem) {
        const TSystemData& data = SystemData();
        std::memcpy(state_->savedSysFlags, data.sysFlags, sizeof state_->savedSysFlags);
        std::memcpy(state_->savedSysVars, data.sysVars, sizeof state_->savedSysVars);
    }
    *sceneStart_ = *state_;
}
