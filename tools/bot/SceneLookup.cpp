/*
 * Finds scene objects by name through entries kept between calls, first dropping them all if the
 * engine or its count of scene loads has changed.
 */
#include "tools/bot/SceneLookup.h"

#include "engine/SceneLoader.h"

namespace tools {

engine::SceneObject* SceneLookup::Find(const std::string& name) {
    ForgetOnNewScene();
    // Taken only after the forgetting above, since clearing the map would leave this reference
    // dangling.
    Entry<engine::SceneObject>& e = names_[name];
    return Lookup(e, [&] { return engine::Engine::Get().FindObject(name); }) ? e.target.get()
                                                                             : nullptr;
}

// The engine's own lookups pass over objects whose destruction is pending; so does this.
bool SceneLookup::Live(const engine::SceneObject* o) { return o && !o->destroyPending(); }
// A component on an object awaiting destruction is passed over too.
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
