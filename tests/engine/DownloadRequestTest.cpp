/*
 * Runs download requests against a local HTTP server, through the real curl client. A request is
 * configured, then sent to the current Downloader, and moves on only while that downloader is
 * polled; the tests poll in a loop that stands in for game frames. Every request must end with
 * isDone() set, and a failed one with a non-empty error. Some tests replace the current
 * downloader, and TearDown clears it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/DownloadRequest.h"
#include "engine/Downloader.h"
#include "platform/posix/CurlHttpClient.h"
#include "support/TestHttpServer.h"

using engine::Downloader;
using engine::DownloadRequest;
using Clock = std::chrono::steady_clock;

namespace {

// Includes the zero byte and values above 127, so a body cut at a terminator or converted as text
// would not compare equal.
std::string AllByteValues() {
    std::string body;
    for (int i = 0; i < 256; ++i) body += static_cast<char>(i);
    return body;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class DownloadRequestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Idle kept-alive connections are dropped after a second, so they do not hold the server
        // for long.
        server_.server().set_keep_alive_timeout(1);
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Skypaw-Token", "abc123");
            res.set_content(AllByteValues(), "application/octet-stream");
        });
        server_.Get("/hop1", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hop2");
        });
        server_.Get("/hop2", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        // Redirects to itself, so only the client's redirect limit can end it.
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        server_.Get("/broken",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        server_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            // No Content-Length, so only the received byte count can catch it.
            res.set_chunked_content_provider("text/plain",
                                             [](std::size_t offset, httplib::DataSink& sink) {
                                                 // The provider is called again with the offset
                                                 // reached so far: 16 chunks of 4096 bytes make
                                                 // 65536, the same size as /big, and the next call
                                                 // ends the body.
                                                 if (offset >= 64 * 1024) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 const std::string chunk(4096, 'y');
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        server_.Get("/fat-headers", [](const httplib::Request&, httplib::Response& res) {
            // Over the cap in all, though each line is of a size a server may well send.
            for (int i = 0; i < 20; ++i)
                res.set_header("X-Filler-" + std::to_string(i), std::string(4000, 'h'));
            res.set_content("small", "text/plain");
        });
        ASSERT_TRUE(server_.Start());
        // Send() uses the current downloader, so it has to be set before a test sends anything.
        Downloader::SetCurrent(&downloader_);
    }
    void TearDown() override { Downloader::SetCurrent(nullptr); }

    // Polls as the game loop would, a bounded number of frames.
    bool PollUntilDone(const DownloadRequest& request, int frames = 1000) {
        // The default of 1000 frames with 5 ms sleeps waits at least 5 seconds, well over the
        // one-second time-out used below. No sleep follows the poll that finishes the request.
        for (int i = 0; i < frames && !request.isDone(); ++i) {
            downloader_.Poll();
            if (!request.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return request.isDone();
    }

    // Sends a request and polls it to its end, whether that is success or failure; callers check
    // which. The default limit is 32 << 20 = 33554432 bytes. EXPECT is used because ASSERT cannot
    // leave a function that returns a value.
    std::shared_ptr<DownloadRequest> Fetch(const std::string& url,
                                           std::size_t maxBytes = 32u << 20) {
        auto request = DownloadRequest::Get(url);
        request->SetMaxBytes(maxBytes);
        request->Send();
        EXPECT_TRUE(PollUntilDone(*request)) << url;
        return request;
    }

    testsupport::TestHttpServer server_;
    platform::CurlHttpClient http_;
    Downloader downloader_{http_};  // destroyed before the server, closing its connections first
};

TEST_F(DownloadRequestTest, DeliversBodyStatusAndHeaders) {
    auto request = Fetch(server_.url("/hello"));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), AllByteValues());
    EXPECT_EQ(request->bytes().size(), 256u);
    // Header names match in any case, as HTTP requires; one that was not sent reads as empty.
    for (const char* name : {"X-Skypaw-Token", "x-skypaw-token", "X-SKYPAW-TOKEN"})
        EXPECT_EQ(request->GetResponseHeader(name), "abc123") << name;
    EXPECT_EQ(request->GetResponseHeader("content-type"), "application/octet-stream");
    EXPECT_EQ(request->GetResponseHeader("X-Not-Sent"), "");
    EXPECT_EQ(request->responseHeaders().count("X-Skypaw-Token"), 1u);
    EXPECT_EQ(downloader_.ActiveCount(), 0u);
}

TEST_F(DownloadRequestTest, FollowsRedirectsWithinLimit) {
    auto followed = Fetch(server_.url("/hop1"));
    EXPECT_EQ(followed->error(), "");
    EXPECT_EQ(followed->responseCode(), 200);
    EXPECT_EQ(followed->text(), AllByteValues());
    EXPECT_EQ(followed->GetResponseHeader("Location"), "")
        << "headers of a redirect leaked into the result";

    auto endless = Fetch(server_.url("/loop"));
    // Only the presence of an error is checked, not its wording.
    EXPECT_NE(endless->error(), "");
}

TEST_F(DownloadRequestTest, FailuresEndWithAnError) {
    const std::filesystem::path local =
        std::filesystem::temp_directory_path() / "download-test-local.txt";
    std::ofstream(local) << "local secret";
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()) + "/";

    struct Case {
        std::string url;
        std::string error;  // exact text when not empty
        long code;
    };
    // Code 0 means that no HTTP response came. The ftp address uses the running server's port, so
    // a refused connection cannot be the cause of that failure.
    const Case cases[] = {
        {server_.url("/missing"), "HTTP 404", 404},
        {server_.url("/broken"), "HTTP 500", 500},
        {refused, "", 0},
        {"file://" + local.string(), "", 0},
        {"ftp://127.0.0.1:" + std::to_string(server_.port()) + "/", "", 0},
        {"not a url", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = Fetch(c.url);
        EXPECT_NE(request->error(), "");
        if (!c.error.empty()) {
            EXPECT_EQ(request->error(), c.error);
        }
        EXPECT_EQ(request->responseCode(), c.code);
        // With an HTTP error status the server may have sent a body, so emptiness is required only
        // where no response came.
        if (c.code == 0) {
            EXPECT_TRUE(request->bytes().empty());
        }
    }
    std::filesystem::remove(local);
}

TEST_F(DownloadRequestTest, BodyOverTheLimitEndsWithAnError) {
    struct Case {
        const char* path;
        std::size_t limit;
        bool fits;
    };
    // The limit is inclusive: 65536 bytes fit a limit of 65536. Each limit is tried with a
    // declared length and without one.
    const Case cases[] = {
        {"/big", 1024, false},
        {"/big-chunked", 1024, false},
        {"/big", 64 * 1024, true},
        {"/big-chunked", 64 * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " limit " + std::to_string(c.limit));
        auto request = Fetch(server_.url(c.path), c.limit);
        EXPECT_EQ(request->error().empty(), c.fits) << request->error();
        // Holds for failed requests too: what was kept before the error may not exceed the limit.
        EXPECT_LE(request->bytes().size(), c.limit);
        if (c.fits) {
            EXPECT_EQ(request->bytes().size(), 64u * 1024u);
        }
    }
}

TEST_F(DownloadRequestTest, HeadersOverTheirLimitEndTheRequest) {
    auto request = Fetch(server_.url("/fat-headers"));
    EXPECT_EQ(request->error(), "response headers larger than " +
                                    std::to_string(DownloadRequest::kMaxHeaderBytes) + " bytes");
    EXPECT_TRUE(request->bytes().empty());
}

TEST_F(DownloadRequestTest, SilentServerHitsTotalTimeoutWithoutStallingPoll) {
    testsupport::SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    auto request = DownloadRequest::Get(silent.url("/never"));
    request->SetTotalTimeout(1.0);
    const auto sent = Clock::now();
    request->Send();

    // The server accepts but does not answer, so a poll that waited for the network would take
    // about the full second of the time-out. Staying under 0.5 seconds shows that it returned at
    // once.
    const auto poll = Clock::now();
    downloader_.Poll();
    EXPECT_LT(SecondsSince(poll), 0.5) << "a frame waited on the network";
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(downloader_.ActiveCount(), 1u);

    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_NE(request->error(), "");
    // Slightly under the 1.0 seconds asked for, to leave room for timer rounding.
    EXPECT_GE(SecondsSince(sent), 0.9) << "ended before its time-out: " << request->error();
    EXPECT_EQ(downloader_.ActiveCount(), 0u);
}

TEST_F(DownloadRequestTest, AbortEndsARunningRequest) {
    testsupport::SilentServer silent;
    auto request = DownloadRequest::Get(silent.url("/never"));
    request->Send();
    downloader_.Poll();
    ASSERT_FALSE(request->isDone());

    // Abort takes effect without another poll. The poll afterwards must not finish the request a
    // second time or replace its error.
    request->Abort();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "aborted");
    EXPECT_EQ(downloader_.ActiveCount(), 0u);
    downloader_.Poll();
    EXPECT_EQ(request->error(), "aborted");
}

TEST_F(DownloadRequestTest, DestroyingTheDownloaderAbortsWhatRuns) {
    testsupport::SilentServer silent;
    auto request = DownloadRequest::Get(silent.url("/never"));
    {
        // Shares the client with the fixture's downloader but has a shorter life. The request is
        // held outside the block, so its state can be read after the downloader is gone.
        Downloader local(http_);
        Downloader::SetCurrent(&local);
        request->Send();
        local.Poll();
        ASSERT_FALSE(request->isDone());
    }
    // The destructor also clears the current downloader when it is the one set, leaving no
    // dangling pointer for the next Send().
    EXPECT_EQ(Downloader::Current(), nullptr);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "aborted");
}

TEST_F(DownloadRequestTest, WithoutNetworkRequestsFailAtOnce) {
    Downloader offline(http_, true);
    struct Case {
        const char* name;
        Downloader* current;
        std::string error;  // exact text when not empty
    };
    // The address is one that the running server answers, so the failure can only come from the
    // downloader. The null case comes last, so `offline` is no longer current when it is
    // destroyed.
    const Case cases[] = {{"offline downloader", &offline, "offline"},
                          {"no downloader", nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Downloader::SetCurrent(c.current);
        auto request = DownloadRequest::Get(server_.url("/hello"));
        request->Send();
        EXPECT_TRUE(request->isDone()) << "should not need a single Poll";
        EXPECT_NE(request->error(), "");
        if (!c.error.empty()) {
            EXPECT_EQ(request->error(), c.error);
        }
        EXPECT_TRUE(request->bytes().empty());
    }
    EXPECT_TRUE(offline.offline());
    EXPECT_EQ(offline.ActiveCount(), 0u);
}

}  // namespace
