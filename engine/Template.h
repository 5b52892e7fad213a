#pragma once
#include <functional>
#include <string>

#include "engine/BuildScope.h"
#include "engine/SceneObject.h"

namespace engine {

// A template builds a fresh object tree under a parent and returns its root. Components of the
// copy wake (Awake, OnEnable) only once the whole tree is built.
class Template {
  public:
    using Builder = std::function<SceneObject*(Transform* parent)>;
    Template() = default;
    Template(std::string name, Builder b) : name_(std::move(name)), build_(std::move(b)) {}

    explicit operator bool() const { return static_cast<bool>(build_); }
    const std::string& name() const { return name_; }

    SceneObject* Instantiate(Transform* parent = nullptr) const {
        if (!build_) return nullptr;
        BuildScope scope;
        return build_(parent);
    }
    SceneObject* Instantiate(Vec3 position, Quat rotation, Transform* parent = nullptr) const {
        if (!build_) return nullptr;
        BuildScope scope;
        SceneObject* root = build_(parent);
        if (root) {
            root->transform().SetPosition(position);
            root->transform().SetRotation(rotation);
        }
        return root;
    }

  private:
    std::string name_;
    Builder build_;
};

}  // namespace engine
