#pragma once
#include <cstdint>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace tools {

// The bot's lookups of scene objects. A scan of every object per name and frame was half of a
// headless run's time; here an object found stays found while it lives, and one that was missing
// is scanned for again only once new objects exist (only those), an object was renamed or another
// scene has loaded.
class SceneLookup {
  public:
    // The live object of that name, as the engine's FindObject would give it.
    engine::SceneObject* Find(const std::string& name);

    // A live component of type T in the loaded scenes.
    template <typename T>
    T* FindOfType() {
        ForgetOnNewScene();
        Entry<engine::Component>& e = types_[std::type_index(typeid(T))];
        if (Lookup(e, [] { return engine::Engine::Get().FindObjectOfType<T>(); }))
            return static_cast<T*>(e.target.get());
        return nullptr;
    }

  private:
    template <typename T>
    struct Entry {
        engine::Ref<T> target;
        std::uint64_t missedAt = ~std::uint64_t{0};
        std::uint64_t renamesAtMiss = 0;
    };

    // Whether the entry holds a live target, scanning with find when it may have appeared.
    template <typename T, typename F>
    bool Lookup(Entry<T>& e, F find) {
        if (Live(e.target.get())) return true;
        const std::uint64_t created = engine::Engine::Get().objectsCreated();
        if (e.missedAt == created) return false;
        e.target = find();
        if (!e.target) e.missedAt = created;
        return static_cast<bool>(e.target);
    }
    static bool Live(const engine::SceneObject* o);
    static bool Live(const engine::Component* c);
    // Forgets every entry when the engine or its scene has changed.
    void ForgetOnNewScene();

    std::unordered_map<std::string, Entry<engine::SceneObject>> names_;
    std::unordered_map<std::type_index, Entry<engine::Component>> types_;
    const engine::Engine* engine_ = nullptr;
    int sceneLoads_ = -1;
};

}  // namespace tools
