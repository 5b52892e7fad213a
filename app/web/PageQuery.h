#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace app {

// The page's query string: the headless flags as ?autoplay=1&seconds=S&seed=N&offline=1.
// Anything else, or a value that does not read, is left out and named in problems.
struct PageQuery {
    bool autoplay = false;
    double seconds = -1;  // -1: no end
    std::uint64_t seed = 0;
    bool seedGiven = false;
    bool offline = false;
    std::vector<std::string> problems;

    static PageQuery Parse(const std::string& search);
};

}  // namespace app
