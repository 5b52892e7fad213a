#pragma once
#include <string>

#include "engine/Component.h"
#include "promo/BQHouseAd.h"

namespace promo {

// Shows a house advert of its slot: a picture in the first raw image of its object or children,
// or a looping video through the video player on its object. Picks the next advert of the
// rotation each time it is enabled; a slot with nothing to show falls back to slotName +
// "FallBack". An advert whose picture or video is not there yet is shown the frame it arrives.
class BQAdRenderer : public engine::Component {
  public:
    std::string slotName;
    BQHouseAdPtr advert;
    AdvertType advertType = AdvertType::Inactive;

    void OnEnable() override;
    void Update() override;
    void SetAdvert(BQHouseAdPtr a);
    void Close();
    void Click();

  private:
    // Whether SetAdvert could show the advert's picture or video; until then each frame tries.
    bool shown_ = false;
};

}  // namespace promo
