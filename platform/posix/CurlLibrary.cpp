/*
 * Loads libcurl at run time, fills the object's function pointers by symbol name and runs curl's
 * global setup. Failure is reported inside the returned object, which is never null, so callers
 * must check ok() before using a function pointer.
 */
#include "platform/posix/CurlLibrary.h"

#include "engine/EngineLog.h"
#include "platform/posix/SharedLibraries.h"

namespace platform {

std::vector<std::string> CurlLibrary::BuiltNames() { return {SKYPAW_CURL_SONAME}; }

std::shared_ptr<const CurlLibrary> CurlLibrary::Open(const std::vector<std::string>& names) {
    auto lib = std::make_shared<CurlLibrary>();
    // Has no destructor that closes the handles, so libcurl stays mapped and the bound pointers
    // stay valid after this function returns.
    SharedLibraries opened;
    std::string error, missing;
    if (!opened.Open(names, error)) {
        lib->error_ = "cannot load libcurl: " + error;
        return lib;
    }
#define SKYPAW_CURL_BIND(name) opened.Bind(lib->name, #name, missing);
    SKYPAW_CURL_FUNCTIONS(SKYPAW_CURL_BIND)
#undef SKYPAW_CURL_BIND
    if (!missing.empty()) {
        // After this the addresses already bound point into a closed library, so the whole object
        // is reset before the error is set.
        opened.Close();
        *lib = CurlLibrary{};
        lib->error_ = "the loaded libcurl lacks " + missing;
        return lib;
    }
    // Once per library, and before any other thread can be using it: Shared() runs this under
    // its static's guard.
    if (lib->curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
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
    // A failed open is kept as well: later callers get the same error without another attempt.
    static const std::shared_ptr<const CurlLibrary> shared = Open(BuiltNames());
    return shared;
}

}  // namespace platform
