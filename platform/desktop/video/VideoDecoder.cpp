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
// sws_getCachedContext reuses or frees the context it is given, so storing its result back in ctx
// leaves exactly one to free here.
struct Scaler {
    const AvLibraries& av;
    SwsContext* ctx = nullptr;
    ~Scaler() { av.sws_freeContext(ctx); }
};

int Interrupt(void* opaque) { return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0; }

struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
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

// What Run plays from, freed in the reverse order: the decoder, the file, the demuxer.
struct OpenedVideo {
    explicit OpenedVideo(const AvLibraries& av) : in{av}, codec{av} {}
    Input in;
    OpenFile file;
    Codec codec;
    int stream = -1;
    AVStream* st = nullptr;
    int w = 0, h = 0;  // the size the frames are scaled to
};

// Opens the file once, checks it on what was opened, and sets up its video stream's decoder;
// an error text, or empty.
std::string OpenVideoStream(const AvLibraries& av, const std::string& path,
                            const VideoDecoder::FileOpener& openFile, std::atomic<bool>& stop,
                            OpenedVideo& v) {
    v.in.ctx = av.avformat_alloc_context();
    if (!v.in.ctx) return "out of memory";
    v.in.ctx->interrupt_callback.callback = Interrupt;
    v.in.ctx->interrupt_callback.opaque = &stop;
    // The demuxer reads the file through the descriptor, so nothing swapped in under the name
    // since the cache checked it is played.
    std::string why;
    const int fd = openFile ? openFile(path, why) : OpenRegularFile(path, why);
    if (fd < 0) return "cannot open " + path + ": " + why;
    v.file.fd = fd;
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    if (int r = av.avformat_open_input(&v.in.ctx, opened.c_str(), nullptr, nullptr); r < 0) {
        v.in.ctx = nullptr;  // freed by the failed open
        return "cannot open " + path + ": " + AvError(av, r);
    }
    if (int r = av.avformat_find_stream_info(v.in.ctx, nullptr); r < 0)
        return "no stream information in " + path + ": " + AvError(av, r);
    const AVCodec* decoder = nullptr;
    v.stream = av.av_find_best_stream(v.in.ctx, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (v.stream < 0 || !decoder) return "no video stream in " + path;
    v.st = v.in.ctx->streams[v.stream];
    v.codec.ctx = av.avcodec_alloc_context3(decoder);
    if (!v.codec.ctx || av.avcodec_parameters_to_context(v.codec.ctx, v.st->codecpar) < 0)
        return "cannot set up the decoder for " + path;
    v.codec.ctx->thread_count = 1;
    if (int r = av.avcodec_open2(v.codec.ctx, decoder, nullptr); r < 0)
        return "cannot open the decoder for " + path + ": " + AvError(av, r);
    const int srcW = v.codec.ctx->width, srcH = v.codec.ctx->height;
    if (srcW <= 0 || srcH <= 0 || srcW > 16384 || srcH > 16384) return "bad frame size in " + path;
    const double shrink =
        std::min(1.0, static_cast<double>(VideoDecoder::kMaxSide) / std::max(srcW, srcH));
    v.w = std::max(1, static_cast<int>(srcW * shrink));
    v.h = std::max(1, static_cast<int>(srcH * shrink));
    return {};
}

// Scales a decoded frame to w x h RGBA; false when no scaler can be set up.
bool ScaleVideoFrame(const AvLibraries& av, Scaler& scaler, std::vector<uint8_t>& scratch,
                     AVFrame* frame, int w, int h, engine::Picture& pic) {
    scaler.ctx = av.sws_getCachedContext(scaler.ctx, frame->width, frame->height,
                                         static_cast<AVPixelFormat>(frame->format), w, h,
                                         AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler.ctx) return false;
    // The scaler's vector code writes whole blocks, past the end of a row whose width is not
    // a multiple of them: it writes into rows padded to 64 bytes, with a spare row, and the
    // picture takes the rows without the padding.
    const std::size_t row = static_cast<std::size_t>(w) * 4, padded = (row + 63) / 64 * 64;
    scratch.resize(padded * (static_cast<std::size_t>(h) + 1));
    uint8_t* dst[4] = {scratch.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(padded), 0, 0, 0};
    av.sws_scale(scaler.ctx, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    pic.width = w;
    pic.height = h;
    pic.rgba.resize(row * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(scratch.data() + padded * static_cast<std::size_t>(y), row,
                    pic.rgba.data() + row * static_cast<std::size_t>(y));
    return true;
}

// When each frame is due, so the video plays at its own pace.
struct FramePacing {
    double timeBase = 0, frameTime = 0;
    Clock::time_point loopStart;
    double firstPts = -1, lastShown = -1;

    Clock::time_point Due(const AVFrame* frame) {
        double pts = frame->best_effort_timestamp != AV_NOPTS_VALUE
                         ? static_cast<double>(frame->best_effort_timestamp) * timeBase
                         : lastShown + frameTime;
        if (firstPts < 0) firstPts = pts;
        lastShown = pts;
        return loopStart + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(std::max(0.0, pts - firstPts)));
    }
    // Back to the start, with a fresh clock one frame after the last.
    void Restart() {
        loopStart = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(frameTime));
        firstPts = -1;
    }
};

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
    // Must come before the join: Run loops over the file until it sees this flag or fails.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

bool VideoDecoder::TakeFrame(engine::Picture& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!fresh_) return false;
    // Swapping hands over the pixels without a copy. The caller's old picture stays in the slot,
    // hidden by fresh_ until the next frame replaces it.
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
    // Set after the text, so whoever sees failed() finds the reason in error().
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
    OpenedVideo v(av);
    if (std::string why = OpenVideoStream(av, path_, openFile_, stop_, v); !why.empty())
        return Fail(std::move(why));
    AVFormatContext* const input = v.in.ctx;
    AVCodecContext* const codec = v.codec.ctx;
    const int stream = v.stream;
    AVStream* const st = v.st;

    Frames f{av};
    Scaler scaler{av};
    std::vector<uint8_t> scratch;
    FramePacing pacing;
    pacing.timeBase = av_q2d(st->time_base);
    const AVRational rate = av.av_guess_frame_rate(input, st, nullptr);
    pacing.frameTime = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
    pacing.loopStart = Clock::now();
    bool any = false;

    auto show = [&](AVFrame* frame) -> bool {
        engine::Picture pic;
        if (!ScaleVideoFrame(av, scaler, scratch, frame, v.w, v.h, pic)) return false;
        const auto due = pacing.Due(frame);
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
        int r = av.av_read_frame(input, f.packet);
        if (r == AVERROR_EOF) {
            av.avcodec_send_packet(codec, nullptr);  // drain what the decoder holds
        } else if (r < 0) {
            return Fail("cannot read " + path_ + ": " + AvError(av, r));
        } else if (f.packet->stream_index != stream) {
            av.av_packet_unref(f.packet);
            continue;
        } else {
            int s = av.avcodec_send_packet(codec, f.packet);
            av.av_packet_unref(f.packet);
            if (s < 0 && s != AVERROR(EAGAIN))
                return Fail("cannot decode " + path_ + ": " + AvError(av, s));
        }
        for (;;) {
            int g = av.avcodec_receive_frame(codec, f.frame);
            if (g == AVERROR(EAGAIN) || g == AVERROR_EOF) break;
            if (g < 0) return Fail("cannot decode " + path_ + ": " + AvError(av, g));
            bool ok = show(f.frame);
            av.av_frame_unref(f.frame);
            if (!ok) return Fail("cannot convert the frames of " + path_);
        }
        if (r == AVERROR_EOF) {
            if (!any) return Fail("no frame decodes in " + path_);
            if (av.av_seek_frame(input, stream,
                                 st->start_time != AV_NOPTS_VALUE ? st->start_time : 0,
                                 AVSEEK_FLAG_BACKWARD) < 0)
                return Fail("cannot loop " + path_);
            av.avcodec_flush_buffers(codec);
            pacing.Restart();
        }
    }
}

}  // namespace platform
