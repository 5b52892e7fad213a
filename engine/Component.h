#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/TimedTask.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;

struct ContactPoint {
    Vec3 point;
    Vec3 normal;
};

// What a solid contact reports to the components of the moving body.
struct Collision {
    Collider* collider = nullptr;  // the solid collider that was touched
    SceneObject* gameObject = nullptr;
    std::vector<ContactPoint> contacts;
};

// Which callbacks a component type overrides; lets the engine call only those.
enum CallbackBits : std::uint32_t {
    kHasUpdate = 1u << 0,
    kHasFixedUpdate = 1u << 1,
    kHasCollisionEnter = 1u << 2,
    kHasTriggerEnter = 1u << 3,
    kHasPause = 1u << 4,
    kHasQuit = 1u << 5,
};

// Base of every behaviour attached to a scene object.
class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

    SceneObject* gameObject() const { return owner_; }
    Transform* transform() const;
    const std::string& name() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Changes whenever a component's flag or an object's activity in the hierarchy changes, so
    // a system can keep the list of its live components between changes.
    static std::uint64_t activityChanges() { return activityChanges_; }
    bool isActiveAndEnabled() const;
    int executionOrder() const { return executionOrder_; }
    std::uint32_t callbacks() const { return callbacks_; }
    std::shared_ptr<LifeHandle> lifeHandle() const { return life_; }
    bool destroyed() const { return !life_->alive; }
    std::string typeName() const;

    template <typename T>
    T* GetComponent() const;

    // Starts a timed task owned by this component: it runs now up to its first wait.
    TaskAwaiter StartTask(TimedTask task);
    void StopAllTasks();

    // Runs a named operation of this component after a delay in seconds.
    template <typename T>
    void Invoke(void (T::*op)(), double seconds) {
        T* self = static_cast<T*>(this);
        ScheduleCall([self, op] { (self->*op)(); }, seconds);
    }
    void CancelInvoke();

  private:
    friend class SceneObject;
    friend class Engine;
    void ScheduleCall(std::function<void()> call, double seconds);

    static inline std::uint64_t activityChanges_ = 0;

    SceneObject* owner_ = nullptr;
    std::shared_ptr<LifeHandle> life_ = std::make_shared<LifeHandle>();
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    bool startQueued_ = false;
    std::uint32_t callbacks_ = 0;
    int executionOrder_ = 0;
    std::uint64_t sequence_ = 0;
};

namespace detail {
template <typename T>
concept HasExecutionOrder = requires {
    T::kExecutionOrder;
};

template <typename T>
constexpr std::uint32_t CallbackMask() {
    std::uint32_t m = 0;
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHasUpdate;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHasFixedUpdate;
    if (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>)
        m |= kHasCollisionEnter;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>)
        m |= kHasTriggerEnter;
    if (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>)
        m |= kHasPause;
    if (!std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>) m |= kHasQuit;
    return m;
}
template <typename T>
constexpr int ExecutionOrderOf() {
    if constexpr (HasExecutionOrder<T>)
        return T::kExecutionOrder;
    else
        return 0;
}
}  // namespace detail

}  // namespace engine
