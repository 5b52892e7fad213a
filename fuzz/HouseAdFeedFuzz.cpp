// The house-advert feed: parse any bytes as the downloaded feed and merge twice, as two fetches do.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "promo/HouseAdFeed.h"
#include "promo/HouseAdFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text =
        promo::HouseAdFeed::DecodeAscii(std::vector<std::uint8_t>(data, data + size));
    auto parsed = promo::HouseAdFeed::Parse(text, 1000);
    std::vector<promo::BQHouseAdPtr> list;
    promo::HouseAdFeed::Merge(list, parsed.adverts);
    promo::HouseAdFeed::Merge(list, parsed.adverts);
    for (auto& ad : list) {
        std::string name = promo::HouseAdFiles::PictureName(ad->slotId, ad->updateTime);
        if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
