#pragma once
#include <string>
#include <vector>

namespace platform {

// Frame times and draw calls of a run, summarised at exit as one JSON line.
class FrameStats {
  public:
    // interval: from the previous frame's start to this one's; work: stepping and drawing only.
    void Add(double intervalSeconds, double workSeconds, int drawCalls);
    void SetFirstFrame(double secondsFromStart) { firstFrame_ = secondsFromStart; }
    long frames() const { return static_cast<long>(work_.size()); }
    double meanDrawCalls() const;
    int maxDrawCalls() const { return maxDrawCalls_; }

    // Nearest-rank percentile (0..100) of a list of seconds; 0 for an empty list.
    static double Percentile(std::vector<double> values, double percent);
    std::string Summary() const;

  private:
    std::vector<double> interval_;
    std::vector<double> work_;
    double drawCalls_ = 0;
    int maxDrawCalls_ = 0;
    double firstFrame_ = -1;
};

}  // namespace platform
