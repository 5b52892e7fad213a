#pragma once
#include <cstddef>

namespace promo {

// What the publisher's hosts (and the cache folder at the next start) may hand us. Past a limit
// the download fails or the rest is dropped with one warning.
struct HouseAdLimits {
    static constexpr std::size_t kMaxFeedBytes = 4u << 20;     // XML feed and its cached copy
    static constexpr std::size_t kMaxAdverts = 10000;          // "ad" elements taken from one feed
    static constexpr std::size_t kMaxPictureBytes = 4u << 20;  // one advert or tile picture
    static constexpr std::size_t kMaxVideoBytes = 16u << 20;   // one advert video
    static constexpr std::size_t kMaxJsonBytes = 512u << 10;   // more-games feed
    static constexpr std::size_t kMaxTiles = 64;               // more-games entries taken
    static constexpr std::size_t kMaxSlotIdBytes = 64;  // slot ids longer than this are hashed
};

}  // namespace promo
