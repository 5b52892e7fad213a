/*
 * Keeps a tree of transforms whose world poses are computed on demand. Setters store local values
 * and mark the transform and its descendants stale; a getter then refreshes, bringing stale
 * ancestors up to date first. World setters convert their target into the parent's space and go
 * through the local setters, so they share the same unchanged-value check.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <cstring>

#include "engine/SceneObject.h"

namespace engine {

namespace {
// One counter serves all transforms, so two poses do not share a stamp. It starts at 1 because a
// worldStamp_ of 0 means never computed.
std::uint64_t g_nextStamp = 1;
}

std::shared_ptr<LifeHandle> Transform::lifeHandle() const { return owner_->lifeHandle(); }

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    Vec3 wp;
    Quat wr;
    // The world pose depends on parent_, so it has to be read before the links change.
    if (keepWorld) {
        wp = position();
        wr = rotation();
    }
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    // The local values are the same but the parent is not, so the cached poses from here down must
    // be marked stale.
    Touch();
    // Only position and rotation are restored; the world scale follows the new parent.
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
    }
    owner_->OnParentChanged();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as a child of itself, and a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

namespace {
// The same bits, so -0 and +0 differ: only a value that is truly unchanged may keep the poses.
template <typename T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Setting what a transform already holds changes nothing below it: the tower is set to the
// helix's turn every frame, and recomputing every ring's pose after each such set was a tenth of
// a headless run.
void Transform::SetLocalPosition(Vec3 p) {
    if (Same(p, localPosition_)) return;
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(Quat q) {
    if (Same(q, localRotation_)) return;
    localRotation_ = q;
    Touch();
}
void Transform::SetLocalScale(Vec3 s) {
    if (Same(s, localScale_)) return;
    localScale_ = s;
    Touch();
}

void Transform::RefreshFromParent() const {
    std::uint64_t parentStamp = 0;
    // Asking for the stamp refreshes the parent, and through it the ancestors above, so its world
    // fields can be read directly below.
    if (parent_) parentStamp = parent_->worldStamp();
    stale_ = false;
    // With the same inputs as last time the pose and its stamp stay, and data that callers cached
    // against the stamp remains valid.
    if (worldStamp_ != 0 && cachedLocalVersion_ == localVersion_ && cachedParent_ == parent_ &&
        cachedParentStamp_ == parentStamp)
        return;
    if (parent_) {
        Quat pr = parent_->worldRotation_;
        Vec3 ps = parent_->worldScale_;
        // A parent at (1, 0, 0), unrotated with scale 2, puts a local (2, 0, 0) at (5, 0, 0).
        worldPosition_ = parent_->worldPosition_ + pr * Scale(ps, localPosition_);
        worldRotation_ = pr * localRotation_;
        worldScale_ = Scale(ps, localScale_);
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    cachedLocalVersion_ = localVersion_;
    cachedParent_ = parent_;
    cachedParentStamp_ = parentStamp;
    worldStamp_ = g_nextStamp++;
}

Vec3 Transform::position() const {
    Refresh();
    return worldPosition_;
}
Quat Transform::rotation() const {
    Refresh();
    return worldRotation_;
}
Vec3 Transform::lossyScale() const {
    Refresh();
    return worldScale_;
}

void Transform::SetPosition(Vec3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    SetLocalPosition(parent_->InverseTransformPoint(p));
}

void Transform::SetRotation(Quat q) {
    if (!parent_) {
        SetLocalRotation(q);
        return;
    }
    // Undoes the parent's turn first, since a refresh computes the world rotation as parent times
    // local.
    SetLocalRotation(parent_->rotation().Inverse() * q);
}

void Transform::Rotate(Vec3 axis, float degrees) {
    SetLocalRotation(localRotation_ * Quat::AngleAxis(degrees, axis));
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Refresh();
    return worldPosition_ + worldRotation_ * Scale(worldScale_, local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Refresh();
    Vec3 d = worldRotation_.Inverse() * (world - worldPosition_);
    // An axis scaled to almost nothing cannot be undone; dividing by 1 instead keeps the result
    // finite.
    auto safe = [](float s) { return std::abs(s) > 1e-8f ? s : 1.0f; };
    return {d.x / safe(worldScale_.x), d.y / safe(worldScale_.y), d.z / safe(worldScale_.z)};
}

}  // namespace engine
