#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class DownloadRequest;

// A resumable routine of a component (a C++20 coroutine). It runs at once up to its first wait
// and is then resumed by the engine between frames whenever what it waits for has happened.
class TimedTask {
  public:
    struct State {
        bool finished = false;
    };

    struct promise_type {
        std::function<bool()> ready;  // empty: resume at the next pass
        std::exception_ptr error;
        std::shared_ptr<State> state = std::make_shared<State>();

        TimedTask get_return_object() {
            return TimedTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    TimedTask() = default;
    explicit TimedTask(Handle h) : handle_(h) {}
    TimedTask(TimedTask&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    TimedTask& operator=(TimedTask&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    TimedTask(const TimedTask&) = delete;
    TimedTask& operator=(const TimedTask&) = delete;
    ~TimedTask() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

// Awaitables. Each hands the scheduler the test that tells it when to resume.
//
// g++ 12 destroys the temporaries of a co_await expression twice when the task is ended while it
// waits there. So the awaiters give away everything they own as they suspend, and a predicate
// that owns something (a shared_ptr, a string) must be a named local, not a temporary:
//     auto done = [op] { return op->isDone; };
//     co_await WaitUntil(done);
struct WaitCondition {
    std::function<bool()> test;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedTask::Handle h) { h.promise().ready = std::move(test); }
    void await_resume() const noexcept {}
};

WaitCondition WaitSeconds(double seconds);
WaitCondition NextFrame();
WaitCondition WaitUntil(std::function<bool()> predicate);

// Handle of a started task; co_await it to wait for its end.
struct TaskAwaiter {
    std::shared_ptr<TimedTask::State> state;
    bool await_ready() const noexcept { return !state; }
    bool await_suspend(TimedTask::Handle h) {
        // Go straight on past a task that is over, unless the waiting task itself was ended
        // meanwhile.
        if (state->finished && !h.promise().state->finished) return false;
        h.promise().ready = [s = std::move(state)] { return s->finished; };
        return true;
    }
    void await_resume() const noexcept {}
};

// co_await on a download waits until it is done.
WaitCondition operator co_await(const std::shared_ptr<DownloadRequest>& request);

}  // namespace engine
