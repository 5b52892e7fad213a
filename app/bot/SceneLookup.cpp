#include "app/bot/SceneLookup.h"

#include "engine/SceneLoader.h"

namespace tools {

engine::SceneObject* SceneLookup::Find(const std::string& name) {
    ForgetOnNewScene();
    Entry<engine::SceneObject>& e = names_[name];
    engine::Engine& engine = engine::Engine::Get();
    // Objects keep their order of creation, so after a miss only those made since can hold the
    // name; a rename may have given it to any object, so then all are looked at again.
    std::size_t newest = SIZE_MAX;
    if (e.missedAt != ~std::uint64_t{0}) {
        if (e.renamesAtMiss != engine.objectsRenamed())
            e.missedAt = ~std::uint64_t{0};
        else
            newest = static_cast<std::size_t>(engine.objectsCreated() - e.missedAt);
    }
    if (Lookup(e, [&] { return engine.FindObject(name, newest); })) return e.target.get();
    e.renamesAtMiss = engine.objectsRenamed();
    return nullptr;
}

// The engine's own lookups pass over objects whose destruction is pending; so does this.
bool SceneLookup::Live(const engine::SceneObject* o) { return o && !o->destroyPending(); }
bool SceneLookup::Live(const engine::Component* c) {
    return c && !c->destroyed() && Live(c->gameObject());
}

void SceneLookup::ForgetOnNewScene() {
    engine::Engine& now = engine::Engine::Get();
    const int loads = now.scenes().loadCount();
    if (&now == engine_ && loads == sceneLoads_) return;
    engine_ = &now;
    sceneLoads_ = loads;
    names_.clear();
    types_.clear();
}

}  // namespace tools
