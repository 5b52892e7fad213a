#pragma once
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace services {

// The unqualified, readable name of a type, for log lines.
std::string ReadableTypeName(const std::type_info& type);

// Base of a component type that exists once: Instance finds it among the loaded scene objects or
// makes one. A made one lives on a plain object that goes with the scene.
template <typename T>
class Singleton : public engine::Component {
  public:
    static inline engine::Ref<T> instance;
    static inline std::mutex padlock;

    static T* Instance() {
        std::lock_guard<std::mutex> lock(padlock);
        if (!instance) instance = engine::Engine::Get().FindObjectOfType<T>();
        if (!instance) {
            engine::EngineLog::LogWarning(
                "An instance of " + ReadableTypeName(typeid(T)) +
                " was needed in the scene, but there is none, so one was created");
            auto* holder = engine::SceneObject::Create(kDefaultObjectName);
            instance = holder->AddComponent<T>();
        }
        return instance.get();
    }

  private:
    static constexpr const char* kDefaultObjectName = "SceneObject";
};

}  // namespace services
