/*
 * Checks FrameStats against numbers worked out by hand: first the percentile rule alone, then the
 * JSON summary of ten frames with a slow first one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/gles/FrameStats.h"

namespace desktop_tests {
namespace {

TEST(FrameStatsTest, PercentilesAreNearestRankAndTheSummaryLeavesOutStartUp) {
    using platform::FrameStats;
    std::vector<double> v;
    for (int i = 1; i <= 20; ++i) v.push_back(i / 1000.0);
    EXPECT_DOUBLE_EQ(FrameStats::Percentile(v, 50), 0.010);
    // 95% of 20 values is rank 19, so the 19th smallest, 19 ms, with no interpolation.
    EXPECT_DOUBLE_EQ(FrameStats::Percentile(v, 95), 0.019);
    EXPECT_DOUBLE_EQ(FrameStats::Percentile(v, 100), 0.020);
    EXPECT_DOUBLE_EQ(FrameStats::Percentile({}, 50), 0.0);

    FrameStats s;
    s.Add(2.0, 0.5, 10);  // the first frame waits for the window; its interval is not a frame time
    for (int i = 0; i < 9; ++i) s.Add(0.016, 0.004, 4);
    s.SetFirstFrame(0.25);
    auto j = nlohmann::json::parse(s.Summary());
    EXPECT_EQ(j["frames"], 10);
    // The first frame's 2 s interval is left out here, but its 0.5 s of work counts in the next
    // check.
    EXPECT_DOUBLE_EQ(j["frame_ms_max"].get<double>(), 16.0);
    EXPECT_DOUBLE_EQ(j["work_ms_max"].get<double>(), 500.0);
    // (10 + 9 * 4) / 10 = 4.6, so the first frame's draw calls count too.
    EXPECT_DOUBLE_EQ(j["draw_calls_mean"].get<double>(), 4.6);
    EXPECT_DOUBLE_EQ(s.meanDrawCalls(), 4.6);
    EXPECT_EQ(s.maxDrawCalls(), 10);
    EXPECT_DOUBLE_EQ(j["first_frame_ms"].get<double>(), 250.0);
}

}  // namespace
}  // namespace desktop_tests
