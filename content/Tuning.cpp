/*
 * Turns the texts of tuning.json and rings.json into one Tuning, and refuses data that breaks the
 * rules checked here. Get loads both texts on its first call and hands them to Parse, which fills
 * a single Tuning from the tuning text and then from the rings text. Both steps run inside InFile,
 * so a JSON error comes out as a std::runtime_error that begins with the file's name. The first
 * error ends the parse, and no half-filled Tuning reaches the caller.
 */
#include "content/Tuning.h"

#include <stdexcept>

#include "content/DesignerJson.h"
#include "engine/Resources.h"

namespace content {

namespace {
using nlohmann::json;

// Alpha may be left out: [0.2, 0.4, 0.6] gives alpha 1. With fewer than three numbers, at()
// throws.
engine::Color ColorOf(const json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(),
            j.size() > 3 ? j.at(3).get<float>() : 1.0f};
}
engine::Vec3 Vec3Of(const json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

// The pool's name appears only in the message for an empty pool; the other messages quote the
// layout itself.
void CheckLayouts(const std::vector<std::string>& pool, const char* name) {
    if (pool.empty())
        throw std::runtime_error(std::string("rings.json: pool '") + name + "' is empty");
    for (auto& l : pool) {
        if (l.size() != 12)
            throw std::runtime_error("rings.json: layout '" + l + "' must have 12 slots");
        // Twelve slots of B and K alone pass the length check and fail here: a layout needs at
        // least one '.'.
        if (l.find('.') == std::string::npos)
            throw std::runtime_error("rings.json: layout '" + l + "' has no gap");
        if (l.find_first_not_of("BK.") != std::string::npos)
            throw std::runtime_error("rings.json: layout '" + l +
                                     "' holds a slot that is not B, K or .");
    }
}

// Runs one file's part of the parse; an error there names the file.
template <typename F>
void InFile(const char* file, F&& parse) {
    try {
        parse();
    } catch (const json::exception& e) {
        // Only the library's exceptions are reworded. The std::runtime_errors thrown by the checks
        // pass through as they are, since their texts already name rings.json.
        throw std::runtime_error(std::string(file) + ": " + e.what());
    }
}

// Every key is read with at(), so a missing one is an error and the defaults in the struct never
// stand in for it.
void ParseTuning(Tuning& t, const std::string& text) {
    json j = json::parse(text);
    t.gravity = j.at("gravity").get<float>();
    auto& c = j.at("character");
    t.impulseForce = c.at("ImpulseForce").get<float>();
    t.characterRadius = c.at("radius").get<float>();
    t.startHeight = c.at("startHeight").get<float>();
    t.characterRingRadius = c.at("ringRadius").get<float>();
    t.coinPlatformDuration = c.at("CoinPlatformDuration").get<float>();
    auto& cam = j.at("camera");
    t.gameplayOffset = Vec3Of(cam.at("gameplay_offset"));
    t.menuOffset = Vec3Of(cam.at("menu_offset"));
    t.cameraPitch = cam.at("pitch").get<float>();
    t.fieldOfView = cam.at("fieldOfView").get<float>();
    t.smoothness = cam.at("smoothness").get<float>();
    t.advertTimer = j.at("AdvertTimer").get<float>();
    auto& p = j.at("pickups");
    // get<int> drops the fraction of a JSON number: 3.7 becomes 3 without an error.
    t.coinPercentage = p.at("coinPercentage").get<int>();
    t.coinPlatformPowerupPercentage = p.at("coinPlatformPowerupPercentage").get<int>();
    t.doubleCoinsPowerupPercentage = p.at("doubleCoinsPowerupPercentage").get<int>();
    t.shieldPowerupPercentage = p.at("shieldPowerupPercentage").get<int>();
    t.rewardVideoCoins = j.at("rewardVideoCoins").get<int>();
}

void ParseRings(Tuning& t, const std::string& text) {
    json r = json::parse(text);
    auto& g = r.at("geometry");
    t.innerRadius = g.at("innerRadius").get<float>();
    t.outerRadius = g.at("outerRadius").get<float>();
    t.halfHeight = g.at("halfHeight").get<float>();
    t.poleRadius = g.at("poleRadius").get<float>();
    t.easy = r.at("easy").get<std::vector<std::string>>();
    t.regular = r.at("regular").get<std::vector<std::string>>();
    t.hard = r.at("hard").get<std::vector<std::string>>();
    t.coinLayout = r.at("coin").get<std::string>();
    CheckLayouts(t.easy, "easy");
    CheckLayouts(t.regular, "regular");
    CheckLayouts(t.hard, "hard");
    // The pools' thresholds; a file without them keeps the game's first ones.
    if (r.contains("pools")) {
        auto& p = r.at("pools");
        // Each threshold falls back on its own, and the check below sees the mix: regularFrom 70
        // without hardFrom leaves hardFrom at 60 and is refused. Equal thresholds pass.
        t.regularFromScore = p.value("regularFrom", t.regularFromScore);
        t.hardFromScore = p.value("hardFrom", t.hardFromScore);
        if (t.regularFromScore < 1 || t.hardFromScore < t.regularFromScore)
            throw std::runtime_error(
                "rings.json: pools: regularFrom must be at least 1 and hardFrom at least "
                "regularFrom");
    }
    // Wrapped as a pool of one to go through the same checks; an empty text fails on its length.
    CheckLayouts({t.coinLayout}, "coin");
    t.coinSlots = r.at("coinSlots").get<std::vector<int>>();
    t.pickupSlots = r.at("pickupSlots").get<std::map<std::string, int>>();
    for (auto& b : r.at("bands")) {
        Tuning::Band band;
        band.minScore = b.at("minScore").get<int>();
        band.maxScore = b.at("maxScore").get<int>();
        band.grass = ColorOf(b.at("grass"));
        band.dirt = ColorOf(b.at("dirt"));
        band.obstacle = ColorOf(b.at("obstacle"));
        band.background = ColorOf(b.at("background"));
        // Drops whatever keys a new gradient starts with, so that only the file's remain. An entry
        // [0.5, [1, 0, 0]] becomes a key at 0.5 in opaque red.
        band.trail.keys.clear();
        for (auto& k : b.at("trail"))
            band.trail.keys.push_back({k.at(0).get<float>(), ColorOf(k.at(1))});
        t.bands.push_back(band);
    }
    if (t.bands.size() < 4)
        throw std::runtime_error("rings.json: at least four score bands are needed");
}
}  // namespace

Tuning Tuning::Parse(const std::string& tuningText, const std::string& ringsText) {
    Tuning t;
    InFile("tuning.json", [&] { ParseTuning(t, tuningText); });
    InFile("rings.json", [&] { ParseRings(t, ringsText); });
    return t;
}

const Tuning& Tuning::Get() {
    // If Parse throws, the static stays unset and the next call loads both files again; once set,
    // every caller shares this one object.
    static const Tuning t = Parse(engine::Resources::LoadText("tuning.json"),
                                  engine::Resources::LoadText("rings.json"));
    return t;
}

}  // namespace content
