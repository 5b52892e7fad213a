#pragma once
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "promo/BQHouseAd.h"

namespace promo {

// Reading the XML feed and merging its adverts into the run's list.
class HouseAdFeed {
  public:
    struct Parsed {
        bool wellFormed = false;
        std::string error;                  // why the text is not well-formed XML
        std::vector<BQHouseAdPtr> adverts;  // in document order
        std::size_t dropped = 0;            // "ad" elements past the cap
    };

    // Every byte above 127 becomes '?'.
    static std::string DecodeAscii(const std::vector<std::uint8_t>& bytes);
    // Every "ad" element at any depth, in document order, at most maxAdverts of them.
    static Parsed Parse(std::string_view xml, std::size_t maxAdverts);
    // One record from an "ad" element's attributes.
    static BQHouseAdPtr FromNode(const pugi::xml_node& ad);
    // The merge by slot id: the first advert of the same slot id with another stamp is replaced
    // (and the walk for that record stops); equal stamps keep the advert; an unknown slot id is
    // appended. Nothing is removed. An index of positions by slot id keeps it linear.
    static void Merge(std::vector<BQHouseAdPtr>& list, const std::vector<BQHouseAdPtr>& incoming);
};

}  // namespace promo
