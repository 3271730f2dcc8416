/*
 * Encodes 16-bit PCM into an in-memory Ogg Vorbis file with libvorbis. The three header packets go
 * out first on their own pages. The samples are then fed in slices, each finished block is
 * analysed and packed into pages, and a last flush writes what remains. Empty output means the
 * channel count or the encoder setup was refused.
 */
#include "tests/support/TestOgg.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

std::vector<uint8_t> EncodeTestOgg(const std::vector<int16_t>& interleaved, uint16_t channels, uint32_t rate,
                                   float quality, int serial)
{
    // Zero channels would divide by zero when counting frames below.
    if (channels == 0)
        return {};
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, long(rate), quality) != 0) {
        vorbis_info_clear(&vi);
        return {};
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    std::vector<uint8_t> out;
    // With all set, even a partly filled page is forced out; otherwise only full pages are
    // emitted.
    auto flush = [&](bool all) {
        ogg_page og;
        while (all ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.insert(out.end(), og.header, og.header + og.header_len);
            out.insert(out.end(), og.body, og.body + og.body_len);
        }
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing here puts the headers on pages of their own, ahead of any audio.
    flush(true);
    // A trailing partial frame is dropped.
    const size_t frames = interleaved.size() / channels;
    size_t done = 0;
    for (bool eos = false; !eos;) {
        const size_t n = std::min<size_t>(4096, frames - done);
        // Writing 0 frames tells the encoder the input has ended. It then marks the last packet
        // end-of-stream, which ends the loop.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = interleaved[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flush(false);
                if (op.e_o_s)
                    eos = true;
            }
        }
    }
    // Writes the last, partly filled page.
    flush(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
