/*
 * Loads libcurl at run time, binds its functions into one shared object and runs its global setup;
 * a failure shows in that object's error(), not as a null pointer.
 */
#include "platform/posix/CurlLibrary.h"

#include "engine/EngineLog.h"
#include "platform/posix/SharedLibraries.h"

namespace platform {

std::vector<std::string> CurlLibrary::BuiltNames() { return {SKYPAW_CURL_SONAME}; }

std::shared_ptr<const CurlLibrary> CurlLibrary::Open(const std::vector<std::string>& names) {
    auto lib =
        Load<CurlLibrary>(names, "cannot load libcurl: ", "the loaded libcurl lacks ",
                          [](const SharedLibraries& opened, CurlLibrary& l, std::string& missing) {
#define SKYPAW_CURL_BIND(name) opened.Bind(l.name, #name, missing);
                              SKYPAW_CURL_FUNCTIONS(SKYPAW_CURL_BIND)
#undef SKYPAW_CURL_BIND
                          });
    // A failed load leaves each function pointer null, so the calls below would crash.
    if (!lib->ok()) return lib;
    // Once per library, and before any other thread can be using it: Shared() runs this under
    // its static's guard.
    if (lib->curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        // The pointers stay bound here, so callers must test ok(), not a pointer.
        lib->error_ = "curl_global_init failed";
        return lib;
    }
    const curl_version_info_data* info = lib->curl_version_info(CURLVERSION_NOW);
    if (info && !(info->features & CURL_VERSION_ASYNCHDNS))
        engine::EngineLog::LogWarning(
            "Downloads: libcurl resolves names synchronously; a slow DNS lookup stalls a frame");
    return lib;
}

std::shared_ptr<const CurlLibrary> CurlLibrary::Shared() {
    // A failed open is kept too: later calls get the same object and error, with no second try.
    static const std::shared_ptr<const CurlLibrary> shared = Open(BuiltNames());
    return shared;
}

}  // namespace platform
