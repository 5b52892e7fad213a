/*
 * Finds the FFmpeg libraries by versioned name at run time and fills one function pointer per
 * entry of SKYPAW_AV_FUNCTIONS.
 */
#include "platform/desktop/video/AvLibraries.h"

#include "platform/posix/SharedLibraries.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

namespace platform {

namespace {
// For example, "avcodec" with major 60 gives "libavcodec.so.60". The major must match the headers,
// since callers read FFmpeg's structs directly.
std::string Soname(const char* name, int major) {
    return std::string("lib") + name + ".so." + std::to_string(major);
}
}  // namespace

std::vector<std::string> AvLibraries::BuiltNames() {
    return {Soname("avformat", LIBAVFORMAT_VERSION_MAJOR),
            Soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
            Soname("swscale", LIBSWSCALE_VERSION_MAJOR), Soname("avutil", LIBAVUTIL_VERSION_MAJOR)};
}

std::shared_ptr<const AvLibraries> AvLibraries::Open(const std::vector<std::string>& names) {
    return Load<AvLibraries>(
        names, "cannot load the video libraries: ", "the video libraries lack ",
        [](const SharedLibraries& opened, AvLibraries& l, std::string& missing) {
// The member and the looked-up symbol share one name, so a function added to the list is bound
// here too.
#define SKYPAW_AV_BIND(name) opened.Bind(l.name, #name, missing);
            SKYPAW_AV_FUNCTIONS(SKYPAW_AV_BIND)
#undef SKYPAW_AV_BIND
        });
}

// The static keeps the first result, even a failed one, so callers check ok() and later calls do
// not retry.
const std::shared_ptr<const AvLibraries>& AvLibraries::Shared() {
    static const std::shared_ptr<const AvLibraries> shared = Open(BuiltNames());
    return shared;
}

}  // namespace platform
