/*
 * Queues scene changes and carries out at most one per EndOfFrame call. A direct load goes before
 * background ones, which wait in a list sorted by priority and count down only while at its front.
 * Both kinds end in Perform, which clears the old scene before it runs the builder.
 */
#include "engine/SceneLoader.h"

#include <algorithm>
#include <stdexcept>

#include "engine/BuildScope.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace engine {

void SceneLoader::Register(const std::string& name, Builder builder) {
    builders_[name] = std::move(builder);
}

void SceneLoader::LoadScene(const std::string& name) {
    if (!IsRegistered(name)) throw std::runtime_error("Scene '" + name + "' is not registered");
    // A second request before the frame ends replaces the first.
    pending_ = name;
}

void SceneLoader::ReloadActive() { LoadScene(active_); }

std::shared_ptr<AsyncOperation> SceneLoader::LoadSceneAsync(const std::string& name) {
    return LoadSceneAsync(name, static_cast<int>(backgroundLoadingPriority));
}

std::shared_ptr<AsyncOperation> SceneLoader::LoadSceneAsync(const std::string& name, int priority) {
    if (!IsRegistered(name)) throw std::runtime_error("Scene '" + name + "' is not registered");
    auto op = std::make_shared<AsyncOperation>();
    op->scene = name;
    op->priority = priority;
    async_.push_back(op);
    // A stable sort keeps loads of equal priority in the order they were requested.
    std::stable_sort(async_.begin(), async_.end(),
                     [](auto& a, auto& b) { return a->priority > b->priority; });
    return op;
}

void SceneLoader::EndOfFrame() {
    if (!pending_.empty()) {
        std::string name = std::move(pending_);
        // Emptied before the builder runs, so a LoadScene call made by the builder stays queued
        // for the next frame's end.
        pending_.clear();
        Perform(name);
        return;
    }
    if (async_.empty()) return;
    auto op = async_.front();
    // From 3 frames left, progress reads 0.3, then 0.6, and the third pass performs the load.
    if (--op->framesLeft > 0) {
        op->progress = 0.9f * (1.0f - static_cast<float>(op->framesLeft) / 3.0f);
        return;
    }
    async_.erase(async_.begin());
    Perform(op->scene);
    op->progress = 1.0f;
    op->isDone = true;
}

void SceneLoader::Perform(const std::string& name) {
    auto& e = Engine::Get();
    e.DestroySceneObjects();
    active_ = name;
    ++loads_;
    BuildScope scope;
    try {
        builders_.at(name)();
    } catch (const std::exception& ex) {
        // The failed scene stays active with whatever was built, and a background load still
        // reports done.
        EngineLog::LogError("Building scene '" + name + "' failed: " + ex.what());
    }
}

}  // namespace engine
