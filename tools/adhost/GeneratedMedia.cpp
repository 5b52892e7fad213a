/*
 * Turns drawn art into PNG or JPEG bytes, and paints, encodes and muxes a short MP4. Encoding a
 * picture happens wholly in memory, while the video passes through a temporary file that is read
 * back and removed. For the video, each painted frame goes to the encoder and its packets are
 * drained into the muxer before the next frame is painted. After the last frame the encoder is
 * flushed, and only then is the trailer written.
 */
#include "tools/adhost/GeneratedMedia.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace adhost {

namespace {
// The callback may get the picture in several pieces, so it appends to the vector behind context
// and never replaces what is there.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<GeneratedMedia::Bytes*>(context);
    auto* p = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// Frame i of the loop: a ball swinging from side to side over a ramp, its tint changing.
void PaintVideoFrame(AVFrame* frame, int i, int frames, int width, int height) {
    // The phase stays below 1, so the last frame leads into the first: with 50 frames it ends at
    // 0.98.
    const double phase = static_cast<double>(i) / frames;
    // The cosine carries the centre from 15% to 85% of the width and back, slowing at both ends.
    // At width 320 that is from about 48 to about 272.
    const int cx =
        static_cast<int>(width * (0.15 + 0.7 * (0.5 - 0.5 * std::cos(phase * 2 * M_PI))));
    const int cy = height / 2;
    const int r2 = (height / 4) * (height / 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool ball = (x - cx) * (x - cx) + (y - cy) * (y - cy) < r2;
            // Rows are linesize bytes apart, which may exceed the width because of padding. The
            // ramp runs from 60 to just under 160, so the ball at 235 stands out.
            frame->data[0][y * frame->linesize[0] + x] =
                static_cast<std::uint8_t>(ball ? 235 : 60 + (x * 100) / width);
        }
    // In 4:2:0 the two colour planes have half the width and half the height.
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            frame->data[1][y * frame->linesize[1] + x] =
                static_cast<std::uint8_t>(90 + (i * 80) / frames);
            frame->data[2][y * frame->linesize[2] + x] = 170;
        }
}

// Writes what the encoder has ready; false on an error.
bool WriteEncodedPackets(AVCodecContext* enc, AVPacket* packet, AVStream* st,
                         AVFormatContext* fmt) {
    for (;;) {
        int r = avcodec_receive_packet(enc, packet);
        // EAGAIN means the encoder wants another frame, and EOF that a flush is complete; both end
        // the drain normally.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // The encoder counts in frames, but the muxer may have chosen another unit for the stream.
        // With 1/25 and 1/12800, timestamp 3 becomes 1536.
        av_packet_rescale_ts(packet, enc->time_base, st->time_base);
        packet->stream_index = st->index;
        if (av_interleaved_write_frame(fmt, packet) < 0) return false;
    }
}
}  // namespace

// Any format other than "jpg" gives a PNG. The art must hold width x height x 3 bytes, with no
// padding between rows.
GeneratedMedia::Bytes GeneratedMedia::Encode(const AdvertArt::Canvas& art,
                                             const std::string& format) {
    Bytes out;
    if (format == "jpg")
        stbi_write_jpg_to_func(Append, &out, art.width, art.height, 3, art.rgb.data(), 90);
    else
        stbi_write_png_to_func(Append, &out, art.width, art.height, 3, art.rgb.data(),
                               art.width * 3);
    return out;
}

GeneratedMedia::Bytes GeneratedMedia::LoopingVideo(int width, int height, int frames, int fps,
                                                   std::string& error) {
    // H.264 plays in every browser as well as in the desktop's decoder; MPEG-4 Part 2, where no
    // H.264 encoder is installed, plays on the desktop only.
    av_log_set_level(AV_LOG_ERROR);  // the encoder's notes on its settings are of no use here
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) {
        error = "no H.264 or MPEG-4 encoder";
        return {};
    }
    // The MP4 muxer seeks back to write its index, so the video is made in a temporary file.
    char path[] = "/tmp/skypaw-adhost-XXXXXX";
    // mkstemp fills in the X's and creates the file; the descriptor is closed because the muxer
    // opens the file again by its path.
    int fd = mkstemp(path);
    if (fd < 0) {
        error = "no temporary file";
        return {};
    }
    close(fd);
    AVFormatContext* fmt = nullptr;
    AVCodecContext* enc = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    Bytes out;
    // Every return from here on goes through this, so the file and the FFmpeg objects are released
    // on failure too. The free calls accept pointers that are still null.
    auto finish = [&](const char* why) {
        if (why) error = why;
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&enc);
        if (fmt) {
            // Closing flushes buffered output, so it must come before the file is read back.
            if (fmt->pb) avio_closep(&fmt->pb);
            avformat_free_context(fmt);
        }
        if (!why) {
            std::ifstream in(path, std::ios::binary);
            out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::remove(path);
        return why ? Bytes{} : out;
    };
    if (avformat_alloc_output_context2(&fmt, nullptr, "mp4", path) < 0 || !fmt)
        return finish("no MP4 muxer");
    AVStream* st = avformat_new_stream(fmt, nullptr);
    enc = avcodec_alloc_context3(codec);
    if (!st || !enc || !frame || !packet) return finish("out of memory");
    enc->width = width;
    enc->height = height;
    // One tick is one frame, so the frame number serves as its timestamp.
    enc->time_base = AVRational{1, fps};
    enc->framerate = AVRational{fps, 1};
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->gop_size = 10;
    enc->max_b_frames = 0;
    enc->bit_rate = 400000;
    // MP4 keeps the codec's headers in the container; the encoder must be told before it is
    // opened.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc, codec, nullptr) < 0) return finish("the encoder does not open");
    if (avcodec_parameters_from_context(st->codecpar, enc) < 0)
        return finish("no stream parameters");
    st->time_base = enc->time_base;
    if (avio_open(&fmt->pb, path, AVIO_FLAG_WRITE) < 0) return finish("cannot write the video");
    if (avformat_write_header(fmt, nullptr) < 0) return finish("cannot write the header");
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0) return finish("no frame buffer");

    auto drain = [&]() -> bool { return WriteEncodedPackets(enc, packet, st, fmt); };
    for (int i = 0; i < frames; ++i) {
        // The encoder may still hold the previous frame's buffer; this gives a fresh one in that
        // case, so painting cannot alter it.
        if (av_frame_make_writable(frame) < 0) return finish("frame not writable");
        PaintVideoFrame(frame, i, frames, width, height);
        frame->pts = i;
        if (avcodec_send_frame(enc, frame) < 0 || !drain()) return finish("encoding failed");
    }
    // A null frame makes the encoder release what it still holds.
    if (avcodec_send_frame(enc, nullptr) < 0 || !drain()) return finish("encoding failed");
    if (av_write_trailer(fmt) < 0) return finish("cannot finish the video");
    return finish(nullptr);
}

}  // namespace adhost
