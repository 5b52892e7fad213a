/*
 * Turns catalogue.json into the shop's skins and stops with an error naming the file when an entry
 * is wrong. Get loads the text once and passes it to Parse, which runs ParseItems and rewords the
 * JSON library's errors. Each skin is one shared object placed in the full list, in its animal's
 * list and, unless it is bought with coins, under its unlock rule.
 */
#include "content/Catalogue.h"

#include <stdexcept>

#include "content/DesignerJson.h"
#include "content/ui/UiKit.h"
#include "engine/Resources.h"

namespace content {

namespace {
engine::SpritePtr PortraitOf(const std::string& animal, engine::Color c) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = animal + "Portrait";
    s->shape = animal;  // backends draw the animal's face in the skin's colour
    s->tint = c;
    return s;
}
}  // namespace

// Only JSON errors (bad syntax, a missing key, a wrong type) are caught here; the runtime_errors
// thrown by ParseItems already carry the file name and pass straight through.
Catalogue Catalogue::Parse(const std::string& text) {
    try {
        return ParseItems(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("catalogue.json: ") + e.what());
    }
}

Catalogue Catalogue::ParseItems(const std::string& text) {
    Catalogue cat;
    auto j = nlohmann::json::parse(text);
    for (auto& it : j.at("items")) {
        auto b = std::make_shared<shop::Buyable>();
        b->name = it.at("name").get<std::string>();
        std::string animal = it.at("animal").get<std::string>();
        auto col = it.at("colour");
        // Reads red, green and blue by index; fewer than three entries throw, and further ones are
        // ignored.
        engine::Color c{col.at(0).get<float>(), col.at(1).get<float>(), col.at(2).get<float>()};
        b->thisMaterial = engine::MakeMaterial(b->name, c);
        b->Portrait = PortraitOf(animal, c);
        b->isUnlocked = it.at("owned").get<bool>();
        // Cost and threshold may be left out and then count as 0, while keys read with at() are
        // required.
        b->cost = it.value("cost", 0);
        std::string how = it.at("unlock").get<std::string>();
        int threshold = it.value("threshold", 0);
        // A negative price would pay the buyer; a negative threshold would unlock at once.
        if (b->cost < 0 || threshold < 0)
            throw std::runtime_error("catalogue.json: a negative cost or threshold for " + b->name);
        if (how == "score") {
            b->ScoreBasedUnlock = true;
            b->scoreToUnlock = threshold;
            cat.scoreItems.push_back(b);
        } else if (how == "played") {
            b->TimesPlayedBasedUnlock = true;
            b->TimesPlayedToUnlock = threshold;
            cat.playedItems.push_back(b);
        } else if (how == "smashed") {
            // This rule, like powerups and finalworld, has a single slot: a second such item would
            // replace the first here, though both stay in the full list.
            b->PlatformSmashingBasedUnlock = true;
            b->SmashCountToUnlock = threshold;
            cat.smashedItem = b;
        } else if (how == "powerups") {
            b->PowerupsUsedBasedUnlock = true;
            b->PowerupUsesToUnlock = threshold;
            cat.powerupsItem = b;
        } else if (how == "finalworld") {
            b->FinalWorldBasedUnlock = true;
            b->FinalWorldReachesToUnlock = threshold;
            cat.finalWorldItem = b;
        } else if (how != "coins") {
            // "coins" sets no flag and needs no list of its own; any other unknown word stops the
            // load, so a typo cannot pass as a coin item.
            throw std::runtime_error("catalogue.json: unknown unlock '" + how + "' for " + b->name);
        }
        if (animal == "dog")
            cat.dog.push_back(b);
        else if (animal == "pony")
            cat.pony.push_back(b);
        else if (animal == "cat")
            cat.cat.push_back(b);
        else
            throw std::runtime_error("catalogue.json: unknown animal '" + animal + "' for " +
                                     b->name);
        cat.items.push_back(b);
    }
    // Checked after the loop, since only then is it known that an animal got no skin.
    if (cat.dog.empty() || cat.pony.empty() || cat.cat.empty())
        throw std::runtime_error("catalogue.json: every animal needs at least one skin");
    return cat;
}

// Parsed on the first call and kept until the program ends, so the reference stays valid. If
// parsing throws, nothing is stored and the next call tries again.
const Catalogue& Catalogue::Get() {
    static const Catalogue c = Parse(engine::Resources::LoadText("catalogue.json"));
    return c;
}

}  // namespace content
