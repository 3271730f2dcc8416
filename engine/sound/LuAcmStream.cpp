/*
 * Turns a wave data chunk into PCM for LuPcmStream. OpenAcm reads the format fields. Plain PCM
 * passes straight from the source (ReadPlain); any other tag goes through an OsWaveDecoder, a
 * source buffer and a decoded buffer (ReadConverted). dataRead_ counts chunk bytes taken from the
 * source, pcmPosition_ counts PCM delivered, and end_ stops reads. SeekFrame works only for plain
 * PCM on a seekable source. RewindPcm serves both paths by repositioning the source at dataStart_.
 */
#include "engine/sound/LuAcmStream.h"

#include <algorithm>
#include <cstring>

#include "os/AudioCodec.h"

namespace {
constexpr uint16_t kTagPcm = 1;
// A hostile header may claim any byte rate; one piece never exceeds this.
constexpr uint32_t kMaxPiece = 1u << 20;

// Little-endian fields, as laid out in the format block.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(U16(p)) | (uint32_t(U16(p + 2)) << 16); }
}  // namespace

LuAcmStream::LuAcmStream(LuStream* source, bool realTime) : LuPcmStream(source), realTime_(realTime) {}

LuAcmStream::~LuAcmStream() { CloseAcm(); }

void LuAcmStream::CloseAcm() {
    decoder_.reset();
    sourceBuffer_ = {};
    destBuffer_ = {};
    // end_ stays true after closing, so ReadPcm answers 0 until OpenAcm succeeds again.
    sourceFill_ = dataRead_ = dataSize_ = destOffset_ = destLeft_ = pcmPosition_ = pcmTotal_ = 0;
    open_ = false;
    seekable_ = false;
    end_ = true;
}

bool LuAcmStream::SeekSource(int64_t offset) {
    if (source_ == nullptr || offset < 0) return false;
    if (source_->IsSeekable()) return source_->Seek(offset, kBegin) == offset;
    // A source that cannot seek is rewound when it is already past the offset, then read forward
    // in 4096-byte pieces. The seek fails if the source ends first.
    if (source_->GetPosition() > offset && !source_->Rewind()) return false;
    uint8_t discard[4096];
    while (source_->GetPosition() < offset) {
        const int64_t want = std::min<int64_t>(sizeof discard, offset - source_->GetPosition());
        if (source_->Read(discard, int32_t(want)) <= 0) return false;
    }
    return source_->GetPosition() == offset;
}

bool LuAcmStream::OpenAcm(const uint8_t* format, uint32_t formatSize, uint32_t dataSize) {
    CloseAcm();
    if (source_ == nullptr || formatSize < 14 || dataSize == 0) return false;
    // The data chunk is taken to start wherever the source stands when OpenAcm is called.
    dataStart_ = source_->GetPosition();
    dataSize_ = dataSize;
    const uint16_t tag = U16(format);
    const uint16_t channels = U16(format + 2);
    const uint32_t rate = U32(format + 4);
    const uint16_t bits = U16(format + 14);
    if (channels == 0 || rate == 0) return false;

    if (tag == kTagPcm) {
        // For example, 2 channels of 16 bits give a 4-byte frame. A 1001-byte chunk then holds 250
        // frames, and the trailing byte is never delivered.
        const uint32_t align = uint32_t(channels) * bits / 8;
        if (align == 0) return false;
        channels_ = channels;
        rate_ = rate;
        bits_ = bits;
        blockAlign_ = align;
        frames_ = dataSize / align;
        pcmTotal_ = frames_ * align;
        seekable_ = source_->IsSeekable();
        end_ = false;
        open_ = true;
        return true;
    }

    decoder_ = OsWaveDecoder::Open(format, formatSize);
    if (!decoder_) return false;
    const OsAudioFormat out = decoder_->Output();
    blockAlign_ = out.BlockAlign();
    // The decoder's estimate is rounded down to whole output blocks. An empty result, or one too
    // large for the 32-bit counters, closes the stream.
    const uint64_t total = decoder_->PcmSizeForSource(dataSize) / blockAlign_ * blockAlign_;
    if (total == 0 || total > UINT32_MAX) {
        CloseAcm();
        return false;
    }
    channels_ = out.channels;
    rate_ = out.rate;
    bits_ = out.bits;
    pcmTotal_ = uint32_t(total);
    frames_ = pcmTotal_ / blockAlign_;
    // About one second of whole source blocks per piece.
    const uint32_t srcAlign = decoder_->SourceBlockAlign();
    const uint32_t bytesPerSecond = U32(format + 8);
    // About one second of input, in whole source blocks, with at least one block and at most
    // kMaxPiece bytes' worth. For example, 22050 bytes per second with 512-byte blocks gives 43
    // blocks, or 22016 bytes.
    const uint32_t piece = std::clamp(bytesPerSecond / srcAlign, 1u, std::max(1u, kMaxPiece / srcAlign)) * srcAlign;
    sourceBuffer_.assign(piece, 0);
    // Sized for everything one full piece of input can decode to.
    destBuffer_.assign(size_t(decoder_->PcmSizeForSource(piece)), 0);
    // Converted streams cannot seek by frame; RewindPcm is their only way back.
    seekable_ = false;
    end_ = false;
    open_ = true;
    TopUpSource();
    return true;
}

void LuAcmStream::TopUpSource() {
    const uint32_t room = uint32_t(sourceBuffer_.size()) - sourceFill_;
    // Bounded both by free buffer space and by the chunk bytes not yet read.
    const uint32_t want = std::min(room, dataSize_ - dataRead_);
    if (want == 0) return;
    const int32_t got = source_->Read(sourceBuffer_.data() + sourceFill_, int32_t(want));
    if (got <= 0) {
        dataRead_ = dataSize_;  // the source ended early: treat the chunk as exhausted
        return;
    }
    sourceFill_ += uint32_t(got);
    dataRead_ += uint32_t(got);
}

int32_t LuAcmStream::ReadPcm(void* buffer, int32_t length) {
    if (!open_ || buffer == nullptr || length <= 0 || end_) return 0;
    // A request is cut to the PCM that remains, and reaching zero marks the end.
    const uint32_t want = std::min(uint32_t(length), pcmTotal_ - pcmPosition_);
    if (want == 0) {
        end_ = true;
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    return decoder_ ? ReadConverted(out, want) : ReadPlain(out, want);
}

int32_t LuAcmStream::ReadPlain(uint8_t* out, uint32_t length) {
    // Plain reads never go past the chunk, even when the source holds more.
    const uint32_t take = std::min(length, dataSize_ - dataRead_);
    const int32_t got = take ? source_->Read(out, int32_t(take)) : 0;
    const uint32_t delivered = got > 0 ? uint32_t(got) : 0;
    dataRead_ += delivered;
    pcmPosition_ += delivered;
    // A source that delivers less than the chunk promised has ended: what came is kept.
    if (delivered < take || dataRead_ >= dataSize_ || pcmPosition_ >= pcmTotal_) end_ = true;
    return int32_t(delivered);
}

int32_t LuAcmStream::ReadConverted(uint8_t* out, uint32_t length) {
    uint32_t delivered = 0;
    while (delivered < length) {
        // Decoded bytes left from an earlier call are handed out before any new conversion.
        if (destLeft_ > 0) {
            const uint32_t n = std::min(destLeft_, length - delivered);
            std::memcpy(out + delivered, destBuffer_.data() + destOffset_, n);
            destOffset_ += n;
            destLeft_ -= n;
            delivered += n;
            continue;
        }
        TopUpSource();
        // Nothing is buffered and the chunk is exhausted.
        if (sourceFill_ == 0) break;
        uint32_t used = 0, produced = 0;
        if (!decoder_->Convert(sourceBuffer_.data(), sourceFill_, &used, destBuffer_.data(),
                               uint32_t(destBuffer_.size()), &produced) ||
            (used == 0 && produced == 0)) {
            sourceFill_ = 0;  // a trailing partial block: nothing more will come
            dataRead_ = dataSize_;
            break;
        }
        // Unconsumed input moves to the front so that TopUpSource appends after it.
        std::memmove(sourceBuffer_.data(), sourceBuffer_.data() + used, sourceFill_ - used);
        sourceFill_ -= used;
        destOffset_ = 0;
        destLeft_ = produced;
    }
    pcmPosition_ += delivered;
    // The end is reached once the chunk is fully read, less than one source block is left and
    // nothing decoded is waiting.
    const bool drained = dataRead_ >= dataSize_ && sourceFill_ < decoder_->SourceBlockAlign() && destLeft_ == 0;
    if (drained || pcmPosition_ >= pcmTotal_) end_ = true;
    return int32_t(delivered);
}

bool LuAcmStream::SeekFrame(uint32_t frame) {
    if (!open_ || decoder_ || !seekable_ || frame > frames_) return false;
    // Seeking to the frame count puts the stream at its end without touching the source.
    if (frame == frames_) {
        pcmPosition_ = pcmTotal_;
        dataRead_ = pcmTotal_;
        end_ = true;
        return true;
    }
    // In plain PCM, source and PCM offsets coincide. For example, frame 100 at 4 bytes per frame
    // is 400 bytes past dataStart_.
    const uint32_t offset = frame * blockAlign_;
    if (!SeekSource(dataStart_ + offset)) return false;
    pcmPosition_ = offset;
    dataRead_ = offset;
    end_ = false;
    return true;
}

bool LuAcmStream::RewindPcm() {
    if (!open_) return false;
    if (!SeekSource(dataStart_)) {
        // A failed rewind closes a converted stream. A plain one stays open with its counters
        // unchanged.
        if (decoder_) CloseAcm();
        return false;
    }
    pcmPosition_ = 0;
    dataRead_ = 0;
    sourceFill_ = 0;
    destOffset_ = destLeft_ = 0;
    end_ = false;
    if (decoder_) {
        // The decoder keeps no state between blocks, so a restart only needs fresh source data.
        TopUpSource();
    }
    return true;
}
