#pragma once
#include <cstddef>
#include <string>

namespace engine {

// Text from outside made safe for one log line: control characters and backslashes escaped as
// \xNN, cut after maxChars characters with "..." to show it was.
std::string Printable(const std::string& text, std::size_t maxChars);

}  // namespace engine
