#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "promo/HouseAdLimits.h"

namespace promo {

// Host text made safe for one log line: control characters are escaped (so a reply cannot start
// a line of its own) and long texts are cut.
std::string ForLog(std::string_view text, std::size_t maxChars = HouseAdLimits::kMaxLoggedChars);

}  // namespace promo
