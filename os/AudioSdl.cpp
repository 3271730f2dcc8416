// SDL's audio device pulling the software mixer from SDL's audio thread.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/AudioBackend.h"
#include "os/AudioMixer.h"
#include "os/OsDebug.h"

namespace {

// The ALSA library writes its complaints straight to stderr while SDL probes for a device (eight
// lines on a machine without a sound card). The game already says in one debug line that it plays
// in silence, so ALSA's own lines are passed on only when debugging. The library is reached
// through the loader, as SDL reaches it, so that nothing depends on it at build time.
extern "C" void AlsaErrorToDebug(const char* file, int line, const char* function, int err, const char* fmt, ...)
{
    if (!os::DebugEnabled())
        return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    char where[256];
    std::snprintf(where, sizeof where, "alsa %s:%d (%s)%s%s: ", file ? file : "?", line, function ? function : "?",
                  err ? " " : "", err ? std::strerror(err < 0 ? -err : err) : "");
    os::DebugOut(std::string(where) + text);
}

void QuietAlsaErrors()
{
    static const bool done = [] {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa == nullptr)
            return true;
        auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (setHandler != nullptr)
            setHandler(&AlsaErrorToDebug);
        // The library stays loaded for the handler's sake (SDL keeps it loaded too).
        return true;
    }();
    (void)done;
}

class SdlAudioBackend final : public OsAudioBackend {
public:
    explicit SdlAudioBackend(OsAudioMixer* mixer) : mixer_(mixer) {}
    ~SdlAudioBackend() override { Close(); }

    bool Open(const std::string& driver, const std::string& diskFile, uint32_t rate, uint32_t bufferFrames) {
        // Override: an SDL_AUDIODRIVER in the environment must not redirect an explicit choice;
        // with no choice, the environment (or SDL's default order) decides.
        if (!driver.empty())
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        else
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!diskFile.empty()) setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        QuietAlsaErrors();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
        const char* current = SDL_GetCurrentAudioDriver();
        if (!driver.empty() && (current == nullptr || driver != current)) {
            // The application started audio on another driver earlier; switch to the one asked for.
            if (SDL_AudioInit(driver.c_str()) != 0) return false;
        }
        SDL_AudioSpec want{};
        want.freq = int(rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = Uint16(bufferFrames ? bufferFrames : 480);
        want.callback = &SdlAudioBackend::Callback;
        want.userdata = this;
        SDL_AudioSpec got{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (device_ == 0) return false;
        bufferFrames_ = got.samples;
        const char* name = SDL_GetCurrentAudioDriver();
        playsOnReturn_ = name != nullptr && (std::strcmp(name, "dummy") == 0 || std::strcmp(name, "disk") == 0);
        return true;
    }

    void Start() override { SDL_PauseAudioDevice(device_, 0); }
    void Pause() override { SDL_PauseAudioDevice(device_, 1); }
    uint32_t BufferFrames() const override { return bufferFrames_; }
    bool PlaysOnReturn() const override { return playsOnReturn_; }

private:
    static void SDLCALL Callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<SdlAudioBackend*>(user);
        self->mixer_->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4, OsAudioMixer::NowNs());
    }

    void Close() {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }

    OsAudioMixer* mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    uint32_t bufferFrames_ = 0;
    bool playsOnReturn_ = false;
};

}  // namespace

std::unique_ptr<OsAudioBackend> OsOpenSdlAudio(const std::string& driver, const std::string& diskFile,
                                               uint32_t rate, uint32_t bufferFrames, OsAudioMixer* mixer) {
    auto backend = std::make_unique<SdlAudioBackend>(mixer);
    if (!backend->Open(driver, diskFile, rate, bufferFrames)) return nullptr;
    return backend;
}
