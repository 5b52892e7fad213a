#pragma once
#include <string>
#include <string_view>

namespace platform {

// The JVM's text form ("modified UTF-8") and the game's UTF-8. They differ in two places: U+0000
// is written as the two bytes C0 80, and a character outside the BMP as its two UTF-16 halves,
// three bytes each. Bytes that are not UTF-8, and halves without their partner, become U+FFFD:
// neither side can carry them, and a replaced character is better than a failed call.
std::string ToModifiedUtf8(std::string_view utf8);
std::string FromModifiedUtf8(std::string_view modified);

}  // namespace platform
