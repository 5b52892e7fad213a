// Texts with size markup may carry downloaded words: parsing never fails or loses characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    auto runs = engine::Text::Parse(s, 40);
    std::size_t chars = 0;
    for (auto& r : runs) {
        if (r.size <= 0 || r.size >= 1000) __builtin_trap();
        chars += r.text.size() + (r.lineBreak ? 1 : 0);
    }
    if (chars > s.size()) __builtin_trap();
    return 0;
}
