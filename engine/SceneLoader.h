#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Progress of a background scene load.
struct AsyncOperation {
    std::string scene;
    int priority = 0;
    bool isDone = false;
    float progress = 0;
    int framesLeft = 3;
};

// Scenes are registered by name with a builder. Loads happen at the end of the frame: every
// object not kept across loads is destroyed, then the builder runs.
class SceneLoader {
  public:
    using Builder = std::function<void()>;

    void Register(const std::string& name, Builder builder);
    bool IsRegistered(const std::string& name) const { return builders_.count(name) > 0; }
    // Throws when no scene of that name is registered.
    void LoadScene(const std::string& name);
    void ReloadActive();
    // How eagerly background loads are served; a load takes the level set when it starts.
    enum class LoadingPriority { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };
    LoadingPriority backgroundLoadingPriority = LoadingPriority::BelowNormal;

    // Loads in the background; the highest priority waiting load goes first.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, int priority);

    const std::string& activeScene() const { return active_; }
    int loadCount() const { return loads_; }

    // Called by the engine at the end of each frame.
    void EndOfFrame();

  private:
    void Perform(const std::string& name);

    std::map<std::string, Builder> builders_;
    std::string active_;
    std::string pending_;
    std::vector<std::shared_ptr<AsyncOperation>> async_;
    int loads_ = 0;
};

}  // namespace engine
