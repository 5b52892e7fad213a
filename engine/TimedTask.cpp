#include "engine/TimedTask.h"

#include "engine/DownloadRequest.h"
#include "engine/Engine.h"

namespace engine {

WaitCondition WaitSeconds(double seconds) {
    double due = Engine::Get().time() + seconds;
    // The clock is a sum of frame steps; allow for its rounding as delayed calls do.
    return {[due] { return Engine::Get().time() + 1e-9 >= due; }};
}

WaitCondition NextFrame() {
    auto frame = Engine::Get().frameCount();
    return {[frame] { return Engine::Get().frameCount() > frame; }};
}

WaitCondition WaitUntil(std::function<bool()> predicate) { return {std::move(predicate)}; }

WaitCondition operator co_await(const std::shared_ptr<DownloadRequest>& request) {
    auto r = request;
    return {[r] { return !r || r->isDone(); }};
}

}  // namespace engine
