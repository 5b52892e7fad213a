#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace adhost {

// The publisher's games as the host presents them: the adverts and tiles it draws, and the store
// pages it serves, all name them from here.
struct PublisherGames {
    enum class Icon { Paw, Rocket, Star, Tower, Heart, Bolt, Cup, Ring };
    struct Game {
        const char* store;       // package id
        const char* name;        // as the store shows it
        const char* tagline;     // one line under the name
        std::uint32_t from, to;  // the advert's two colours, 0xRRGGBB
        Icon icon;
    };
    static const std::vector<Game>& All();
    // The game with that package id; null when the publisher has none.
    static const Game* Find(const std::string& store);
};

}  // namespace adhost
