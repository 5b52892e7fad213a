#include "engine/Scheduler.h"

#include <algorithm>
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {
// What the exception being handled says about itself.
std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}
}  // namespace

void Scheduler::StartTask(Component* owner, TimedTask::Handle task) {
    // A task belongs to a live object in the scene: on an inactive or destroyed one it never runs.
    if (owner->destroyed() || !owner->gameObject()->activeInHierarchy()) {
        task.promise().state->finished = true;
        task.destroy();
        return;
    }
    tasks_.push_back({owner, owner->lifeHandle(), task});
    ResumeTask(tasks_.size() - 1);
}

void Scheduler::ResumeTask(std::size_t index) {
    TimedTask::Handle h = tasks_[index].handle;
    Component* owner = tasks_[index].owner;
    h.promise().ready = nullptr;
    running_.push_back(h);
    h.resume();
    running_.pop_back();
    if (h.done()) {
        if (auto err = h.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (...) {
                engine_.ReportException(owner, "timed task", CurrentExceptionText().c_str());
            }
        }
        h.promise().state->finished = true;
    } else if (!h.promise().state->finished) {
        return;
    }
    // Over, or ended while it ran (its object was switched off meanwhile): free it now that it is
    // suspended. The vector may have grown during the resume; find the entry again.
    for (auto& t : tasks_)
        if (t.handle == h) {
            t.handle.destroy();
            t.handle = {};
            break;
        }
}

void Scheduler::EndTask(TaskEntry& t) {
    t.handle.promise().state->finished = true;
    t.handle.destroy();
    t.handle = {};
}

void Scheduler::EndTasksOf(Component* owner) {
    for (auto& t : tasks_)
        if (t.owner == owner && t.handle) {
            // A task that is running now (perhaps the caller) is freed by ResumeTask once it
            // suspends.
            if (std::find(running_.begin(), running_.end(), t.handle) != running_.end()) {
                t.handle.promise().state->finished = true;
                continue;
            }
            EndTask(t);
        }
}

void Scheduler::Schedule(Component* owner, double due, std::function<void()> call) {
    calls_.push_back(
        {owner ? owner->lifeHandle() : nullptr, due, nextSeq_++, std::move(call), owner});
}

void Scheduler::CancelCallsOf(Component* owner) {
    for (auto& c : calls_)
        if (c.owner == owner) c.call = nullptr;
}

void Scheduler::RunDue(double now) {
    RunDueCalls(now);
    ResumeWaitingTasks();
}

void Scheduler::RunDueCalls(double now) {
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < calls_.size(); ++i)
        if (calls_[i].call && calls_[i].due <= now + 1e-9) due.push_back(i);
    if (due.empty()) return;
    std::sort(due.begin(), due.end(), [this](std::size_t a, std::size_t b) {
        if (calls_[a].due != calls_[b].due) return calls_[a].due < calls_[b].due;
        return calls_[a].seq < calls_[b].seq;
    });
    std::vector<CallEntry> run;
    // A moved-from std::function need not be empty (one C++ library keeps a copy of a small
    // callable), and the moved-from life handle is: cleared by hand, the entry cannot stay behind
    // and run again, ownerless, after its component is gone.
    for (std::size_t i : due) {
        run.push_back(std::move(calls_[i]));
        calls_[i].call = nullptr;
    }
    calls_.erase(
        std::remove_if(calls_.begin(), calls_.end(), [](const CallEntry& e) { return !e.call; }),
        calls_.end());
    for (auto& c : run) {
        if (c.life && !c.life->alive) continue;
        engine_.Guard(c.owner, "delayed call", c.call);
    }
}

void Scheduler::ResumeWaitingTasks() {
    // Tasks started meanwhile wait for the next pass.
    std::size_t n = tasks_.size();
    for (std::size_t i = 0; i < n && i < tasks_.size(); ++i) {
        auto& t = tasks_[i];
        if (!t.handle) continue;
        if (!t.life->alive || !t.owner->gameObject()->activeInHierarchy()) {
            EndTask(t);
            continue;
        }
        auto& ready = t.handle.promise().ready;
        bool go = true;
        if (ready) {
            try {
                go = ready();
            } catch (...) {
                engine_.ReportException(t.owner, "timed task wait", CurrentExceptionText().c_str());
                EndTask(t);
                continue;
            }
        }
        if (go) ResumeTask(i);
    }
    tasks_.erase(
        std::remove_if(tasks_.begin(), tasks_.end(), [](const TaskEntry& t) { return !t.handle; }),
        tasks_.end());
}

void Scheduler::DropDead() {
    calls_.erase(
        std::remove_if(calls_.begin(), calls_.end(),
                       [](const CallEntry& e) { return (e.life && !e.life->alive) || !e.call; }),
        calls_.end());
}

void Scheduler::Clear() {
    for (auto& t : tasks_)
        if (t.handle) t.handle.destroy();
    tasks_.clear();
    calls_.clear();
}

}  // namespace engine
