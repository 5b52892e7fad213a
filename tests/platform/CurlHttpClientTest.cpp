/*
 * Checks when the HTTP client loads libcurl and what callers see when it can't be loaded. The
 * first test asks the dynamic loader whether the library is mapped, before and after a first
 * Start. The second gives the client a loader function of its own, which counts its calls and
 * opens an unsuitable library, while a log sink collects the error lines. Start reports failure by
 * returning 0 and filling its error text, and the completion callback then stays uncalled.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "platform/posix/CurlHttpClient.h"
#include "platform/posix/CurlLibrary.h"

using platform::CurlHttpClient;
using platform::CurlLibrary;

namespace {

// RTLD_NOLOAD makes dlopen look without loading. A handle it does return counts as one more
// reference, so it is closed again.
bool CurlMapped() {
    void* h = dlopen(CurlLibrary::BuiltNames().front().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

engine::HttpClient::Get Nowhere() {
    engine::HttpClient::Get get;
    get.url = "http://127.0.0.1:9/";
    get.connectTimeout = 0.2;
    get.totalTimeout = 0.5;
    return get;
}

}  // namespace

// Each test runs in a process of its own (ctest), and the other tests here never load the real
// library: mapped before a request, libcurl is linked again.
TEST(CurlHttpClientTest, LibcurlIsMappedOnlyByTheFirstRequest) {
    ASSERT_FALSE(CurlMapped()) << "libcurl is mapped before any request";
    CurlHttpClient http;
    // Neither polling with nothing started nor cancelling an unknown id may count as a first use.
    http.Poll();
    http.Cancel(1);
    EXPECT_FALSE(CurlMapped());
    std::string error;
    EXPECT_NE(http.Start(
                  Nowhere(), [](engine::HttpClient::Response) {}, error),
              0u)
        << error;
    EXPECT_TRUE(CurlMapped());
}

TEST(CurlHttpClientTest, ALibcurlThatCannotBeUsedFailsEveryRequestWithOneError) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        const char* says;
    };
    // The two cases fail at different steps: the first name can't be opened at all, while the C
    // library opens but has no curl functions to look up.
    for (const Case& c :
         {Case{"not installed", {"libskypaw-no-such-curl.so.4"}, "libskypaw-no-such-curl.so.4"},
          Case{"without the functions", {"libc.so.6"}, "lacks curl_"}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        const int sink = engine::EngineLog::AddSink([&](engine::LogLevel l, const std::string& s) {
            if (l == engine::LogLevel::Error) errors.push_back(s);
        });
        int loads = 0, done = 0;
        {
            // The client lives in this inner block so that it is destroyed while the sink still
            // listens, and errors logged on the way out would be counted too.
            CurlHttpClient http([&] {
                ++loads;
                return CurlLibrary::Open(c.names);
            });
            for (int i = 0; i < 3; ++i) {
                std::string error;
                EXPECT_EQ(http.Start(
                              Nowhere(), [&](engine::HttpClient::Response) { ++done; }, error),
                          0u);
                EXPECT_EQ(error, "downloads are unavailable");
                http.Poll();
            }
        }
        engine::EngineLog::RemoveSink(sink);
        // Three Starts share one load attempt and one logged error, so the failure is remembered
        // and not retried.
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(done, 0);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    }
}
