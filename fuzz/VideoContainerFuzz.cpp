// Videos come from the network and from the cache folder: any bytes must be judged without
// reading outside them.
#include <cstddef>
#include <cstdint>

#include "engine/VideoContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    if (!engine::VideoContainer::IsPlayableMp4(data, size, &error) && error.empty())
        __builtin_trap();
    return 0;
}
