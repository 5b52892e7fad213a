// A headless run at virtual speed keeps to network time while a download is in flight.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/DownloadRequest.h"
#include "engine/Downloader.h"
#include "platform/headless/HeadlessRunner.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

namespace {

using Clock = std::chrono::steady_clock;

class HeadlessNetworkTimeTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content("late", "text/plain");
        });
        ASSERT_TRUE(server_.Start());
        EngineFixture::SetUp();
    }
    testsupport::TestHttpServer server_;
};

TEST_F(HeadlessNetworkTimeTest, GameTimeDoesNotRunAheadOfAReply) {
    auto request = engine::DownloadRequest::Get(server_.url("/slow"));
    request->Send();
    const auto start = Clock::now();
    double gameAtReply = -1, wallAtReply = -1;
    platform::HeadlessRunner::Options options;
    options.seconds = 20;  // unpaced, this passes in a moment and the reply comes after it
    auto result = platform::HeadlessRunner().Run(E(), options, [&] {
        if (gameAtReply < 0 && request->isDone()) {
            gameAtReply = E().time();
            wallAtReply = std::chrono::duration<double>(Clock::now() - start).count();
        }
    });
    ASSERT_GE(gameAtReply, 0) << "the run ended before the reply";
    EXPECT_EQ(request->text(), "late");
    // As on a device: no more game time than wall time passed while waiting (a frame of slack).
    EXPECT_LE(gameAtReply, wallAtReply + 2 * E().TargetFrameTime());
    // Once nothing is in flight the run is virtual again: far from 20 s of wall time.
    EXPECT_NEAR(result.gameSeconds, 20, 1e-6);
    EXPECT_LT(result.wallSeconds, 10);
}

}  // namespace
