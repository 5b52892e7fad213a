/*
 * Manages the life of scene objects and passes their active state down the tree. An object is
 * active in the hierarchy only when its own flag and its parent's state both allow it; SetActive
 * and OnParentChanged feed RefreshActive, which notifies components and then visits the children.
 * Creation, destruction and component callbacks go through the running engine, so most of these
 * calls need one to exist.
 */
#include "engine/SceneObject.h"

#include "engine/Engine.h"

namespace engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

void SceneObject::SetName(std::string n) {
    if (n == name_) return;
    name_ = std::move(n);
    if (Engine* e = Engine::TryGet()) ++e->objectsRenamed_;
}
SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(const std::string& name, Transform* parent) {
    SceneObject* o = Engine::Get().NewObject(name);
    if (parent) o->transform_.SetParent(parent);
    return o;
}

void SceneObject::Destroy(SceneObject* object) {
    if (object) Engine::Get().QueueDestroy(object);
}

void SceneObject::Destroy(SceneObject* object, double delaySeconds) {
    if (!object) return;
    if (delaySeconds <= 0) {
        Destroy(object);
        return;
    }
    // The call has no owner to cancel it, so the weak reference covers an object destroyed before
    // the delay is over.
    Ref<SceneObject> ref(object);
    auto& e = Engine::Get();
    e.scheduler().Schedule(nullptr, e.time() + delaySeconds, [ref] {
        if (ref) Destroy(ref.get());
    });
}

// Callbacks run while the component still counts as alive, disabling first and OnDestroy second.
// Clearing the flag then hides it from GetComponent, and a repeated call returns at once.
void SceneObject::DestroyComponent(Component* component) {
    if (!component || !component->life_->alive) return;
    auto& e = Engine::Get();
    if (component->enableCalled_) e.Deactivate(component);
    if (component->awakened_) e.Guard(component, "OnDestroy", [&] { component->OnDestroy(); });
    e.scheduler().EndTasksOf(component);
    component->life_->alive = false;
    e.listsDirty_ = true;
}

void SceneObject::DontDestroyOnLoad(SceneObject* object) {
    if (object) object->transform_.root()->gameObject()->keep_ = true;
}

void SceneObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    Transform* p = transform_.parent();
    // An object without a parent is treated as if its parent were active.
    RefreshActive(p ? p->gameObject()->activeInHierarchy_ : true);
}

void SceneObject::OnParentChanged() {
    Transform* p = transform_.parent();
    RefreshActive(p ? p->gameObject()->activeInHierarchy_ : true);
}

void SceneObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Stopping here spares the whole subtree: switching on a child of an inactive parent changes
    // only its own flag.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    ++Component::activityChanges_;
    auto& e = Engine::Get();
    // Index loop: a callback may add components to this object.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->life_->alive) continue;
        if (now)
            e.Activate(c);
        else
            e.Deactivate(c);
    }
    // Tasks end after the callbacks, in a separate pass over every component, including those
    // already destroyed.
    if (!now)
        for (std::size_t i = 0; i < components_.size(); ++i)
            e.scheduler().EndTasksOf(components_[i].get());
    // A copy of the list, so callbacks that add or move children do not disturb this loop.
    auto kids = transform_.children();
    for (Transform* ch : kids) ch->gameObject()->RefreshActive(now);
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    Engine::Get().Register(raw);
}

SceneObject* SceneObject::Find(const std::string& path) const {
    const SceneObject* cur = this;
    std::size_t start = 0;
    // Each pass matches one name among the direct children, so "A/B" takes two. The first match is
    // final: if it lacks B, a second child named A is not tried. An empty path looks for a child
    // with an empty name.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const SceneObject* next = nullptr;
        for (Transform* ch : cur->transform_.children())
            if (ch->gameObject()->name_ == part && !ch->gameObject()->destroyPending_) {
                next = ch->gameObject();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(cur);
}

}  // namespace engine
