#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/PictureAsset.h"

namespace promo {

// One house advert, from the XML feed or the more-games feed.
struct BQHouseAd {
    bool HD = false;
    bool active = false;
    bool defaultAd = false;
    std::int32_t updateTime = 0;
    float x = 0;
    float y = 0;
    std::string slotId;
    std::string adURL;          // store package id of the promoted app
    std::string imageURL;       // picture or video address
    std::string videoClipPath;  // cached video file; empty for picture adverts
    bool videoReady = false;    // the file at videoClipPath is a checked, playable video
    // Decoded by the picture memory while a display shows it; null until the picture is cached
    // or downloaded.
    std::shared_ptr<engine::PictureAsset> image;

    bool IsVideo() const { return imageURL.find(".mp4") != std::string::npos; }
    // Opens the promoted app's store page.
    void AdvertPressed() const;
};
using BQHouseAdPtr = std::shared_ptr<BQHouseAd>;

enum class AdvertType { Small = 0, FullScreen = 1, Inactive = 2 };

}  // namespace promo
