#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/SharedLibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

// Each codec function the decoder calls, by the library it lives in.
#define SKYPAW_AV_FUNCTIONS(X)       \
    X(avformat_alloc_context)        \
    X(avformat_open_input)           \
    X(avformat_find_stream_info)     \
    X(avformat_close_input)          \
    X(av_find_best_stream)           \
    X(av_guess_frame_rate)           \
    X(av_read_frame)                 \
    X(av_seek_frame)                 \
    X(avcodec_alloc_context3)        \
    X(avcodec_parameters_to_context) \
    X(avcodec_open2)                 \
    X(avcodec_send_packet)           \
    X(avcodec_receive_frame)         \
    X(avcodec_flush_buffers)         \
    X(avcodec_free_context)          \
    X(av_packet_alloc)               \
    X(av_packet_free)                \
    X(av_packet_unref)               \
    X(sws_getCachedContext)          \
    X(sws_scale)                     \
    X(sws_freeContext)               \
    X(av_frame_alloc)                \
    X(av_frame_free)                 \
    X(av_frame_unref)                \
    X(av_strerror)

namespace platform {

// The codec libraries, opened (SharedLibraries) when the first video plays rather than linked:
// linked, they add over a hundred libraries and some 20 MB to every start of the game.
class AvLibraries : public LoadedFunctions {
  public:
    // The sonames of the versions this program was compiled against: format, codec, scaler, util.
    static std::vector<std::string> BuiltNames();
    // Opens the named libraries and looks up every function; error() says what failed. The
    // libraries stay open for the rest of the process.
    static std::shared_ptr<const AvLibraries> Open(const std::vector<std::string>& names);
    // The libraries of BuiltNames(), opened once by the first caller on any thread.
    static const std::shared_ptr<const AvLibraries>& Shared();

#define SKYPAW_AV_MEMBER(name) decltype(&::name) name = nullptr;
    SKYPAW_AV_FUNCTIONS(SKYPAW_AV_MEMBER)
#undef SKYPAW_AV_MEMBER
};

}  // namespace platform
