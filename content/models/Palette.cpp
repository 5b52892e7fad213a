/*
 * Creates the shared materials on the first call to Get and returns the same palette afterwards.
 * Each score band in Tuning yields a grass, dirt and obstacle material, and the remaining looks
 * have fixed colours.
 */
#include "content/models/Palette.h"

#include <string>

#include "content/Tuning.h"

namespace content {

const Palette& Palette::Get() {
    static const Palette palette = [] {
        Palette p;
        const Tuning& t = Tuning::Get();
        // One entry is pushed per Tuning band in the same order, so an index into one list is
        // valid in the other; the ring template relies on this when it pairs them. The index also
        // keeps names distinct, as in Grass0 and Grass1.
        for (std::size_t i = 0; i < t.bands.size(); ++i) {
            auto n = std::to_string(i);
            p.bands.push_back({engine::MakeMaterial("Grass" + n, t.bands[i].grass),
                               engine::MakeMaterial("Dirt" + n, t.bands[i].dirt),
                               engine::MakeMaterial("Obstacle" + n, t.bands[i].obstacle)});
        }
        p.pole = engine::MakeMaterial("Pole", {1.0f, 0.98f, 1.0f});
        p.coin = engine::MakeMaterial("Coin", {1.0f, 0.86f, 0.32f});
        p.gem = engine::MakeMaterial("DoubleCoins", {0.62f, 0.35f, 1.0f});
        p.shield = engine::MakeMaterial("Shield", {1, 1, 1}, engine::Shading::Rainbow);
        p.coinStack = engine::MakeMaterial("CoinPlatforms", {0.25f, 0.85f, 0.55f});
        p.details = engine::MakeMaterial("Details", {0.12f, 0.10f, 0.14f});
        p.rainbow = engine::MakeMaterial("Rainbow", {1, 1, 1}, engine::Shading::Rainbow);
        p.white = engine::MakeMaterial("White", {1, 1, 1}, engine::Shading::Unlit);
        return p;
    }();
    return palette;
}

}  // namespace content
