/*
 * Gathers times and draw calls frame by frame and boils them down to one line of JSON. Times are
 * kept in seconds and turned into milliseconds only in Summary.
 */
#include "platform/gles/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace platform {

void FrameStats::Add(double interval, double work, int drawCalls) {
    // The first frame's interval is the start-up, not a frame.
    if (!work_.empty()) interval_.push_back(interval);
    work_.push_back(work);
    drawCalls_ += drawCalls;
    maxDrawCalls_ = std::max(maxDrawCalls_, drawCalls);
}

double FrameStats::meanDrawCalls() const {
    return work_.empty() ? 0.0 : drawCalls_ / static_cast<double>(work_.size());
}

// Sorts its own copy, so the caller's list keeps its order. For 95 percent of 10 values the rank
// is 9.5 rounded up to 10, the largest; 0 percent is raised to rank 1.
double FrameStats::Percentile(std::vector<double> v, double percent) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    double rank = std::ceil(percent / 100.0 * static_cast<double>(v.size()));
    auto i = static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(v.size()))) - 1;
    return v[i];
}

std::string FrameStats::Summary() const {
    // Seconds to milliseconds with two decimals: 0.016667 becomes 16.67.
    auto ms = [](double s) { return std::round(s * 1e5) / 100.0; };
    nlohmann::ordered_json j;
    j["frames"] = frames();
    j["frame_ms_median"] = ms(Percentile(interval_, 50));
    j["frame_ms_p95"] = ms(Percentile(interval_, 95));
    j["frame_ms_max"] =
        ms(interval_.empty() ? 0 : *std::max_element(interval_.begin(), interval_.end()));
    j["work_ms_median"] = ms(Percentile(work_, 50));
    j["work_ms_p95"] = ms(Percentile(work_, 95));
    j["work_ms_max"] = ms(work_.empty() ? 0 : *std::max_element(work_.begin(), work_.end()));
    j["draw_calls_mean"] = std::round(meanDrawCalls() * 10) / 10;
    // -1 means that no first frame was recorded.
    j["first_frame_ms"] = firstFrame_ < 0 ? -1.0 : ms(firstFrame_);
    return j.dump();
}

}  // namespace platform
