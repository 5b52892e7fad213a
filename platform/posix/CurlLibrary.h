#pragma once
#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/posix/SharedLibraries.h"

// Each libcurl function the HTTP client calls.
#define SKYPAW_CURL_FUNCTIONS(X) \
    X(curl_global_init)          \
    X(curl_version_info)         \
    X(curl_easy_init)            \
    X(curl_easy_cleanup)         \
    X(curl_easy_setopt)          \
    X(curl_easy_getinfo)         \
    X(curl_easy_strerror)        \
    X(curl_multi_init)           \
    X(curl_multi_cleanup)        \
    X(curl_multi_add_handle)     \
    X(curl_multi_remove_handle)  \
    X(curl_multi_perform)        \
    X(curl_multi_info_read)      \
    X(curl_multi_strerror)

namespace platform {

// libcurl, opened (SharedLibraries) and set up at the first request rather than linked: with the
// TLS, name, compression and login libraries it brings, it is about 5 MB of every start, and a
// run that makes no request (offline, or before any advert is fetched) needs none of it.
class CurlLibrary : public LoadedFunctions {
  public:
    // The soname this program was built against.
    static std::vector<std::string> BuiltNames();
    // Opens the named library, looks up every function and sets libcurl up; error() says what
    // failed.
    static std::shared_ptr<const CurlLibrary> Open(const std::vector<std::string>& names);
    // The library of BuiltNames(), opened once by the first caller.
    static std::shared_ptr<const CurlLibrary> Shared();

#define SKYPAW_CURL_MEMBER(name) decltype(&::name) name = nullptr;
    SKYPAW_CURL_FUNCTIONS(SKYPAW_CURL_MEMBER)
#undef SKYPAW_CURL_MEMBER
};

}  // namespace platform
