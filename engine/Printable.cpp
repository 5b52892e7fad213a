#include "engine/Printable.h"

#include <algorithm>
#include <cstdio>

namespace engine {

std::string Printable(const std::string& text, std::size_t maxChars) {
    std::string out;
    const std::size_t shown = std::min(text.size(), maxChars);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > maxChars) out += "...";
    return out;
}

}  // namespace engine
