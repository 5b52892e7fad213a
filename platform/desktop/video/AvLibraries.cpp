#include "platform/desktop/video/AvLibraries.h"

#include <dlfcn.h>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

namespace platform {

namespace {
std::string Soname(const char* name, int major) {
    return std::string("lib") + name + ".so." + std::to_string(major);
}

std::string LastDlError() {
    const char* e = dlerror();
    return e ? e : "unknown error";
}
}  // namespace

std::vector<std::string> AvLibraries::BuiltNames() {
    return {Soname("avformat", LIBAVFORMAT_VERSION_MAJOR),
            Soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
            Soname("swscale", LIBSWSCALE_VERSION_MAJOR), Soname("avutil", LIBAVUTIL_VERSION_MAJOR)};
}

std::shared_ptr<const AvLibraries> AvLibraries::Open(const std::vector<std::string>& names) {
    auto libs = std::make_shared<AvLibraries>();
    std::vector<void*> handles;
    auto fail = [&](std::string why) {
        for (void* h : handles) dlclose(h);
        *libs = AvLibraries{};
        libs->error_ = std::move(why);
        return libs;
    };
    for (const std::string& name : names) {
        void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) return fail("cannot load the video libraries: " + LastDlError());
        handles.push_back(h);
    }
    // Each function from whichever of the libraries holds it.
    auto find = [&](const char* symbol) -> void* {
        for (void* h : handles)
            if (void* f = dlsym(h, symbol)) return f;
        return nullptr;
    };
#define SKYPAW_AV_BIND(name)                                    \
    if (void* f = find(#name))                                  \
        libs->name = reinterpret_cast<decltype(libs->name)>(f); \
    else                                                        \
        return fail("the video libraries lack " #name);
    SKYPAW_AV_FUNCTIONS(SKYPAW_AV_BIND)
#undef SKYPAW_AV_BIND
    return libs;
}

const std::shared_ptr<const AvLibraries>& AvLibraries::Shared() {
    static const std::shared_ptr<const AvLibraries> shared = Open(BuiltNames());
    return shared;
}

}  // namespace platform
