// Movie decoding on the codec libraries: a custom reader over the caller's stream, the video
// decoder with one picture of look-ahead, and the sound decoded as it is read.
#include "os/OsMovie.h"

#include "os/OsMovieDetail.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>

namespace os {
namespace movie {

// The zeroed buffer keeps the result terminated even if av_strerror writes nothing.
std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void QuietLibraries()
{
    // A function-local static is initialised once, so the log level is set only on the first call,
    // even when several threads call this at once.
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

namespace {

constexpr int kIoBufferSize = 64 * 1024;

// Adapts the source's read to the library callback. 0 bytes becomes AVERROR_EOF, and a negative
// count or a missing read function becomes an I/O error.
int ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* source = static_cast<MovieSource*>(opaque);
    const int32_t n = source->read ? source->read(buffer, size) : -1;
    if (n == 0)
        return AVERROR_EOF;
    return n < 0 ? AVERROR(EIO) : n;
}

// AVSEEK_SIZE asks only for the length, which size() answers, or -1. AVSEEK_FORCE is masked off so
// whence reaches the source as a plain SEEK_SET, SEEK_CUR or SEEK_END.
int64_t SeekPacket(void* opaque, int64_t offset, int whence)
{
    auto* source = static_cast<MovieSource*>(opaque);
    if (whence & AVSEEK_SIZE)
        return source->size ? source->size() : -1;
    if (!source->seek)
        return -1;
    return source->seek(offset, whence & ~AVSEEK_FORCE);
}

}  // namespace

// With AVFMT_FLAG_CUSTOM_IO, closing the container leaves the I/O context alone, so it is freed
// here. Its buffer is freed through io->buffer because the library may have replaced the buffer
// allocated in Open. The free functions null their pointers, so a second call does nothing.
void Input::Close()
{
    if (format != nullptr)
        avformat_close_input(&format);
    if (io != nullptr) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

bool Input::Open(MovieSource from, std::string& error)
{
    QuietLibraries();
    // The source is moved into the member before the I/O context takes its address. This is why an
    // opened Input must not move.
    source = std::move(from);
    if (!source.read) {
        error = "the movie cannot be read";
        return false;
    }
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer == nullptr) {
        error = "out of memory";
        return false;
    }
    // The context is read-only (write flag 0). The seek callback is given only when the source can
    // seek, so the library treats other streams as unseekable.
    io = avio_alloc_context(buffer, kIoBufferSize, 0, &source, ReadPacket, nullptr, source.seek ? SeekPacket : nullptr);
    if (io == nullptr) {
        av_free(buffer);
        error = "out of memory";
        return false;
    }
    format = avformat_alloc_context();
    // If a step from here on fails, the I/O context is already in io, and Close frees it.
    if (format == nullptr) {
        error = "out of memory";
        return false;
    }
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The URL is null because every byte comes through the custom pb.
    int rc = avformat_open_input(&format, nullptr, nullptr, nullptr);
    if (rc < 0) {
        format = nullptr;  // freed by the failed open
        error = "not a movie: " + AvError(rc);
        return false;
    }
    // Reads ahead as far as needed to fill in the streams' codec parameters. The open decoders
    // below rely on them.
    rc = avformat_find_stream_info(format, nullptr);
    if (rc < 0) {
        error = "no stream information: " + AvError(rc);
        return false;
    }
    return true;
}

AVCodecContext* OpenDecoder(AVFormatContext* format, AVMediaType type, int& streamIndex, std::string& error)
{
    const AVCodec* codec = nullptr;
    // On failure this returns a negative code. AVERROR_DECODER_NOT_FOUND means a stream of the
    // type exists but no decoder for it is available.
    streamIndex = av_find_best_stream(format, type, -1, -1, &codec, 0);
    if (streamIndex < 0 || codec == nullptr) {
        error = type == AVMEDIA_TYPE_VIDEO ? "no video stream" : "no sound stream";
        if (streamIndex == AVERROR_DECODER_NOT_FOUND)
            error += " with a known decoder";
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    // Copies the stream's parameters (size, pixel or sample format, layout) into the context
    // before it is opened.
    int rc = avcodec_parameters_to_context(context, format->streams[streamIndex]->codecpar);
    if (rc >= 0) {
        context->thread_count = 1;  // decoding stays on the caller's thread
        rc = avcodec_open2(context, codec, nullptr);
    }
    if (rc < 0) {
        error = "cannot open the decoder: " + AvError(rc);
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

}  // namespace movie

// ---- pictures ----

struct MovieDecoder::Impl {
    movie::Input input;
    AVCodecContext* codec = nullptr;
    int stream = -1;
    AVPacket* packet = nullptr;
    // Holds a picture taken from the decoder whose time has not yet come. nextReady tells whether
    // it is filled.
    AVFrame* next = nullptr;      // decoded, not yet shown
    bool nextReady = false;
    bool drained = false;         // the decoder has given its last picture
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> pixels;  // the current picture, BGRA
    int32_t width = 0, height = 0, stride = 0;
    // Default length of one frame when the file states no rate.
    int32_t frameMs = 33;
    // Seconds per timestamp unit of the video stream.
    double timeBase = 0;
    // The first timestamp seen. Picture times are measured from it, so a movie starting at a
    // nonzero stamp still begins at 0 ms.
    int64_t firstPts = AV_NOPTS_VALUE;
    // The time given to the last picture taken from the decoder, or -1 before any picture.
    int64_t lastMs = -1;
    int64_t pictureMs = -1;
    int64_t decoded = 0;
    bool hasPicture = false;
    bool ended = false;

    ~Impl()
    {
        sws_freeContext(scaler);
        av_frame_free(&next);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        input.Close();
    }

    // The next picture from the decoder into `next`; false once there is none.
    bool DecodeOne()
    {
        // When the decoder answers EAGAIN it needs more input, so a packet is read. After a read
        // failure, a null packet puts the decoder into draining, and the loop keeps receiving
        // until it answers AVERROR_EOF.
        for (;;) {
            int rc = avcodec_receive_frame(codec, next);
            if (rc == 0)
                return true;
            if (rc != AVERROR(EAGAIN) || drained)
                return false;
            rc = av_read_frame(input.format, packet);
            if (rc < 0) {
                drained = true;
                avcodec_send_packet(codec, nullptr);  // flush what the decoder holds
                continue;
            }
            // Packets of other streams are dropped. Send errors are ignored, so a bad packet costs
            // only its picture.
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);  // a damaged packet is skipped
            av_packet_unref(packet);
        }
    }

    // Milliseconds since the first stamped picture. For example, with time base 1/90000 and pts
    // 3003 after firstPts 0, the time is 3003/90000*1000 = 33.37, which gives 33. A picture
    // without a stamp is placed one frame after the last. Times never fall below lastMs.
    int64_t TimeOf(const AVFrame* frame)
    {
        const int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            return lastMs < 0 ? 0 : lastMs + frameMs;
        if (firstPts == AV_NOPTS_VALUE)
            firstPts = pts;
        const auto ms = static_cast<int64_t>(static_cast<double>(pts - firstPts) * timeBase * 1000.0);
        return std::max<int64_t>(ms, lastMs < 0 ? 0 : lastMs);
    }

    bool Show(AVFrame* frame, int64_t ms)
    {
        if (frame->width != width || frame->height != height)
            return false;  // a picture of another size mid-stream is passed over
        // The sizes are the same on both sides, so the scaler only converts the pixel format. The
        // cached context is reused while the frame's format stays the same.
        scaler = sws_getCachedContext(scaler, width, height, static_cast<AVPixelFormat>(frame->format), width, height,
                                      AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (scaler == nullptr)
            return false;
        uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
        int strides[4] = {stride, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
        pictureMs = ms;
        hasPicture = true;
        return true;
    }
};

MovieDecoder::MovieDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MovieDecoder::~MovieDecoder() = default;

// Each early return drops impl, whose destructor frees whatever was set up so far.
std::unique_ptr<MovieDecoder> MovieDecoder::Open(MovieSource source, std::string& error)
{
    auto impl = std::make_unique<Impl>();
    if (!impl->input.Open(std::move(source), error))
        return nullptr;
    impl->codec = movie::OpenDecoder(impl->input.format, AVMEDIA_TYPE_VIDEO, impl->stream, error);
    if (impl->codec == nullptr)
        return nullptr;
    const int32_t w = impl->codec->width, h = impl->codec->height;
    // The 8192 cap keeps the BGRA buffer at most 8192*8192*4 bytes, and w*4 within int32.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        error = "unusable picture size " + std::to_string(w) + " x " + std::to_string(h);
        return nullptr;
    }
    impl->width = w;
    impl->height = h;
    impl->stride = w * 4;
    impl->pixels.assign(static_cast<size_t>(impl->stride) * h, 0);
    AVStream* stream = impl->input.format->streams[impl->stream];
    impl->timeBase = av_q2d(stream->time_base);
    // Example: a rate of 30000/1001 gives 1000*1001/30000 + 0.5 = 33.87, so frameMs is 33. The
    // clamp keeps the value between 1 and 1000.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        impl->frameMs = std::clamp(static_cast<int32_t>(1000.0 * rate.den / rate.num + 0.5), 1, 1000);
    impl->packet = av_packet_alloc();
    impl->next = av_frame_alloc();
    if (impl->packet == nullptr || impl->next == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    return std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(impl)));
}

int32_t MovieDecoder::Width() const { return impl_->width; }
int32_t MovieDecoder::Height() const { return impl_->height; }
int32_t MovieDecoder::FrameMs() const { return impl_->frameMs; }
const uint8_t* MovieDecoder::Pixels() const { return impl_->hasPicture ? impl_->pixels.data() : nullptr; }
int32_t MovieDecoder::Stride() const { return impl_->stride; }
int64_t MovieDecoder::PictureMs() const { return impl_->pictureMs; }
int64_t MovieDecoder::DecodedCount() const { return impl_->decoded; }

// Takes pictures while their time is at most ms, showing each one, and keeps the first later
// picture in next for a later call. The first picture is taken whatever ms is, since hasPicture is
// still false. Example: with pictures at 0, 33 and 66, AdvanceTo(40) shows 0 then 33 and keeps 66,
// returning kNewPicture with PictureMs 33.
MovieDecoder::Step MovieDecoder::AdvanceTo(int64_t ms)
{
    Impl& d = *impl_;
    if (d.ended)
        return Step::kEnded;
    bool shown = false;
    for (;;) {
        if (!d.nextReady) {
            if (!d.DecodeOne())
                break;
            d.nextReady = true;
            ++d.decoded;
        }
        const int64_t due = d.TimeOf(d.next);
        if (d.hasPicture && due > ms)
            return shown ? Step::kNewPicture : Step::kSame;
        // lastMs advances even when Show rejects a picture of another size, so later times stay in
        // order.
        d.lastMs = due;
        d.nextReady = false;
        // Only the picture that ends up on screen is converted.
        if (d.Show(d.next, due))
            shown = true;
        // Releases the frame's data so avcodec_receive_frame can refill the same AVFrame.
        av_frame_unref(d.next);
    }
    // Nothing more to decode: the last picture keeps the screen for one frame's time.
    if (!d.hasPicture || ms >= d.lastMs + d.frameMs)
        d.ended = true;
    if (shown)
        return Step::kNewPicture;
    return d.ended ? Step::kEnded : Step::kSame;
}

// ---- sound ----

struct MovieSoundDecoder::Impl {
    movie::Input input;
    AVCodecContext* codec = nullptr;
    int stream = -1;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int32_t rate = 0;
    // Interleaved left and right samples, two per frame. pendingAt counts samples, not frames.
    std::vector<int16_t> pending;  // converted, not yet read
    size_t pendingAt = 0;
    bool drained = false;          // the decoder was told the file has ended
    bool ended = false;
    int64_t framesRead = 0;

    ~Impl()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        input.Close();
    }

    // Converts `count` decoded samples (null: what the resampler still holds) into `pending`.
    void Convert(const uint8_t** data, int count)
    {
        const int room = swr_get_out_samples(resampler, count);
        pending.clear();
        pendingAt = 0;
        if (room <= 0)
            return;
        pending.resize(static_cast<size_t>(room) * 2);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pending.data())};
        const int made = swr_convert(resampler, out, room, data, count);
        pending.resize(made > 0 ? static_cast<size_t>(made) * 2 : 0);
    }

    // Decodes until some converted samples are pending; false once the sound has ended.
    bool Refill()
    {
        // Conversion can yield nothing while the resampler buffers input. In that case the loop
        // continues rather than returning.
        while (!ended) {
            int rc = avcodec_receive_frame(codec, frame);
            if (rc == 0) {
                Convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                av_frame_unref(frame);
                if (!pending.empty())
                    return true;
                continue;
            }
            // The sound ends on a decoder error, or once the decoder has nothing more after being
            // flushed.
            if (rc != AVERROR(EAGAIN) || drained) {
                Convert(nullptr, 0);  // the resampler's last samples
                ended = true;
                return !pending.empty();
            }
            if (av_read_frame(input.format, packet) < 0) {
                drained = true;
                avcodec_send_packet(codec, nullptr);  // flush what the decoder holds
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);  // a damaged packet is skipped
            av_packet_unref(packet);
        }
        return false;
    }
};

MovieSoundDecoder::MovieSoundDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MovieSoundDecoder::~MovieSoundDecoder() = default;

// Checks the output rate before anything is opened.
std::unique_ptr<MovieSoundDecoder> MovieSoundDecoder::Open(MovieSource source, int32_t rate, std::string& error)
{
    if (rate < 8000 || rate > 192000) {
        error = "unusable output rate " + std::to_string(rate);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    if (!impl->input.Open(std::move(source), error))
        return nullptr;
    impl->codec = movie::OpenDecoder(impl->input.format, AVMEDIA_TYPE_AUDIO, impl->stream, error);
    if (impl->codec == nullptr)
        return nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // The resampler turns any input layout, sample format and rate into interleaved stereo S16 at
    // the asked rate.
    const int rc = swr_alloc_set_opts2(&impl->resampler, &stereo, AV_SAMPLE_FMT_S16, rate, &impl->codec->ch_layout,
                                       impl->codec->sample_fmt, impl->codec->sample_rate, 0, nullptr);
    if (rc < 0 || swr_init(impl->resampler) < 0) {
        error = "cannot convert the sound";
        return nullptr;
    }
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    if (impl->packet == nullptr || impl->frame == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    impl->rate = rate;
    return std::unique_ptr<MovieSoundDecoder>(new MovieSoundDecoder(std::move(impl)));
}

// A null out or a frames value of zero or less returns 0.
int32_t MovieSoundDecoder::Read(int16_t* out, int32_t frames)
{
    Impl& d = *impl_;
    int32_t written = 0;
    while (out != nullptr && written < frames) {
        if (d.pendingAt >= d.pending.size() && !d.Refill())
            break;
        // Example: with 2048 samples pending at pendingAt 0 and 600 frames asked, take is
        // min(1024, 600) = 600, so 1200 int16 are copied.
        const size_t take = std::min((d.pending.size() - d.pendingAt) / 2, static_cast<size_t>(frames - written));
        std::copy_n(d.pending.data() + d.pendingAt, take * 2, out + static_cast<ptrdiff_t>(written) * 2);
        d.pendingAt += take * 2;
        written += static_cast<int32_t>(take);
    }
    d.framesRead += written;
    return written;
}

// The sound has ended only when the decoder is finished and every converted sample has been read.
bool MovieSoundDecoder::Ended() const { return impl_->ended && impl_->pendingAt >= impl_->pending.size(); }

// Seeks the sound stream to timestamp 0. The decoder is flushed, and the resampler is closed and
// reopened so that neither gives out samples from before the seek.
bool MovieSoundDecoder::Rewind()
{
    Impl& d = *impl_;
    if (!d.input.source.seek ||
        av_seek_frame(d.input.format, d.stream, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(d.codec);
    swr_close(d.resampler);
    if (swr_init(d.resampler) < 0)
        return false;
    d.pending.clear();
    d.pendingAt = 0;
    d.drained = false;
    d.ended = false;
    d.framesRead = 0;
    return true;
}

int64_t MovieSoundDecoder::FramesRead() const { return impl_->framesRead; }

// The stream's own duration is preferred, in its time base. Otherwise the container's duration is
// used, in AV_TIME_BASE units. Example: 2.5 s at 44100 gives 110250 frames.
int64_t MovieSoundDecoder::StatedFrames() const
{
    const Impl& d = *impl_;
    const AVStream* stream = d.input.format->streams[d.stream];
    double seconds = -1;
    if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE)
        seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (d.input.format->duration > 0 && d.input.format->duration != AV_NOPTS_VALUE)
        seconds = static_cast<double>(d.input.format->duration) / AV_TIME_BASE;
    return seconds < 0 ? -1 : static_cast<int64_t>(seconds * d.rate);
}

int32_t MovieSoundDecoder::Rate() const { return impl_->rate; }

}  // namespace os
