/*
 * Decodes an Ogg Vorbis source into little-endian signed 16-bit PCM using vorbisfile. The four
 * callbacks let vorbisfile read, seek and tell on the LuStream source, and they turn any exception
 * into a failure code. OpenOgg rewinds the source, opens and checks the file, and sizes a
 * one-second buffer. ReadPcm drains that buffer and refills it through DecodeMore. SeekFrame and
 * RewindPcm empty the buffer after moving, and a rewind that cannot seek by page reopens the file
 * from the start of the source.
 */
#include "engine/sound/LuOggStream.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// vorbisfile calls these from C: no exception may leave them.
size_t ReadSource(void* ptr, size_t size, size_t count, void* source) {
    try {
        // LuStream::Read takes an int32_t count, so larger requests are capped to fit it.
        const size_t want = std::min<size_t>(size * count, INT32_MAX);
        const int32_t got = static_cast<LuStream*>(source)->Read(ptr, int32_t(want));
        // A failed read (negative) is reported as 0 bytes, the same as the end of the data.
        return got > 0 ? size_t(got) : 0;
    } catch (...) {
        return 0;
    }
}

int SeekSource(void* source, ogg_int64_t offset, int whence) {
    try {
        auto* s = static_cast<LuStream*>(source);
        // A -1 here makes vorbisfile treat the file as unseekable.
        if (!s->IsSeekable()) return -1;
        return s->Seek(offset, whence) >= 0 ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

// The source belongs to the caller, so ov_clear must not close it.
int CloseSource(void*) { return 0; }

long TellSource(void* source) {
    try {
        return long(static_cast<LuStream*>(source)->GetPosition());
    } catch (...) {
        return -1;
    }
}

}  // namespace

// vorbisfile fills a struct that the caller provides, so file_ must exist before OpenOgg. If
// opening fails, open_ stays false.
LuOggStream::LuOggStream(LuStream* source) : LuPcmStream(source), file_(std::make_unique<OggVorbis_File>()) {
    OpenOgg();
}

LuOggStream::~LuOggStream() { CloseOgg(); }

void LuOggStream::CloseOgg() {
    buffer_ = {};
    bufferOffset_ = bufferFill_ = 0;
    // ov_clear runs only on a struct that ov_open_callbacks accepted.
    if (fileOpen_) ov_clear(file_.get());
    fileOpen_ = false;
    end_ = true;
    open_ = false;
}

bool LuOggStream::OpenOgg() {
    CloseOgg();
    // The rewind matters because RewindPcm reopens through here after the source has already been
    // read.
    if (source_ == nullptr || !source_->IsOpen() || !source_->Rewind()) return false;
    const ov_callbacks callbacks{ReadSource, SeekSource, CloseSource, TellSource};
    if (ov_open_callbacks(source_, file_.get(), nullptr, 0, callbacks) != 0) return false;
    fileOpen_ = true;
    const vorbis_info* info = ov_info(file_.get(), -1);
    // A negative total (length unknown) rejects the file in the check below.
    const ogg_int64_t frames = ov_pcm_total(file_.get(), -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 1 ||
        info->rate > long(kMaxRate) || frames < 0) {
        CloseOgg();
        return false;
    }
    channels_ = uint16_t(info->channels);
    rate_ = uint32_t(info->rate);
    bits_ = 16;
    const uint64_t frameBytes = uint64_t(channels_) * 2;
    // Caps the frame count so that pcmTotal_ fits 32 bits. For stereo, frameBytes is 4, so at most
    // 1073741823 frames and 4294967292 bytes.
    frames_ = uint32_t(std::min<uint64_t>(uint64_t(frames), UINT32_MAX / frameBytes));
    pcmTotal_ = uint32_t(frames_ * frameBytes);
    // One second of PCM: 44100 Hz stereo gives 44100 × 4 = 176400 bytes.
    buffer_.assign(size_t(rate_) * frameBytes, 0);
    pcmPosition_ = 0;
    bitstream_ = 0;
    seekable_ = ov_seekable(file_.get()) != 0;
    end_ = false;
    open_ = true;
    return true;
}

bool LuOggStream::DecodeMore() {
    // Only holes advance the counter; every other result returns.
    for (int holes = 0; holes < kMaxHoles;) {
        int link = bitstream_;
        // 0, 2, 1 ask for little-endian, 16-bit, signed samples, which is the layout LuPcmStream
        // promises.
        const long got = ov_read(file_.get(), buffer_.data(), int(buffer_.size()), 0, 2, 1, &link);
        if (got == 0) return false;
        if (got < 0) {
            // OV_HOLE marks a gap in the data and is skipped. Any other negative result ends the
            // sound.
            if (got != OV_HOLE) return false;
            ++holes;
            continue;
        }
        // A chained file may switch layout between links; what follows a switch is not this sound.
        const vorbis_info* info = ov_info(file_.get(), link);
        if (info == nullptr || info->channels != channels_ || info->rate != long(rate_)) return false;
        bitstream_ = link;
        bufferOffset_ = 0;
        bufferFill_ = uint32_t(got);
        return true;
    }
    return false;
}

int32_t LuOggStream::ReadPcm(void* buffer, int32_t length) {
    if (!open_ || buffer == nullptr || length <= 0 || end_) return 0;
    // Reading stops at pcmTotal_ even if the file would decode more than the capped length.
    const uint32_t want = std::min(uint32_t(length), pcmTotal_ - pcmPosition_);
    auto* out = static_cast<char*>(buffer);
    uint32_t delivered = 0;
    try {
        while (delivered < want) {
            if (bufferFill_ == bufferOffset_ && !DecodeMore()) {
                end_ = true;
                break;
            }
            const uint32_t n = std::min(bufferFill_ - bufferOffset_, want - delivered);
            std::memcpy(out + delivered, buffer_.data() + bufferOffset_, n);
            bufferOffset_ += n;
            delivered += n;
        }
    } catch (...) {
        // Bytes already copied still count toward the position.
        end_ = true;
    }
    pcmPosition_ += delivered;
    if (pcmPosition_ >= pcmTotal_) end_ = true;
    return int32_t(delivered);
}

bool LuOggStream::SeekFrame(uint32_t frame) {
    // frame == frames_ is allowed; it places the stream at the end without decoding.
    if (!open_ || !seekable_ || frame > frames_) return false;
    if (frame == frames_) {
        pcmPosition_ = pcmTotal_;
        bufferOffset_ = bufferFill_ = 0;
        end_ = true;
        return true;
    }
    if (ov_pcm_seek(file_.get(), ogg_int64_t(frame)) != 0) return false;
    bufferOffset_ = bufferFill_ = 0;
    // This cannot wrap: frame < frames_, which is at most UINT32_MAX / frame size. For example,
    // frame 1000 in stereo gives byte 4000.
    pcmPosition_ = frame * FrameSize();
    end_ = false;
    return true;
}

bool LuOggStream::RewindPcm() {
    if (!open_) return false;
    // Seeking to page 0 is exact. If it fails, or the file is unseekable, the whole file is
    // reopened.
    if (!seekable_ || ov_pcm_seek_page(file_.get(), 0) != 0) return OpenOgg();
    bufferOffset_ = bufferFill_ = 0;
    pcmPosition_ = 0;
    end_ = false;
    return true;
}
