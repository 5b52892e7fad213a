/*
 * Makes the shared materials for the tower, pickups and animals on the first call of Get and
 * returns the same set afterwards. The band materials take their colours from Tuning, so that
 * first call also loads the tuning data if nothing has yet; the other colours are fixed here.
 */
#include "content/Palette.h"

#include <string>

#include "content/Tuning.h"

namespace content {

namespace {
// The position in the list becomes the number in the name, so the third dog colour is "DogSkin2".
// Inserting a colour renumbers those after it.
std::vector<engine::MaterialPtr> Skins(const std::string& animal, const std::vector<engine::Color>& colors) {
    std::vector<engine::MaterialPtr> out;
    for (std::size_t i = 0; i < colors.size(); ++i)
        out.push_back(engine::MakeMaterial(animal + "Skin" + std::to_string(i), colors[i]));
    return out;
}
}  // namespace

const Palette& Palette::Get() {
    // If loading the tuning throws, the static stays unset and the next call tries again.
    static const Palette p = [] {
        Palette p;
        const Tuning& t = Tuning::Get();
        // Entry i here belongs to band i of the tuning, so both lists must keep the same order.
        for (std::size_t i = 0; i < t.bands.size(); ++i) {
            auto n = std::to_string(i);
            p.bands.push_back({engine::MakeMaterial("Grass" + n, t.bands[i].grass),
                               engine::MakeMaterial("Dirt" + n, t.bands[i].dirt),
                               engine::MakeMaterial("Obstacle" + n, t.bands[i].obstacle)});
        }
        p.pole = engine::MakeMaterial("Pole", {0.96f, 0.94f, 0.90f});
        p.coin = engine::MakeMaterial("Coin", {1.0f, 0.80f, 0.15f});
        p.gem = engine::MakeMaterial("DoubleCoins", {0.62f, 0.35f, 1.0f});
        // Shares its look with the rainbow material below but is a separate one, so a change to
        // either leaves the other alone.
        p.shield = engine::MakeMaterial("Shield", {1, 1, 1}, engine::Shading::Rainbow);
        p.coinStack = engine::MakeMaterial("CoinPlatforms", {0.25f, 0.85f, 0.55f});
        p.details = engine::MakeMaterial("Details", {0.12f, 0.10f, 0.14f});
        p.rainbow = engine::MakeMaterial("Rainbow", {1, 1, 1}, engine::Shading::Rainbow);
        p.white = engine::MakeMaterial("White", {1, 1, 1}, engine::Shading::Unlit);
        // Eight colours for each animal, matching the eight items the catalogue lists for each.
        p.dogSkins = Skins("Dog", {{0.86f, 0.62f, 0.38f}, {0.95f, 0.95f, 0.92f}, {0.35f, 0.28f, 0.25f},
                                   {0.98f, 0.82f, 0.45f}, {0.55f, 0.60f, 0.70f}, {0.95f, 0.45f, 0.35f},
                                   {0.40f, 0.70f, 0.95f}, {0.20f, 0.20f, 0.22f}});
        p.ponySkins = Skins("Pony", {{0.98f, 0.75f, 0.85f}, {0.90f, 0.90f, 1.00f}, {0.65f, 0.45f, 0.30f},
                                     {0.70f, 0.55f, 0.95f}, {0.55f, 0.90f, 0.75f}, {1.00f, 0.90f, 0.45f},
                                     {0.45f, 0.65f, 1.00f}, {0.25f, 0.22f, 0.35f}});
        p.catSkins = Skins("Cat", {{1.00f, 0.62f, 0.25f}, {0.30f, 0.30f, 0.33f}, {0.97f, 0.96f, 0.94f},
                                   {0.75f, 0.70f, 0.65f}, {0.95f, 0.80f, 0.55f}, {0.60f, 0.75f, 0.95f},
                                   {0.85f, 0.45f, 0.70f}, {0.45f, 0.85f, 0.45f}});
        return p;
    }();
    return p;
}

}  // namespace content
