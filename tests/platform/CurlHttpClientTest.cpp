/*
 * Checks when the HTTP client loads libcurl, and what a caller sees when that library cannot be
 * used. The requests go to a port that refuses connections, so no network is needed. The first
 * test depends on the state of the whole process and therefore runs itself again in a new one. The
 * second passes the client its own loader, so it can count the attempts and offer unsuitable
 * libraries.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "platform/posix/CurlHttpClient.h"
#include "platform/posix/CurlLibrary.h"
#include "support/RefusingPort.h"
#include "support/ScopedEnv.h"

using platform::CurlHttpClient;
using platform::CurlLibrary;

namespace {

bool CurlMapped() {
    // RTLD_NOLOAD yields a handle only if the library is already mapped, so asking does not load
    // it. A handle obtained this way still adds a reference, which dlclose gives back.
    void* h = dlopen(CurlLibrary::BuiltNames().front().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// A request refused at once, by a port this process holds without listening.
engine::HttpClient::Get Nowhere() {
    // Static, so the port stays held until the program ends and no other process can start
    // answering on it.
    static testsupport::RefusingPort refusing;
    engine::HttpClient::Get get;
    get.url = refusing.url() + "/";
    get.connectTimeout = 0.2;
    get.totalTimeout = 0.5;
    return get;
}

}  // namespace

// Whether libcurl is mapped is the whole process's state, which tests run before this one in the
// same process (a shuffled or unfiltered run) may have changed: the check runs in a fresh copy
// of this program that runs this test alone. Mapped before a request, libcurl is linked again.
TEST(CurlHttpClientTest, LibcurlIsMappedOnlyByTheFirstRequest) {
    constexpr const char* kFresh = "SKYPAW_CURL_TEST_FRESH_PROCESS";
    // Without the variable this is the parent: it sets it, starts the copy and judges the exit
    // status. The copy finds it set and goes on to the real check, so it does not start another
    // copy.
    if (!std::getenv(kFresh)) {
        testsupport::ScopedEnv fresh(kFresh, "1");
        std::string self = "/proc/self/exe";
        std::string filter =
            "--gtest_filter=CurlHttpClientTest.LibcurlIsMappedOnlyByTheFirstRequest";
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the fresh process's check failed (its output is above)";
        return;
    }
    ASSERT_FALSE(CurlMapped()) << "libcurl is mapped before any request";
    CurlHttpClient http;
    // Polling and cancelling an unknown request must both work before the library exists, without
    // loading it.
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
        // Three requests but one attempt to load and one logged error: the failure is remembered.
        // Each Start still returns 0 with the short message, and no completion callback runs.
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(done, 0);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    }
}
