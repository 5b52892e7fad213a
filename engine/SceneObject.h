#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/CastMemo.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace engine {

class Engine;

// A named object in a scene: an active flag, a transform and components.
class SceneObject {
  public:
    // Creates an object in the running engine, under the given parent (or at the root).
    static SceneObject* Create(const std::string& name, Transform* parent = nullptr);
    static SceneObject* Create(const std::string& name, SceneObject* parent) {
        return Create(name, parent ? &parent->transform() : nullptr);
    }
    // Destroyed at the end of the frame, with its children.
    static void Destroy(SceneObject* object);
    static void Destroy(SceneObject* object, double delaySeconds);
    static void DestroyComponent(Component* component);
    // Marks the root of this object to survive scene loads.
    static void DontDestroyOnLoad(SceneObject* object);

    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n);
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool keptAcrossLoads() const { return keep_; }
    bool destroyPending() const { return destroyPending_; }
    // Position in the engine's list of objects, which keeps their order of creation.
    std::size_t slot() const { return index_; }

    std::shared_ptr<LifeHandle> lifeHandle() const { return life_; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        raw->callbacks_ = detail::CallbackMask<T>();
        raw->executionOrder_ = detail::ExecutionOrderOf<T>();
        Attach(std::move(c));
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (c->life_->alive)
                if (auto* t = CastMemo<T>::Get(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* c = GetComponent<T>()) return c;
        for (auto* ch : transform_.children()) {
            if (!includeInactive && !ch->gameObject()->activeSelf()) continue;
            if (auto* c = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return c;
        }
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        if (auto* c = GetComponent<T>()) out.push_back(c);
        for (auto* ch : transform_.children()) {
            if (!includeInactive && !ch->gameObject()->activeSelf()) continue;
            ch->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
        }
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Finds a descendant by a path of names such as "Layout/BasePlatform".
    SceneObject* Find(const std::string& path) const;

  private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    explicit SceneObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    void OnParentChanged();
    void RefreshActive(bool parentActive);

    std::string name_;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<LifeHandle> life_ = std::make_shared<LifeHandle>();
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool keep_ = false;
    bool destroyPending_ = false;
    std::size_t index_ = 0;  // slot in the engine's object list
};

// Shows or hides an object the caller may have outlived: nothing happens once it is gone.
inline void Show(const Ref<SceneObject>& object, bool on) {
    if (object) object->SetActive(on);
}

template <typename T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

}  // namespace engine
