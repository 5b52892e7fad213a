#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Text from a host or the data folder made safe for one log line: line breaks, tabs, control
// characters, backslashes and bytes that are not UTF-8 are escaped (so the text cannot start a
// line of its own, move a terminal's cursor or put a NUL in the log), and the text is cut after
// maxBytes of it, never inside a character, saying how much was left out. Every log line that
// carries outside text takes it through here.
constexpr std::size_t kMaxPrintableBytes = 2000;
std::string Printable(std::string_view text, std::size_t maxBytes = kMaxPrintableBytes);

}  // namespace engine
