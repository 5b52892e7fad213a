#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/TimedTask.h"

namespace engine {

class Component;
class Engine;

// Timed tasks and delayed calls: what resumes once the frame's updates are done. Each belongs to
// a component and ends with it; a delayed call may also have no owner.
class Scheduler {
  public:
    explicit Scheduler(Engine& engine) : engine_(engine) {}
    ~Scheduler() { Clear(); }
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the task now up to its first wait; on an inactive or destroyed owner it never runs.
    void StartTask(Component* owner, TimedTask::Handle task);
    void EndTasksOf(Component* owner);

    // owner may be null: the call then runs whatever is destroyed meanwhile.
    void Schedule(Component* owner, double due, std::function<void()> call);
    void CancelCallsOf(Component* owner);

    // Delayed calls due by now, earliest first; then the tasks whose wait is over.
    void RunDue(double now);
    // Forgets the calls of destroyed owners.
    void DropDead();
    // Frees every task and call, at engine shutdown.
    void Clear();

    std::size_t runningTaskCount() const { return tasks_.size(); }
    std::size_t pendingCallCount() const { return calls_.size(); }

  private:
    struct TaskEntry {
        Component* owner;
        std::shared_ptr<LifeHandle> life;
        TimedTask::Handle handle;
    };
    struct CallEntry {
        std::shared_ptr<LifeHandle> life;  // empty: no owner
        double due;
        std::uint64_t seq;
        std::function<void()> call;
        Component* owner;
    };

    void RunDueCalls(double now);
    void ResumeWaitingTasks();
    void ResumeTask(std::size_t index);
    static void EndTask(TaskEntry& t);

    Engine& engine_;
    std::vector<TaskEntry> tasks_;
    std::vector<CallEntry> calls_;
    std::uint64_t nextSeq_ = 1;
    std::vector<TimedTask::Handle> running_;  // tasks executing now, innermost last
};

}  // namespace engine
