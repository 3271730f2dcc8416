// Sound: a long sound (music, ambience) played from an audio stream through a refilled ring.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/sound/TCustomDSoundBuffer.h"

class LuStream;
class LuPcmStream;

// The ring holds four quarters of one second each. When the cursor enters a quarter, the sound
// thread decodes the quarter two ahead, so a refill has a second of slack and never allocates.
// The voice always loops; the loop flag decides whether the audio stream wraps (to the loop
// start, at the loop end or the stream's end). A stream that does not loop stops when the
// cursor leaves the quarter in which it ended, and then its end callback runs once.
class TDSoundStream : public TCustomDSoundBuffer {
public:
    explicit TDSoundStream(TDSound* owner);
    ~TDSoundStream() override;

    // As the base, but never while the sound thread is reading the callback.
    void SetEndCallback(const BufferCallback* callback) override;
    bool CreateBuffer() override;
    void ReleaseBuffer() override;
    bool PlayBuffer(bool loop) override;
    bool StopBuffer() override;
    // The byte position in the audio stream that is being heard.
    uint32_t GetPlayPosition() override;

    // Takes the stream (fails when one is attached or it is not open). Before creation the
    // buffer takes the stream's format; afterwards the formats must be equal.
    bool AttachPcm(std::unique_ptr<LuPcmStream> pcm);
    // Wraps a WAVE or Ogg source; the source stays the caller's and must outlive the attachment.
    bool AttachWave(LuStream* source);
    bool AttachOgg(LuStream* source);
    // The same, with the source released at detach.
    bool AttachWave(std::unique_ptr<LuStream> source);
    bool AttachOgg(std::unique_ptr<LuStream> source);
    void DetachPcm();
    bool IsAttached() const { return attached_; }
    LuPcmStream* Pcm() const { return pcm_.get(); }

    // Byte positions in the audio stream; 0 and 0 loop the whole stream.
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;

protected:
    void HandleNotify(TDSoundThread* thread, int32_t event) override;

private:
    bool AttachSource(std::unique_ptr<LuPcmStream> pcm, std::unique_ptr<LuStream> owned);
    void OnQuarterEntered(int32_t event);
    // Decodes one second into the staging buffer and copies it to the ring at `offset`.
    void FillQuarter(uint32_t offset);
    void FillStaging();
    void RecordQuarterStart(int quarter);
    uint32_t StreamPosition() const;
    bool StreamAtEnd() const;

    bool attached_ = false;
    bool ownsSource_ = false;
    LuStream* source_ = nullptr;
    std::unique_ptr<LuStream> ownedSource_;
    std::unique_ptr<LuPcmStream> pcm_;
    std::vector<uint8_t> staging_;
    uint32_t quarterBytes_ = 0;
    bool loop_ = false;
    uint32_t quarterStart_[4] = {};
    bool quarterEnd_[4] = {};
    std::recursive_mutex fillLock_;
    std::recursive_mutex positionLock_;
    bool stopping_ = false;
    uint32_t wrapLength_ = 0;
    uint64_t staleUpTo_ = 0;  // under fillLock_: events taken up to this serial came before a restart
};
