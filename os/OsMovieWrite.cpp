// Writing small movies (for tests and the demo's tools) and reading movies from plain files.
#include "os/OsMovie.h"

#include "os/OsMovieDetail.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

namespace os {
namespace {

constexpr int32_t kToneRate = 44100;

// Everything one write holds, freed in reverse order however far it got.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* samples = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    // Set only when avio_open succeeded, so the destructor closes only a file that exists.
    bool fileOpen = false;
    std::string error;

    // The free functions here accept null pointers, so a write that failed partway frees only what
    // it made. avformat_free_context does not close pb, which is why pb is closed first.
    ~Writer()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&samples);
        av_frame_free(&picture);
        avcodec_free_context(&sound);
        avcodec_free_context(&video);
        if (fileOpen)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }

    // Returns false so callers can write return Fail(...). The library's text is added only for a
    // negative rc.
    bool Fail(const std::string& what, int rc = 0)
    {
        error = rc < 0 ? what + ": " + movie::AvError(rc) : what;
        return false;
    }

    // Sends a frame (null: the end) and writes every packet the encoder gives back.
    bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        // EAGAIN means the encoder wants more input, and EOF means it has given everything after
        // the null flush frame.
        int rc = avcodec_send_frame(codec, frame);
        if (rc < 0)
            return Fail("encoding", rc);
        for (;;) {
            rc = avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return Fail("encoding", rc);
            // Packets carry the encoder's time base (1/fps or 1/44100). The muxer may have chosen
            // another stream time base in the header, so the times are rescaled.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            rc = av_interleaved_write_frame(format, packet);
            if (rc < 0)
                return Fail("writing", rc);
        }
    }

    // The fallback covers encoders that are not built in. Failing after the stream is created
    // leaves the stream in format, where avformat_free_context frees it.
    AVCodecContext* NewEncoder(AVCodecID preferred, AVCodecID fallback, AVStream*& stream)
    {
        const AVCodec* codec = avcodec_find_encoder(preferred);
        if (codec == nullptr)
            codec = avcodec_find_encoder(fallback);
        if (codec == nullptr)
            return nullptr;
        stream = avformat_new_stream(format, nullptr);
        return stream == nullptr ? nullptr : avcodec_alloc_context3(codec);
    }

    bool OpenVideo(const MovieWriteSettings& settings, bool wmv)
    {
        video = NewEncoder(wmv ? AV_CODEC_ID_WMV2 : AV_CODEC_ID_MPEG4, AV_CODEC_ID_MPEG4, videoStream);
        if (video == nullptr)
            return Fail("no video encoder");
        video->width = settings.width;
        video->height = settings.height;
        video->time_base = AVRational{1, settings.fps};
        video->framerate = AVRational{settings.fps, 1};
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->gop_size = 12;
        video->bit_rate = 4000000;
        // Containers that store codec headers once need this flag set before the encoder opens.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int rc = avcodec_open2(video, video->codec, nullptr);
        if (rc < 0)
            return Fail("cannot open the video encoder", rc);
        // This is only a suggestion; avformat_write_header may replace it, and Encode rescales to
        // match.
        videoStream->time_base = video->time_base;
        rc = avcodec_parameters_from_context(videoStream->codecpar, video);
        picture = av_frame_alloc();
        if (rc < 0 || picture == nullptr)
            return Fail("video stream", rc);
        picture->format = video->pix_fmt;
        picture->width = settings.width;
        picture->height = settings.height;
        rc = av_frame_get_buffer(picture, 0);
        scaler = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGRA, settings.width, settings.height,
                                AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
        // Both the frame buffer and the scaler are checked here. A null scaler with a nonnegative
        // rc gives "picture buffers" with no library text.
        return rc >= 0 && scaler != nullptr ? true : Fail("picture buffers", rc);
    }

    bool OpenSound(bool wmv)
    {
        sound = NewEncoder(wmv ? AV_CODEC_ID_WMAV2 : AV_CODEC_ID_MP2, AV_CODEC_ID_MP2, soundStream);
        if (sound == nullptr)
            return Fail("no sound encoder");
        // The encoder's first listed sample format is used. WriteTone fills only FLTP, S16 and
        // S16P; other formats get buffers it leaves unfilled.
        const AVSampleFormat* formats = sound->codec->sample_fmts;
        sound->sample_fmt = formats != nullptr ? formats[0] : AV_SAMPLE_FMT_S16;
        sound->sample_rate = kToneRate;
        sound->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        sound->bit_rate = 128000;
        sound->time_base = AVRational{1, kToneRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int rc = avcodec_open2(sound, sound->codec, nullptr);
        if (rc < 0)
            return Fail("cannot open the sound encoder", rc);
        soundStream->time_base = sound->time_base;
        rc = avcodec_parameters_from_context(soundStream->codecpar, sound);
        samples = av_frame_alloc();
        if (rc < 0 || samples == nullptr)
            return Fail("sound stream", rc);
        samples->format = sound->sample_fmt;
        // A frame_size of 0 means the encoder takes any count, so 1024 samples are used per frame.
        samples->nb_samples = sound->frame_size > 0 ? sound->frame_size : 1024;
        samples->sample_rate = kToneRate;
        av_channel_layout_copy(&samples->ch_layout, &sound->ch_layout);
        rc = av_frame_get_buffer(samples, 0);
        return rc >= 0 ? true : Fail("sound buffers", rc);
    }

    bool WritePictures(const MovieWriteSettings& settings)
    {
        std::vector<uint8_t> bgra(static_cast<size_t>(settings.width) * settings.height * 4, 0);
        for (int32_t i = 0; i < settings.frames; ++i) {
            // Each picture starts from zeroed bytes, so draw paints over transparent black.
            std::fill(bgra.begin(), bgra.end(), 0);
            if (settings.draw)
                settings.draw(i, bgra.data(), settings.width * 4);
            // The encoder may still hold a reference to the last picture's buffers. This step
            // gives the frame its own buffers before they are overwritten.
            if (av_frame_make_writable(picture) < 0)
                return Fail("picture buffers");
            const uint8_t* in[1] = {bgra.data()};
            const int inStride[1] = {settings.width * 4};
            sws_scale(scaler, in, inStride, 0, settings.height, picture->data, picture->linesize);
            // Each pts is the picture's index, in the 1/fps time base.
            picture->pts = i;
            if (!Encode(video, videoStream, picture))
                return false;
        }
        return Encode(video, videoStream, nullptr);
    }

    // A tone on both channels for the movie's length.
    bool WriteTone(const MovieWriteSettings& settings)
    {
        // Example: 30 frames at 30 fps give 44100 samples. Whole encoder frames are written, so
        // with 1152 per frame the 39th frame ends at 44928.
        const int64_t total = int64_t{settings.frames} * kToneRate / settings.fps;
        int64_t done = 0;
        while (done < total) {
            if (av_frame_make_writable(samples) < 0)
                return Fail("sound buffers");
            for (int j = 0; j < samples->nb_samples; ++j) {
                // Computing the phase from done + j keeps the sine continuous across frames. The
                // 0.25 amplitude stays well clear of clipping.
                const double v = 0.25 * std::sin(2.0 * M_PI * settings.toneHz * double(done + j) / kToneRate);
                for (int c = 0; c < 2; ++c) {
                    if (sound->sample_fmt == AV_SAMPLE_FMT_FLTP)
                        reinterpret_cast<float*>(samples->data[c])[j] = static_cast<float>(v);
                    else if (sound->sample_fmt == AV_SAMPLE_FMT_S16)
                        reinterpret_cast<int16_t*>(samples->data[0])[2 * j + c] = static_cast<int16_t>(v * 32767);
                    else if (sound->sample_fmt == AV_SAMPLE_FMT_S16P)
                        reinterpret_cast<int16_t*>(samples->data[c])[j] = static_cast<int16_t>(v * 32767);
                }
            }
            samples->pts = done;
            done += samples->nb_samples;
            if (!Encode(sound, soundStream, samples))
                return false;
        }
        return Encode(sound, soundStream, nullptr);
    }
};

// Only text is lowered, so tail must be given in lower case.
bool EndsWith(const std::string& text, const char* tail)
{
    const std::string t(tail);
    if (text.size() < t.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - t.size() + i])) != t[i])
            return false;
    return true;
}

}  // namespace

bool WriteMovieFile(const std::string& path, const MovieWriteSettings& settings, std::string& error)
{
    movie::QuietLibraries();
    // Width and height must be even because YUV420P halves both for its colour planes.
    if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2 || settings.fps <= 0 || settings.frames < 0) {
        error = "unusable movie size";
        return false;
    }
    const bool wmv = EndsWith(path, ".wmv");
    Writer w;
    // ".wmv" forces the ASF container; otherwise the library picks the container from the path's
    // extension.
    int rc = avformat_alloc_output_context2(&w.format, nullptr, wmv ? "asf" : nullptr, path.c_str());
    if (rc < 0 || w.format == nullptr) {
        error = "no container for " + path;
        return false;
    }
    // Encoders and streams are set up before the file is created, and the header is written only
    // after the file is open.
    bool ok = w.OpenVideo(settings, wmv) && (!settings.sound || w.OpenSound(wmv));
    if (ok) {
        w.packet = av_packet_alloc();
        rc = avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE);
        w.fileOpen = rc >= 0;
        ok = w.packet != nullptr && w.fileOpen ? true : w.Fail("cannot create " + path, rc);
    }
    if (ok) {
        rc = avformat_write_header(w.format, nullptr);
        ok = rc >= 0 ? true : w.Fail("header", rc);
    }
    // All pictures are written before the tone. av_interleaved_write_frame buffers the packets so
    // that both streams end up interleaved in the file.
    ok = ok && w.WritePictures(settings) && (!settings.sound || w.WriteTone(settings));
    if (ok) {
        rc = av_write_trailer(w.format);
        ok = rc >= 0 ? true : w.Fail("trailer", rc);
    }
    if (!ok)
        error = w.error;
    return ok;
}

MovieSource FileMovieSource(const std::string& path)
{
    std::FILE* raw = std::fopen(path.c_str(), "rb");
    if (raw == nullptr)
        return {};
    // The three functions share the file, which closes when the last copy of the source is gone.
    std::shared_ptr<std::FILE> file(raw, [](std::FILE* f) { std::fclose(f); });
    MovieSource source;
    source.read = [file](uint8_t* buffer, int32_t count) -> int32_t {
        const size_t n = std::fread(buffer, 1, static_cast<size_t>(count), file.get());
        // At the end of the file this returns 0. It returns -1 only when nothing was read and an
        // error is set.
        return n == 0 && std::ferror(file.get()) ? -1 : static_cast<int32_t>(n);
    };
    source.seek = [file](int64_t offset, int whence) -> int64_t {
        if (std::fseek(file.get(), offset, whence) != 0)
            return -1;
        return std::ftell(file.get());
    };
    source.size = [file]() -> int64_t {
        // Finds the length by seeking to the end, then restores the previous position so reads
        // continue where they were.
        const long here = std::ftell(file.get());
        if (std::fseek(file.get(), 0, SEEK_END) != 0)
            return -1;
        const long end = std::ftell(file.get());
        std::fseek(file.get(), here, SEEK_SET);
        return end;
    };
    return source;
}

}  // namespace os
