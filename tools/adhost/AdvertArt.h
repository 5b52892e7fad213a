#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/adhost/PublisherGames.h"

namespace adhost {

// Draws the adverts and more-games tiles of the publisher's games as a player would meet them: a
// gradient in the game's colours, its icon on a rounded card, its name, a line about it and a
// call to action. Text is set in the system's DejaVu Sans Bold; without that font the art comes
// without words.
class AdvertArt {
  public:
    // RGB pixels, rows top to bottom.
    struct Canvas {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
    };

    // A banner-shaped advert (wider than high): icon left, words right.
    static Canvas Advert(const PublisherGames::Game& game, int width, int height);
    // A square tile: icon above, name and a small call to action below.
    static Canvas Tile(const PublisherGames::Game& game, int side);

    static constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

}  // namespace adhost
