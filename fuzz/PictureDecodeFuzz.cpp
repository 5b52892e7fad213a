// Pictures come from the network (house adverts, more-games tiles): any bytes must decode or fail
// cleanly.
#include <cstddef>
#include <cstdint>

#include "engine/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto pic = engine::Picture::Decode(data, size, &error);
    if (pic && (pic->width <= 0 || pic->height <= 0 ||
                pic->rgba.size() != static_cast<std::size_t>(pic->width) *
                                        static_cast<std::size_t>(pic->height) * 4))
        __builtin_trap();
    return 0;
}
