#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/PictureAsset.h"

namespace promo {

// One entry of the more-games feed; its JSON keys are its field names.
struct RMHouseAd {
    bool hd = false;
    bool active = false;
    bool defaultad = false;
    std::int32_t updatetime = 0;
    float x = 0;
    float y = 0;
    std::string slotid;
    std::string adurl;
    std::string imgurl;
    std::shared_ptr<engine::PictureAsset> image;  // never in the feed
};

// Fills the fields whose keys are present with a value of the field's kind; others stay as they
// are.
void FromJsonObject(const nlohmann::json& object, RMHouseAd& out);

}  // namespace promo
