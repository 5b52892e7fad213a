// The more-games feed: any text through the JSON unwrapping.
#include <cstddef>
#include <cstdint>
#include <string>

#include "promo/JsonHelper.h"
#include "promo/RMHouseAd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto list = promo::JsonHelper::FromJson<promo::RMHouseAd>(text);
    (void)list;
    return 0;
}
