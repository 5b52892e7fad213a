#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class SceneObject;

// Position, rotation and scale of a scene object, relative to its parent. World values are
// cached and recomputed lazily when the object or any ancestor has moved since.
class Transform {
  public:
    explicit Transform(SceneObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject* gameObject() const { return owner_; }
    std::shared_ptr<LifeHandle> lifeHandle() const;

    Transform* parent() const { return parent_; }
    // keepWorld: keep the world position and rotation across the change of parent.
    void SetParent(Transform* newParent, bool keepWorld = false);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<std::size_t>(i)); }
    Transform* root();
    bool IsChildOf(const Transform* ancestor) const;

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }
    void SetLocalScale(Vec3 s);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);

    // Turns about an axis given in local space (self) by the given degrees.
    void Rotate(Vec3 axis, float degrees);

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }

    // The whole world pose from one refresh, for callers that need several parts of it.
    struct WorldPose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        std::uint64_t stamp;
        Vec3 TransformPoint(Vec3 local) const { return position + rotation * Scale(scale, local); }
    };
    WorldPose worldPose() const {
        Refresh();
        return {worldPosition_, worldRotation_, worldScale_, worldStamp_};
    }

    // Changes each time the world pose is recomputed; lets callers cache derived data.
    std::uint64_t worldStamp() const {
        Refresh();
        return worldStamp_;
    }

  private:
    friend class SceneObject;
    friend class Engine;
    void Touch() {
        ++localVersion_;
        MarkStale();
    }
    // Physics and the bot ask for poses many times a frame: a pose is recomputed only after it
    // or an ancestor changed. A stale transform's descendants are all stale, so marking stops at
    // the first one that already is.
    void MarkStale() {
        if (stale_) return;
        stale_ = true;
        for (Transform* child : children_) child->MarkStale();
    }
    void Refresh() const {
        if (stale_) RefreshFromParent();
    }
    void RefreshFromParent() const;

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    std::uint64_t localVersion_ = 1;

    mutable std::uint64_t cachedLocalVersion_ = 0;
    mutable std::uint64_t cachedParentStamp_ = 0;
    mutable const Transform* cachedParent_ = nullptr;
    mutable std::uint64_t worldStamp_ = 0;
    mutable bool stale_ = true;
    mutable Vec3 worldPosition_{};
    mutable Quat worldRotation_{};
    mutable Vec3 worldScale_{1, 1, 1};
};

}  // namespace engine
