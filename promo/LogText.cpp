/*
 * Escapes control characters one byte at a time and cuts on the length of the output, not of the
 * input.
 */
#include "promo/LogText.h"

#include <cstdio>

namespace promo {

std::string ForLog(std::string_view text, std::size_t maxChars) {
    std::string out;
    out.reserve(std::min(text.size(), maxChars) + 16);
    std::size_t i = 0;
    // The cap is tested before each append, so an escape may overshoot it: with maxChars 4, three
    // letters and byte 0x01 give seven characters.
    for (; i < text.size() && out.size() < maxChars; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size() - i) + " more bytes)";
    return out;
}

}  // namespace promo
