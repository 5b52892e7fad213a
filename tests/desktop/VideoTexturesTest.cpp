// Videos when the codec libraries cannot be used: the places stay empty, one error says why, and
// nothing tries again for each later video or frame.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineLog.h"
#include "engine/VideoPlayer.h"
#include "platform/desktop/video/AvLibraries.h"
#include "platform/desktop/video/VideoDecoder.h"
#include "platform/gles/video/VideoTextures.h"

namespace desktop_tests {
namespace {

using platform::AvLibraries;
using State = platform::VideoTextures::State;

TEST(VideoTexturesTest, LibrariesThatDoNotLoadLeaveEveryVideoEmptyWithOneError) {
    // The libraries this build names do load here, so the cases below fail for their own reason.
    ASSERT_TRUE(AvLibraries::Shared()->ok()) << AvLibraries::Shared()->error();
    struct Case {
        const char* what;
        std::vector<std::string> names;
        const char* says;
    };
    std::vector<std::string> missing = AvLibraries::BuiltNames();
    missing[2] = "libskypaw-no-such-scaler.so.1";
    for (const Case& c : {Case{"a library not installed", missing, "libskypaw-no-such-scaler.so.1"},
                          Case{"libraries without the functions", {"libc.so.6"}, "lack"}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        const int sink = engine::EngineLog::AddSink([&](engine::LogLevel l, const std::string& s) {
            if (l == engine::LogLevel::Error) errors.push_back(s);
        });
        int loads = 0;
        {
            platform::VideoTextures videos(platform::VideoDecoder::Opener([&] {
                ++loads;
                return AvLibraries::Open(c.names);
            }));
            engine::VideoPlayer first, second;
            first.url = "first.mp4";
            second.url = "second.mp4";
            State state = State::Waiting;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (state != State::Failed && std::chrono::steady_clock::now() < end) {
                EXPECT_EQ(videos.Get(first, state), 0u);
                videos.Collect();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_EQ(state, State::Failed);
            // Frames later, the same video and another one, also after their decoders were dropped.
            for (int frame = 0; frame < 10; ++frame) {
                for (auto* player : {&first, &second}) {
                    State s = State::Waiting;
                    EXPECT_EQ(videos.Get(*player, s), 0u);
                    EXPECT_EQ(s, State::Failed);
                }
                if (frame == 5) {
                    for (int i = 0; i < 4; ++i) videos.Collect();
                }
                videos.Collect();
            }
        }
        engine::EngineLog::RemoveSink(sink);
        EXPECT_EQ(loads, 1);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    }
}

}  // namespace
}  // namespace desktop_tests
