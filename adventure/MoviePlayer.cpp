// The movie player: the file read through the game's file system, pictures stretched onto the
// screen-sized picture, the sound decoded as it plays.
#include "adventure/MoviePlayer.h"

#include "engine/base/LuFileSystem.h"
#include "engine/base/LuMemoryStream.h"
#include "engine/image/LuZoom.h"
#include "engine/sound/LuPcmStream.h"
#include "engine/sound/TDSound.h"
#include "game/audio/AudioVolumes.h"
#include "os/OsMovie.h"
#include "os/OsPaths.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

// The movie's sound as the streaming buffer reads it: 16-bit stereo decoded a piece at a time,
// cut at the longest sound a movie may have. Read by the sound thread (and by the game thread
// when playing starts), one at a time under the buffer's lock.
class MovieSoundStream : public LuPcmStream {
public:
    static constexpr uint32_t kFrameBytes = 4;

    MovieSoundStream(std::unique_ptr<os::MovieSoundDecoder> decoder, uint32_t maxFrames)
        : LuPcmStream(nullptr), decoder_(std::move(decoder)), maxFrames_(maxFrames)
    {
        open_ = true;
        end_ = false;
        channels_ = 2;
        bits_ = 16;
        rate_ = static_cast<uint32_t>(decoder_->Rate());
        const int64_t stated = decoder_->StatedFrames();
        frames_ = stated > 0 ? static_cast<uint32_t>(std::min<int64_t>(stated, maxFrames_)) : maxFrames_;
    }

    uint32_t GetPcmSize() override { return frames_ * kFrameBytes; }
    uint32_t GetPcmPosition() override { return position_ * kFrameBytes; }
    int32_t ReadPcm(void* buffer, int32_t length) override
    {
        if (end_ || buffer == nullptr || length < static_cast<int32_t>(kFrameBytes))
            return 0;
        const auto want = static_cast<int32_t>(
            std::min<uint32_t>(static_cast<uint32_t>(length) / kFrameBytes, maxFrames_ - position_));
        const int32_t got = want > 0 ? decoder_->Read(static_cast<int16_t*>(buffer), want) : 0;
        position_ += static_cast<uint32_t>(got);
        decoded_.store(position_);
        if (got < want || position_ >= maxFrames_)
            end_ = true;
        return got * static_cast<int32_t>(kFrameBytes);
    }
    bool RewindPcm() override
    {
        if (!decoder_->Rewind())
            return false;
        position_ = 0;
        end_ = false;
        return true;
    }
    bool SeekFrame(uint32_t frame) override { return frame == position_ || (frame == 0 && RewindPcm()); }

    // Frames decoded so far; read from any thread.
    uint32_t Decoded() const { return decoded_.load(); }

private:
    std::unique_ptr<os::MovieSoundDecoder> decoder_;
    uint32_t maxFrames_;
    uint32_t position_ = 0;
    std::atomic<uint32_t> decoded_{0};
};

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

// The sound's own source, read on the sound thread. The entries of an archive share its file with
// every other read of it on the game thread, so the sound reads a copy of the entry; a folder file
// is opened a second time.
bool OpenSoundSource(LuFileSystem* files, const std::string& name, os::MovieSource& source)
{
    if (files == nullptr || !files->HasPacks())
        return OpenSource(files, name, source);
    std::unique_ptr<LuMemoryStream> copy = files->Load(name.c_str());
    if (copy == nullptr)
        return false;
    source = StreamSource(std::shared_ptr<LuStream>(std::move(copy)));
    return true;
}

// The movie's sound through a streaming buffer of the device; null (a silent movie) when it has
// none or it cannot be decoded.
std::unique_ptr<TDSoundStream> OpenSound(os::MovieSource source, TDSound& sound, MovieSoundStream*& reader)
{
    std::string error;
    const auto rate = static_cast<int32_t>(sound.sampleRate);
    std::unique_ptr<os::MovieSoundDecoder> decoder = os::MovieSoundDecoder::Open(std::move(source), rate, error);
    if (decoder == nullptr)
        return nullptr;
    const auto maxFrames = static_cast<uint32_t>(MoviePlayer::kMaxSoundSeconds) * static_cast<uint32_t>(rate);
    auto pcm = std::make_unique<MovieSoundStream>(std::move(decoder), maxFrames);
    MovieSoundStream* raw = pcm.get();
    auto stream = std::make_unique<TDSoundStream>(&sound);
    if (!stream->AttachPcm(std::move(pcm)) || !stream->CreateBuffer())
        return nullptr;
    reader = raw;
    return stream;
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
    // Only the container is opened here: the sound is decoded as it plays.
    if (sound != nullptr && sound->IsInitialized() && OpenSoundSource(from, name, source)) {
        sound_ = OpenSound(std::move(source), *sound, soundSource_);
        if (sound_)
            SetBufferPercent(sound_.get(), volumePercent);
    }
    return true;
}

void MoviePlayer::Close()
{
    StopSound();
    soundSource_ = nullptr;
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

int64_t MoviePlayer::SoundDecodedMs() const
{
    if (soundSource_ == nullptr || soundSource_->SampleRate() == 0)
        return 0;
    return int64_t{soundSource_->Decoded()} * 1000 / soundSource_->SampleRate();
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
