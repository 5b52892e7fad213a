#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/UISystem.h"
#include "platform/gles/ui/UiAtlas.h"

namespace platform {

// The pictograms, in an atlas of their own, each drawn the first time a screen shows it (or
// earlier, one a frame, while there is time to spare) rather than all before the first frame:
// drawing them all took longer than everything else a start does. A picture shared by several
// names goes in once. Pictograms are tinted masks: the atlas keeps their grey (the first
// channel) and alpha, and none of their pictures once uploaded.
class PictogramBand {
  public:
    // The atlas's height: three rows of the game's 160-pixel pictograms, twelve to a row with
    // their padding, room for 36 drawings where the game has 26. Every row costs 4 KB, used or
    // not.
    static constexpr int kRows = 496;

    // atlas: grey and alpha, kRows tall.
    explicit PictogramBand(UiAtlas& atlas) : atlas_(atlas) {}
    void Use(const engine::UISystem& ui) { ui_ = &ui; }
    // Where the named pictogram sits in the atlas; null for a name with no drawing, or whose
    // picture is empty or does not fit (logged once).
    const UiAtlas::Region* Find(const std::string& name);
    // Draws the next pictogram not yet asked for; false when all are in.
    bool WarmOne();

  private:
    const UiAtlas::Region* Place(const std::string& name,
                                 const engine::UISystem::PictureSource& draw);

    UiAtlas& atlas_;
    const engine::UISystem* ui_ = nullptr;
    // Empty for a name that was tried and has no place. The map's nodes stay put, so Find can
    // hand out pointers into it.
    std::unordered_map<std::string, std::optional<UiAtlas::Region>> names_;
    // What a placed picture looked like, so a name drawing the same picture again finds it.
    struct Placed {
        std::uint64_t hash;
        int width, height;
        UiAtlas::Region region;
    };
    std::vector<Placed> placed_;
    int x_ = 0, y_ = 0, rowHeight_ = 0;
    std::string warmed_;  // the last name warmed, in the UI system's order
};

}  // namespace platform
