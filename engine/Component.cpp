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
    std::free(d);
    auto pos = out.rfind("::");
    return pos == std::string::npos ? out : out.substr(pos + 2);
}

TaskAwaiter Component::StartTask(TimedTask task) {
    auto h = task.release();
    if (!h) return {};
    auto state = h.promise().state;
    Engine::Get().StartTaskFor(this, h);
    return TaskAwaiter{state};
}

void Component::StopAllTasks() { Engine::Get().KillTasks(this); }

void Component::ScheduleCall(std::function<void()> call, double seconds) {
    auto& e = Engine::Get();
    e.calls_.push_back({life_, e.time() + seconds, e.nextSeq_++, std::move(call), this});
}

void Component::CancelInvoke() {
    auto& calls = Engine::Get().calls_;
    for (auto& c : calls)
        if (c.owner == this) c.call = nullptr;
}

}  // namespace engine
