/*
 * Links a component to its owner, to the engine's activation and to the scheduler that runs its
 * tasks and delayed calls.
 */
#include "engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace engine {

Transform* Component::transform() const { return &owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Counted before the early return, so cached lists are refreshed even when no activation
    // follows.
    ++activityChanges_;
    if (!owner_ || !owner_->activeInHierarchy() || !life_->alive) return;
    auto& e = Engine::Get();
    if (on)
        e.Activate(this);
    else
        e.Deactivate(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && life_->alive && owner_->activeInHierarchy();
}

std::string Component::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : mangled;
    // The demangled name is allocated with malloc, and free accepts the null left by a failure.
    std::free(d);
    // Keeps what follows the last "::", so game::GameManager becomes GameManager.
    auto pos = out.rfind("::");
    return pos == std::string::npos ? out : out.substr(pos + 2);
}

TaskAwaiter Component::StartTask(TimedTask task) {
    auto h = task.release();
    if (!h) return {};
    // Taken before the scheduler gets the handle, since the task runs at once and its promise may
    // not outlast that call.
    auto state = h.promise().state;
    Engine::Get().scheduler().StartTask(this, h);
    return TaskAwaiter{state};
}

void Component::StopAllTasks() { Engine::Get().scheduler().EndTasksOf(this); }

void Component::ScheduleCall(std::function<void()> call, double seconds) {
    auto& e = Engine::Get();
    e.scheduler().Schedule(this, e.time() + seconds, std::move(call));
}

void Component::CancelInvoke() { Engine::Get().scheduler().CancelCallsOf(this); }

}  // namespace engine
