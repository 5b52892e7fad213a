/*
 * Turns the slot strings of the tuning data into ring geometry and wires the result into one
 * PlatformController. BuildLayout cuts a string into runs and gives each run a mesh with a
 * matching collider, or a bare trigger where there is a gap. Pickup places the collectables on the
 * same slot grid through SlotPoint. MakeRingTemplate wraps it all in a builder that makes every
 * layout up front and leaves active only the first easy one and the single coin. The controller
 * holds references to the hidden rest.
 */
#include "content/models/RingTemplate.h"

#include <cmath>
#include <string>

#include "content/Tuning.h"
#include "content/models/GoldenWhileShown.h"
#include "content/models/Models.h"
#include "content/models/Palette.h"
#include "content/models/Spin.h"
#include "engine/MeshRenderer.h"
#include "engine/RingSegmentCollider.h"
#include "engine/SceneObject.h"
#include "engine/SphereCollider.h"
#include "game/PlatformController.h"
#include "game/RingPieces.h"

namespace content {

namespace {
using engine::SceneObject;
using engine::Vec3;

// Degrees covered by one character of a layout string, so twelve characters close the circle.
constexpr float kSlot = 30.0f;

// The half slot puts the point in the middle of its slot: slot 0 lies at 15 degrees, slot 2 at 75.
// Angles start at +Z and grow towards +X.
Vec3 SlotPoint(int slot, float radius, float y) {
    float a = (static_cast<float>(slot) + 0.5f) * kSlot * engine::kDeg2Rad;
    return {std::sin(a) * radius, y, std::cos(a) * radius};
}

// Callers pass the start and sweep they use for the run itself, in degrees, so the contact area
// matches the visible segment or the gap exactly.
engine::RingSegmentCollider* SectorCollider(SceneObject* o, float start, float sweep,
                                            bool trigger) {
    const Tuning& t = Tuning::Get();
    auto* c = o->AddComponent<engine::RingSegmentCollider>();
    c->innerRadius = t.innerRadius;
    c->outerRadius = t.outerRadius;
    c->startAngle = start;
    c->sweepAngle = sweep;
    c->halfHeight = t.halfHeight;
    c->isTrigger = trigger;
    return c;
}

// One layout: runs of equal slots become one segment; every gap gets a goal trigger below the slab.
SceneObject* BuildLayout(SceneObject* ring, const std::string& name, const std::string& slots,
                         game::PlatformController* pc) {
    const Palette& pal = Palette::Get();
    auto* layout = SceneObject::Create(name, ring);
    // The step is taken at the end of the body, by setting i to j. A run is at least one slot
    // long, so the loop always advances, and an empty string gives a layout without children. For
    // example, "##K." gives a base segment from 0 to 60 degrees, a deadly one from 60 to 90 and a
    // goal from 90 to 120. Runs are not joined across the end of the string.
    for (std::size_t i = 0; i < slots.size();) {
        std::size_t j = i;
        while (j < slots.size() && slots[j] == slots[i]) ++j;
        float start = static_cast<float>(i) * kSlot, sweep = static_cast<float>(j - i) * kSlot;
        char kind = slots[i];
        if (kind == '.') {
            auto* goal = SceneObject::Create(game::pieces::kGoalTrigger, layout);
            // With a half-height of 0.2 the centre lies at -0.45, so the trigger's top is at
            // -0.25, just under a slab whose underside is at -0.2. The character has to drop
            // through the gap before touching it.
            goal->transform().SetLocalPosition({0, -2.0f * Tuning::Get().halfHeight - 0.05f, 0});
            SectorCollider(goal, start, sweep, true);
        } else {
            // Only '.' and 'K' have a meaning of their own; any other character makes an ordinary
            // segment.
            bool deadly = kind == 'K';
            auto* seg = SceneObject::Create(
                deadly ? game::pieces::kKillPlatform : game::pieces::kBasePlatform, layout);
            auto* r = seg->AddComponent<engine::MeshRenderer>();
            r->mesh = Models::Segment(start, sweep);
            // Every segment starts in the first band's look, so the palette must hold at least one
            // band.
            const auto& look = pal.bands.front();
            r->materials = deadly ? std::vector<engine::MaterialPtr>{look.obstacle, look.obstacle}
                                  : std::vector<engine::MaterialPtr>{look.grass, look.dirt};
            SectorCollider(seg, start, sweep, false);
            (deadly ? pc->KillPlatforms : pc->BasePlatforms).push_back(r);
        }
        i = j;
    }
    return layout;
}

// The collider is a trigger, so it reports a touch without blocking the character. The object is
// returned active; callers hide the ones that must not show yet.
SceneObject* Pickup(SceneObject* ring, const std::string& name, int slot,
                    const engine::MeshPtr& mesh, const engine::MaterialPtr& mat, float y = 0.65f) {
    auto* o = SceneObject::Create(name, ring);
    o->transform().SetLocalPosition(SlotPoint(slot, Tuning::Get().characterRingRadius, y));
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->mesh = mesh;
    r->materials = {mat};
    auto* c = o->AddComponent<engine::SphereCollider>();
    c->radius = 0.32f;
    c->isTrigger = true;
    o->AddComponent<Spin>();
    return o;
}
}  // namespace

engine::Template MakeRingTemplate() {
    // The builder captures nothing and fetches the tuning and palette itself, so it does not
    // depend on anything local to MakeRingTemplate.
    return engine::Template("Platform", [](engine::Transform* parent) {
        const Tuning& t = Tuning::Get();
        const Palette& pal = Palette::Get();
        auto* ring = SceneObject::Create("Platform", parent);
        auto* pc = ring->AddComponent<game::PlatformController>();
        pc->coinPercentage = t.coinPercentage;
        pc->coinPlatformPowerupPercentage = t.coinPlatformPowerupPercentage;
        pc->doubleCoinsPowerupPercentage = t.doubleCoinsPowerupPercentage;
        pc->shieldPowerupPercentage = t.shieldPowerupPercentage;
        pc->RegularFromScore = t.regularFromScore;
        pc->HardFromScore = t.hardFromScore;

        // Pairs each pool's strings with the controller list that receives its layouts. The order
        // must match the names below, as one index serves both.
        const std::pair<const std::vector<std::string>*, std::vector<engine::Ref<SceneObject>>*>
            pools[] = {{&t.easy, &pc->EasyPlatforms},
                       {&t.regular, &pc->RegularPlatforms},
                       {&t.hard, &pc->HardPlatforms}};
        const char* names[] = {"Easy", "Regular", "Hard"};
        for (int p = 0; p < 3; ++p)
            for (std::size_t i = 0; i < pools[p].first->size(); ++i) {
                auto* layout = BuildLayout(ring, std::string(names[p]) + std::to_string(i),
                                           (*pools[p].first)[i], pc);
                // A fresh ring shows the first easy layout, which has no deadly segment.
                layout->SetActive(p == 0 && i == 0);
                // Hidden layouts are listed too, each at the index of its string in the tuning
                // data.
                pools[p].second->push_back(layout);
            }
        auto* coinLayout = BuildLayout(ring, "CoinLayout", t.coinLayout, pc);
        auto* golden = coinLayout->AddComponent<GoldenWhileShown>();
        // Static, so the gold material is made on the first build and shared by every later ring.
        static const engine::MaterialPtr kGold =
            engine::MakeMaterial("CoinPlatformGold", {1.0f, 0.78f, 0.22f});
        golden->gold = kGold;
        // Goal triggers are children of the layout as well but have no renderer, so the check
        // leaves them out.
        for (engine::Transform* seg : coinLayout->transform().children())
            if (auto* r = seg->gameObject()->GetComponent<engine::MeshRenderer>())
                golden->segments.push_back(r);
        coinLayout->SetActive(false);
        pc->CoinPlatform = coinLayout;
        // These coins hang on the ring and not on the coin layout, so hiding the layout would not
        // hide them; each is switched off by itself.
        for (int slot : t.coinSlots) {
            auto* c = Pickup(ring, game::pieces::kCoin, slot, Models::Coin(), pal.coin);
            c->SetActive(false);
            pc->CoinPlatformCoins.push_back(c);
        }

        // A pick-up with no entry in the tuning data falls back to slot 0 instead of making at()
        // throw.
        auto slotOf = [&](const char* n) {
            return t.pickupSlots.count(n) ? t.pickupSlots.at(n) : 0;
        };
        // Unlike the three power-ups, this coin is left active on a fresh ring.
        pc->Coin = Pickup(ring, game::pieces::kCoin, slotOf(game::pieces::kCoin), Models::Coin(),
                          pal.coin);
        pc->coinPlatformPowerup =
            Pickup(ring, game::pieces::kCoinPlatforms, slotOf(game::pieces::kCoinPlatforms),
                   Models::CoinStack(), pal.coinStack);
        pc->doubleCoinsPowerup = Pickup(ring, game::pieces::kDoubleCoins,
                                        slotOf(game::pieces::kDoubleCoins), Models::Gem(), pal.gem);
        pc->shieldPowerup = Pickup(ring, game::pieces::kShield, slotOf(game::pieces::kShield),
                                   Models::Orb(), pal.shield);
        pc->coinPlatformPowerup->SetActive(false);
        pc->doubleCoinsPowerup->SetActive(false);
        pc->shieldPowerup->SetActive(false);

        // Score ranges and colours come from the tuning, materials from the palette, joined by
        // index. The palette therefore needs an entry for every tuning band, in the same order.
        for (std::size_t i = 0; i < t.bands.size(); ++i) {
            const auto& b = t.bands[i];
            game::PlatformMod mod;
            mod.minScore = b.minScore;
            mod.maxScore = b.maxScore;
            mod.GrassReplacement = pal.bands[i].grass;
            mod.DirtReplacement = pal.bands[i].dirt;
            mod.ObstacleReplacement = pal.bands[i].obstacle;
            mod.BackgroundColour = b.background;
            mod.TrailColour = b.trail;
            pc->Mods.push_back(mod);
        }
        return ring;
    });
}

}  // namespace content
