// The movie player: the file read through the game's file system, pictures stretched onto the
// screen-sized picture, the sound decoded whole into one buffer.
#include "adventure/MoviePlayer.h"

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuZoom.h"
#include "engine/sound/TDSound.h"
#include "game/audio/AudioVolumes.h"
#include "os/OsMovie.h"
#include "os/OsPaths.h"

#include <cstdio>
#include <vector>

namespace {

// A decoder source over a stream of the game's files (a folder file or an archive entry).
os::MovieSource StreamSource(std::shared_ptr<LuStream> stream)
{
    os::MovieSource source;
    source.read = [stream](uint8_t* buffer, int32_t count) { return stream->Read(buffer, count); };
    if (stream->IsSeekable()) {
        source.seek = [stream](int64_t offset, int whence) -> int64_t {
            const int32_t origin = whence == SEEK_END   ? LuStream::kEnd
                                   : whence == SEEK_CUR ? LuStream::kCurrent
                                                        : LuStream::kBegin;
            const int64_t at = stream->Seek(offset, origin);
            return at < 0 ? -1 : at;
        };
        source.size = [stream]() { return stream->GetSize(); };
    }
    return source;
}

bool OpenSource(LuFileSystem* files, const std::string& name, os::MovieSource& source)
{
    if (files == nullptr)
        return false;
    std::unique_ptr<LuStream> stream = files->Open(name.c_str());
    if (stream == nullptr || !stream->IsOpen())
        return false;
    source = StreamSource(std::shared_ptr<LuStream>(std::move(stream)));
    return true;
}

}  // namespace

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer()
{
    Close();
}

bool MoviePlayer::Open(LuFileSystem* files, const std::string& name, TDSound* sound, int32_t volumePercent,
                       std::string& error)
{
    Close();
    // The game's files first, then the game's folder itself, where the movie usually lies.
    if (!programFiles_.IsMounted())
        programFiles_.MountFolder(LuStrW::FromUtf8(os::ProgramDir()));
    LuFileSystem* from = files != nullptr && files->Exists(name.c_str()) ? files : &programFiles_;
    os::MovieSource source;
    if (!OpenSource(from, name, source)) {
        error = "missing";
        return false;
    }
    decoder_ = os::MovieDecoder::Open(std::move(source), error);
    if (decoder_ == nullptr)
        return false;
    picture_.Release();
    if (!picture_.SetBytesPerPixel(LuScreenBytesPerPixel()) || !picture_.SetSize(kPictureW, kPictureH) ||
        !picture_.Create()) {
        error = "cannot make the picture";
        Close();
        return false;
    }
    if (sound != nullptr && sound->IsInitialized() && OpenSource(from, name, source)) {
        std::vector<int16_t> samples;
        std::string soundError;
        const uint32_t rate = sound->sampleRate;
        if (os::DecodeMovieSound(std::move(source), static_cast<int32_t>(rate), kMaxSoundSeconds, samples, soundError)) {
            const auto bytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
            sound_ = sound->NewBuffer(2, rate, 16, bytes);
            if (sound_) {
                sound_->FillBuffer(samples.data(), bytes);
                SetBufferPercent(sound_.get(), volumePercent);
            }
        }
    }
    return true;
}

void MoviePlayer::Close()
{
    StopSound();
    sound_.reset();
    decoder_.reset();
    picture_.Release();
    hasPicture_ = false;
    ended_ = false;
}

void MoviePlayer::StartSound()
{
    if (sound_)
        sound_->PlayBuffer(false);
}

void MoviePlayer::StopSound()
{
    if (sound_)
        sound_->StopBuffer();
}

bool MoviePlayer::AdvanceTo(int64_t ms)
{
    if (decoder_ == nullptr || ended_)
        return false;
    const os::MovieDecoder::Step step = decoder_->AdvanceTo(ms);
    if (step == os::MovieDecoder::Step::kEnded)
        ended_ = true;
    if (step != os::MovieDecoder::Step::kNewPicture)
        return false;
    Stretch();
    hasPicture_ = true;
    ++serial_;
    return true;
}

void MoviePlayer::Stretch()
{
    const uint8_t* pixels = decoder_->Pixels();
    if (pixels == nullptr || picture_.BytesPerPixel() != 4 || !picture_.Lock())
        return;
    int32_t rows = decoder_->Height();
    if (rows == kTallRows) {
        pixels += static_cast<intptr_t>(kTallTop) * decoder_->Stride();
        rows = kTallVisible;
    }
    StretchCopy(pixels, decoder_->Width(), rows, decoder_->Stride(), picture_.Pixels(), kPictureW, kPictureH,
                picture_.Stride());
    picture_.Unlock();
    picture_.MarkAllChanged();
}

int64_t MoviePlayer::PictureMs() const
{
    return decoder_ ? decoder_->PictureMs() : -1;
}

int32_t MoviePlayer::VideoWidth() const
{
    return decoder_ ? decoder_->Width() : 0;
}

int32_t MoviePlayer::VideoHeight() const
{
    return decoder_ ? decoder_->Height() : 0;
}
