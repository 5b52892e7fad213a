/*
 * Holds the fixed table of games and looks entries up by package id.
 */
#include "tools/adhost/PublisherGames.h"

namespace adhost {

// The table is built on the first call and lives until the program ends without being changed, so
// references and pointers into it stay valid for callers to keep.
const std::vector<PublisherGames::Game>& PublisherGames::All() {
    static const std::vector<Game> games = {
        {"com.skypaw.puzzlepaws", "Puzzle Paws", "Slide the tiles, free the kittens", 0xff7a45,
         0xffd23f, Icon::Paw},
        {"com.skypaw.bounce", "Skypaw Bounce", "Turn the tower, drop the dog", 0x5b6cff, 0x9d7bff,
         Icon::Ring},
        {"com.skypaw.rocketpup", "Rocket Pup", "Fly a puppy to the moon", 0x3a86ff, 0x8338ec,
         Icon::Rocket},
        {"com.skypaw.kittydash", "Kitty Dash", "Run the rooftops at night", 0x06d6a0, 0x118ab2,
         Icon::Bolt},
        {"com.skypaw.towerdrop", "Tower Drop", "Stack it high, watch it fall", 0xef476f, 0xffd166,
         Icon::Tower},
        {"com.skypaw.ponyrun", "Pony Run", "Gallop through the meadows", 0x8ac926, 0x1982c4,
         Icon::Star},
        {"com.skypaw.catcafe", "Cat Cafe", "Brew coffee for fussy cats", 0xf15bb5, 0xfee440,
         Icon::Cup},
        {"com.skypaw.oldgame", "Hop Hop", "Our first game, now retired", 0x555555, 0x999999,
         Icon::Heart},
    };
    return games;
}

// Compares the text of the ids, exactly and with case, and returns a pointer into the shared table
// that the caller must not free.
const PublisherGames::Game* PublisherGames::Find(const std::string& store) {
    for (const Game& g : All())
        if (store == g.store) return &g;
    return nullptr;
}

}  // namespace adhost
