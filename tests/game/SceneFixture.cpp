#include "SceneFixture.h"

#include "content/Catalogue.h"
#include "content/scenes/Scenes.h"
#include "engine/Collider.h"
#include "engine/MeshRenderer.h"
#include "engine/Resources.h"
#include "engine/RingSegmentCollider.h"
#include "engine/SceneLoader.h"
#include "engine/SphereCollider.h"
#include "promo/BQConsentForm.h"

namespace game_test {

namespace {

// Catalogue items live as long as the process, and a new process starts from the authored
// owned flags; tests run many games in one process, so each starts from those flags again.
void RestoreAuthoredCatalogue() {
    auto authored = content::Catalogue::Parse(engine::Resources::LoadText("catalogue.json"));
    const auto& live = content::Catalogue::Get();
    for (std::size_t i = 0; i < live.items.size() && i < authored.items.size(); ++i)
        live.items[i]->isUnlocked = authored.items[i]->isUnlocked;
}

}  // namespace

void SceneFixture::SetUp() {
    EngineFixture::SetUp();
    // A new process has no region answer yet; an earlier test's answer would open the advert
    // gate and send requests this scene does not expect.
    promo::BQConsentForm::downloadedEEALocation = false;
    promo::BQConsentForm::isInEEAOrUnknown = false;
    promo::BQConsentForm::showing = false;
    RestoreAuthoredCatalogue();
    LoadScene();
}

void SceneFixture::LoadScene() {
    content::RegisterScenes();
    E().scenes().LoadScene("Gameplay");
    Frames(8);  // the tower builds one ring per frame
}

engine::SceneObject* SceneFixture::ForceLayout(int ring, const std::string& kind) {
    auto& pc = Ring(ring);
    engine::SceneObject* root = pc.gameObject();
    for (engine::Transform* ch : root->transform().children())
        if (ch->gameObject()->GetComponent<game::PlatformController>() == nullptr &&
            ch->gameObject()->name() != "Coin" && ch->gameObject()->name().rfind("Powerup", 0) != 0)
            ch->gameObject()->SetActive(false);
    for (auto* p : {pc.Coin.get(), pc.coinPlatformPowerup.get(), pc.doubleCoinsPowerup.get(),
                    pc.shieldPowerup.get()})
        if (p) p->SetActive(false);
    auto* layout = engine::SceneObject::Create("TestLayout", root);
    auto* part = engine::SceneObject::Create(kind, layout);
    auto* c = part->AddComponent<engine::RingSegmentCollider>();
    c->innerRadius = 0.8f;
    c->outerRadius = 2.7f;
    c->sweepAngle = 360.0f;
    c->halfHeight = 0.15f;
    if (kind == "GoalTrigger") {
        c->isTrigger = true;
        part->transform().SetLocalPosition({0, -0.35f, 0});
    } else {
        auto* r = part->AddComponent<engine::MeshRenderer>();
        (kind == "KillPlatform" ? pc.KillPlatforms : pc.BasePlatforms).push_back(r);
    }
    // Later recycles draw from the pools again; keep this layout in every pool.
    pc.EasyPlatforms = pc.RegularPlatforms = pc.HardPlatforms = {layout};
    return layout;
}

engine::SceneObject* SceneFixture::VolumeAtPlayer(const std::string& name) {
    auto* o = engine::SceneObject::Create(name);
    o->transform().SetPosition(Player().transform()->position() + engine::Vec3{0, -0.1f, 0});
    auto* c = o->AddComponent<engine::SphereCollider>();
    c->radius = 0.2f;
    c->isTrigger = true;
    return o;
}

int SceneFixture::Count(const std::string& objectName) const {
    int n = 0;
    for (auto& o : engine_->objects())
        if (!o->destroyPending() && o->name() == objectName) ++n;
    return n;
}

}  // namespace game_test
