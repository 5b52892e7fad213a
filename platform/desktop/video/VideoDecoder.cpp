#include "platform/desktop/video/VideoDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/desktop/video/AvLibraries.h"

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;

std::string AvError(const AvLibraries& av, int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(code, buf, sizeof buf);
    return buf;
}

// Owners of the FFmpeg objects, so every way out of Run frees them.
struct Input {
    const AvLibraries& av;
    AVFormatContext* ctx = nullptr;
    ~Input() { av.avformat_close_input(&ctx); }
};
struct Codec {
    const AvLibraries& av;
    AVCodecContext* ctx = nullptr;
    ~Codec() { av.avcodec_free_context(&ctx); }
};
struct Frames {
    const AvLibraries& av;
    AVFrame* frame = av.av_frame_alloc();
    AVPacket* packet = av.av_packet_alloc();
    ~Frames() {
        av.av_frame_free(&frame);
        av.av_packet_free(&packet);
    }
};
struct Scaler {
    const AvLibraries& av;
    SwsContext* ctx = nullptr;
    ~Scaler() { av.sws_freeContext(ctx); }
};

int Interrupt(void* opaque) { return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0; }

struct OpenFile {
    int fd;
    ~OpenFile() { ::close(fd); }
};

// A regular file, never a link at the name, a pipe or a device, checked on the descriptor.
int OpenRegularFile(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ELOOP ? "not a regular file" : std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return -1;
    }
    return fd;
}
}  // namespace

VideoDecoder::VideoDecoder(std::string path, Loader load, FileOpener openFile)
    : path_(std::move(path)), load_(std::move(load)), openFile_(std::move(openFile)) {
    thread_ = std::thread([this] { Run(); });
}

VideoOpener VideoDecoder::Opener(Loader load, FileOpener openFile) {
    return [load = std::move(load), openFile = std::move(openFile)](
               const std::string& path) -> std::unique_ptr<VideoFrames> {
        return std::make_unique<VideoDecoder>(path, load, openFile);
    };
}

VideoDecoder::~VideoDecoder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

bool VideoDecoder::TakeFrame(engine::Picture& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!fresh_) return false;
    std::swap(out, latest_);
    fresh_ = false;
    return true;
}

std::string VideoDecoder::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void VideoDecoder::Fail(std::string why) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = std::move(why);
    failed_ = true;
}

void VideoDecoder::Run() {
    // Loaded here, on the decoder's thread, so the frame that starts the first video does not wait.
    const std::shared_ptr<const AvLibraries> libs = load_ ? load_() : AvLibraries::Shared();
    if (!libs->ok()) {
        librariesMissing_ = true;
        return Fail(libs->error());
    }
    const AvLibraries& av = *libs;
    Input in{av};
    in.ctx = av.avformat_alloc_context();
    if (!in.ctx) return Fail("out of memory");
    in.ctx->interrupt_callback.callback = Interrupt;
    in.ctx->interrupt_callback.opaque = &stop_;
    // The file is opened once, here, and checked on what was opened; the demuxer then reads
    // that same file through the descriptor, so nothing swapped in under the name since the
    // cache checked it is played.
    std::string why;
    const int fd = openFile_ ? openFile_(path_, why) : OpenRegularFile(path_, why);
    if (fd < 0) return Fail("cannot open " + path_ + ": " + why);
    const OpenFile file{fd};
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    if (int r = av.avformat_open_input(&in.ctx, opened.c_str(), nullptr, nullptr); r < 0) {
        in.ctx = nullptr;  // freed by the failed open
        return Fail("cannot open " + path_ + ": " + AvError(av, r));
    }
    if (int r = av.avformat_find_stream_info(in.ctx, nullptr); r < 0)
        return Fail("no stream information in " + path_ + ": " + AvError(av, r));
    const AVCodec* decoder = nullptr;
    int stream = av.av_find_best_stream(in.ctx, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return Fail("no video stream in " + path_);
    AVStream* st = in.ctx->streams[stream];
    Codec codec{av};
    codec.ctx = av.avcodec_alloc_context3(decoder);
    if (!codec.ctx || av.avcodec_parameters_to_context(codec.ctx, st->codecpar) < 0)
        return Fail("cannot set up the decoder for " + path_);
    codec.ctx->thread_count = 1;
    if (int r = av.avcodec_open2(codec.ctx, decoder, nullptr); r < 0)
        return Fail("cannot open the decoder for " + path_ + ": " + AvError(av, r));
    const int srcW = codec.ctx->width, srcH = codec.ctx->height;
    if (srcW <= 0 || srcH <= 0 || srcW > 16384 || srcH > 16384)
        return Fail("bad frame size in " + path_);
    const double shrink = std::min(1.0, static_cast<double>(kMaxSide) / std::max(srcW, srcH));
    const int w = std::max(1, static_cast<int>(srcW * shrink)),
              h = std::max(1, static_cast<int>(srcH * shrink));

    Frames f{av};
    Scaler scaler{av};
    std::vector<uint8_t> scratch;
    const double timeBase = av_q2d(st->time_base);
    const AVRational rate = av.av_guess_frame_rate(in.ctx, st, nullptr);
    const double frameTime = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
    auto loopStart = Clock::now();
    double firstPts = -1, lastShown = -1;
    bool any = false;

    auto show = [&](AVFrame* frame) -> bool {
        scaler.ctx = av.sws_getCachedContext(
            scaler.ctx, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), w,
            h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler.ctx) return false;
        // The scaler's vector code writes whole blocks, past the end of a row whose width is not
        // a multiple of them: it writes into rows padded to 64 bytes, with a spare row, and the
        // picture takes the rows without the padding.
        const std::size_t row = static_cast<std::size_t>(w) * 4, padded = (row + 63) / 64 * 64;
        scratch.resize(padded * (static_cast<std::size_t>(h) + 1));
        uint8_t* dst[4] = {scratch.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(padded), 0, 0, 0};
        av.sws_scale(scaler.ctx, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        engine::Picture pic;
        pic.width = w;
        pic.height = h;
        pic.rgba.resize(row * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y)
            std::copy_n(scratch.data() + padded * static_cast<std::size_t>(y), row,
                        pic.rgba.data() + row * static_cast<std::size_t>(y));
        // Hold each frame until its time, so the video plays at its own pace.
        double pts = frame->best_effort_timestamp != AV_NOPTS_VALUE
                         ? static_cast<double>(frame->best_effort_timestamp) * timeBase
                         : lastShown + frameTime;
        if (firstPts < 0) firstPts = pts;
        lastShown = pts;
        auto due = loopStart + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(std::max(0.0, pts - firstPts)));
        while (!stop_ && Clock::now() < due)
            std::this_thread::sleep_for(
                std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(10)));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            latest_ = std::move(pic);
            fresh_ = true;
        }
        ++frames_;
        any = true;
        return true;
    };

    while (!stop_) {
        int r = av.av_read_frame(in.ctx, f.packet);
        if (r == AVERROR_EOF) {
            av.avcodec_send_packet(codec.ctx, nullptr);  // drain what the decoder holds
        } else if (r < 0) {
            return Fail("cannot read " + path_ + ": " + AvError(av, r));
        } else if (f.packet->stream_index != stream) {
            av.av_packet_unref(f.packet);
            continue;
        } else {
            int s = av.avcodec_send_packet(codec.ctx, f.packet);
            av.av_packet_unref(f.packet);
            if (s < 0 && s != AVERROR(EAGAIN))
                return Fail("cannot decode " + path_ + ": " + AvError(av, s));
        }
        for (;;) {
            int g = av.avcodec_receive_frame(codec.ctx, f.frame);
            if (g == AVERROR(EAGAIN) || g == AVERROR_EOF) break;
            if (g < 0) return Fail("cannot decode " + path_ + ": " + AvError(av, g));
            bool ok = show(f.frame);
            av.av_frame_unref(f.frame);
            if (!ok) return Fail("cannot convert the frames of " + path_);
        }
        if (r == AVERROR_EOF) {
            if (!any) return Fail("no frame decodes in " + path_);
            // Loop: back to the start, with a fresh clock one frame after the last.
            if (av.av_seek_frame(in.ctx, stream,
                                 st->start_time != AV_NOPTS_VALUE ? st->start_time : 0,
                                 AVSEEK_FLAG_BACKWARD) < 0)
                return Fail("cannot loop " + path_);
            av.avcodec_flush_buffers(codec.ctx);
            loopStart = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(frameTime));
            firstPts = -1;
        }
    }
}

}  // namespace platform
