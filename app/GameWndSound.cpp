// The game window's sound: the sound device, the game's audio channels with the fourteen system
// sounds, the two fonts, and the system save kept by the window.
#include "app/GameWnd.h"

#include "save/TSystemSave.h"
#include "engine/image/LuFont.h"
#include "engine/base/LuFileSystem.h"
#include "engine/sound/TDSound.h"
#include "game/audio/GameAudio.h"
#include "os/OsDebug.h"
#include "os/OsPaths.h"

#include <cstdlib>
#include <stdexcept>

namespace {

constexpr uint32_t kSoundRate = 48000;
constexpr uint16_t kSoundBits = 16;
constexpr const char* kWindowFontFace = "Courier New";
constexpr int32_t kSmallFontHeight = 16;
constexpr int32_t kLargeFontHeight = 24;

// Where the sound goes: what LUCENT_AUDIO asks for; a headless run without it is heard by nobody.
// On simulated time the frame steps mix the sound themselves, as fast as they run.
OsAudioConfig SoundOutput(bool fast)
{
    OsAudioConfig config = OsAudioConfig::FromEnvironment();
    if (fast)
        config.output = OsAudioOutput::Offline;
    else if (os::IsHeadless() && std::getenv("LUCENT_AUDIO") == nullptr)
        config.output = OsAudioOutput::Silent;
    return config;
}

// The system sounds that did not open, with the reason of each (at most three named).
std::string MissingSystemSounds(const GameAudio& audio, LuFileSystem& files)
{
    std::string list;
    int32_t missing = 0;
    for (int32_t i = 0; i < SystemSounds::kCount; ++i) {
        if (audio.System().IsOpen(i))
            continue;
        if (++missing > 3)
            continue;
        const std::string name = std::string(SystemSounds::Name(i)) + ".ogg";
        const bool listed = files.Exists(LuStrA(name));
        list += (list.empty() ? "" : ", ") + name;
        list += listed ? " (damaged: it is there but does not open)" : " (not found)";
    }
    if (missing > 3)
        list += " and " + std::to_string(missing - 3) + " more";
    return list;
}

std::unique_ptr<LuFont> MakeWindowFont(int32_t height)
{
    auto font = std::make_unique<LuFont>();
    font->SetFaceName(LuStrA(kWindowFontFace));
    font->SetFixedPitch();
    font->SetHeight(height);
    return font;
}

}  // namespace

void CGameWnd::CreateSoundDevice()
{
    sound_ = std::make_unique<TDSound>();
    sound_->SetWindow(this);
    sound_->SetOutput(SoundOutput(start_.fast));
    sound_->sampleRate = kSoundRate;
    sound_->bitsPerSample = kSoundBits;
    sound_->listener3D = true;
}

void CGameWnd::CreateFonts()
{
    smallFont_ = MakeWindowFont(kSmallFontHeight);
    largeFont_ = MakeWindowFont(kLargeFontHeight);
    // A stand-in face is chosen when the named one is not installed; none at all only on a
    // system without fonts, where text stays blank but the game still runs.
    if (!smallFont_->Ensure() || !largeFont_->Ensure())
        os::DebugOut("no font installed: the window's texts stay blank");
}

// The audio channels over the sound device (which starts later) and the game's file systems; the
// fourteen system sounds must all be there.
void CGameWnd::OpenGameAudio()
{
    audioLockRef_ = std::make_unique<GameAudioLockRef<TRankedLock>>(locks_.audioLock);
    audio_ = std::make_unique<GameAudio>(
        GameAudioSetup{sound_.get(), bgmFiles_.get(), gameFiles_.get(), audioLockRef_.get()});
    audio_->SetVolumes({windowSettings_.volumeSys, windowSettings_.volumeBgm, windowSettings_.volumeSe,
                        windowSettings_.volumeVoice, windowSettings_.volumeRear});
    if (!audio_->OpenSystemSounds()) {
        throw std::runtime_error("the system sounds " + MissingSystemSounds(*audio_, *gameFiles_) +
                                 " cannot be opened from " + gameSource_);
    }
}

bool CGameWnd::StartSoundDevice()
{
    // Starting the device also sets the primary format and starts it.
    if (!sound_)
        return false;
    if (sound_->InitDevice())
        return true;
    // A machine without a sound card (or with its sound server down) still plays the game, in
    // silence, unless the player chose an output with LUCENT_AUDIO.
    if (std::getenv("LUCENT_AUDIO") != nullptr)
        return false;
    os::DebugOut("no sound device could be opened: playing in silence");
    OsAudioConfig silent = SoundOutput(start_.fast);
    silent.output = OsAudioOutput::Silent;
    sound_->SetOutput(silent);
    return sound_->InitDevice();
}

// Stops and releases every sound buffer, then closes the device (the caller holds backBufferLock).
void CGameWnd::ReleaseSound()
{
    try {
        if (audio_)
            audio_->ReleaseAll();
        if (sound_)
            sound_->ShutdownDevice();
    } catch (const std::exception& e) {
        os::DebugOut(std::string("releasing the sound: ") + e.what());
    }
}

void CGameWnd::LoadOnGameStart()
{
    if (!iniPath_.empty())
        ReadGameConfig(LuStrW::FromUtf8(iniPath_), GameConfig());
    if (systemSave_ && systemSave_->Load())
        pacer_.SetPlayTimeMs(systemSave_->Data().playTimeMs);
}

void CGameWnd::SaveOnNormalEnd()
{
    if (systemSave_)
        systemSave_->Save(pacer_.PlayTimeMs());
    if (!iniPath_.empty())
        WriteGameConfig(LuStrW::FromUtf8(iniPath_), GameConfig());
}
