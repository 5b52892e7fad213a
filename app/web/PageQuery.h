#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace app {

// The page's query string: the headless flags as ?autoplay=1&seconds=S&seed=N&offline=1, and
// speed=N (2 to 16: each animation frame steps N frames of the engine's frame length, one drawn)
// for tools that want game time to pass fast and independently of the wall clock.
// Anything else, or a value that does not read, is left out and named in problems.
struct PageQuery {
    bool autoplay = false;
    double seconds = -1;  // -1: no end
    std::uint64_t seed = 0;
    bool seedGiven = false;
    bool offline = false;
    int speed = 1;
    static constexpr int kMaxSpeed = 16;
    std::vector<std::string> problems;

    static PageQuery Parse(const std::string& search);
};

}  // namespace app
