#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "engine/Scheduler.h"
#include "engine/ports/DeviceServices.h"

namespace engine {

class PreferenceStore;
class Downloader;
class PhysicsWorld;
class Input;
class UISystem;
class SceneLoader;
class AudioSystem;
class RandomGenerator;
class AppFacts;
class OperatingSystem;
class BackgroundWork;
class PictureMemory;

struct EngineConfig {
    // Required: the front end's operating system, which also hands out its files, HTTP client
    // and key-value store.
    std::shared_ptr<OperatingSystem> os;
    std::string dataDir;   // persistent data folder; empty: the operating system's default
    std::string keysPath;  // the "Keys" resource; empty: the built-in assets/Keys.json
    std::uint64_t seed = 1;
    bool offline = false;
    bool memoryPrefs = false;  // keep the preference store in memory only
    // Where work off the frame runs; null: two worker threads. A platform without threads gives
    // a SlicedWork.
    std::shared_ptr<BackgroundWork> work;
    int screenWidth = 720;
    int screenHeight = 1280;
};

// The running world: objects and components, the frame and its time, and the services (timed
// tasks and delayed calls among them). One engine exists at a time; game code reaches it, and
// every service, through Engine::Get().
class Engine {
  public:
    static constexpr double kFixedDeltaTime = 0.02;
    static constexpr int kMaxFixedStepsPerFrame = 8;

    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static Engine* TryGet();

    // One frame of the given length in seconds.
    void Step(double dt);
    // The frame length the frame-rate target asks for.
    double TargetFrameTime() const;
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    double time() const { return time_; }
    double deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
    std::int64_t frameCount() const { return frameCount_; }

    // Application life.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    // The player asked for a pause (the pause button, a phone's back button): the front end
    // pauses as when the app is left, and the game goes on at the next tap.
    void RequestPause() { pauseRequested_ = true; }
    bool TakePauseRequest() { return std::exchange(pauseRequested_, false); }
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    const EngineConfig& config() const { return config_; }
    const std::string& dataDir() const { return dataDir_; }

    PreferenceStore& prefs() { return *prefs_; }
    Downloader& downloader() { return *downloader_; }
    PhysicsWorld& physics() { return *physics_; }
    Input& input() { return *input_; }
    UISystem& ui() { return *ui_; }
    SceneLoader& scenes() { return *scenes_; }
    AudioSystem& audio() { return *audio_; }
    RandomGenerator& random() { return *random_; }
    AppFacts& app() { return *app_; }
    OperatingSystem& os() { return *config_.os; }
    Scheduler& scheduler() { return scheduler_; }
    BackgroundWork& work() { return *work_; }
    PictureMemory& pictures() { return *pictures_; }

    // The outside services a front end installs (advert networks, the device bridge).
    DeviceServices& devices() { return devices_; }

    // Called once per frame after the game's updates; front ends draw there.
    std::function<void()> onRender;

    // Live objects, in creation order of their slots (not stable across destroys).
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    std::size_t componentCount() const { return componentCount_; }
    // Scene objects created so far: a lookup that missed need not scan again until it moves.
    std::uint64_t objectsCreated() const { return objectsCreated_; }
    // Objects given another name so far (a rename can make a missed name appear).
    std::uint64_t objectsRenamed() const { return objectsRenamed_; }

    template <typename T>
    T* FindObjectOfType() const {
        for (auto& o : objects_)
            if (!o->destroyPending_)
                if (auto* c = o->GetComponent<T>()) return c;
        return nullptr;
    }
    // The first live object of that name; newest: look only at that many of the latest objects.
    SceneObject* FindObject(const std::string& name, std::size_t newest = SIZE_MAX) const;

    // While a build scope is open, Awake and OnEnable of new components wait until it closes, so
    // a scene or template is wired completely before any of its components wakes.
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();

    // Runs f, turning an exception into an error line that names the component and callback.
    template <typename F>
    void Guard(Component* c, const char* callback, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            ReportException(c, callback, e.what());
        } catch (...) {
            ReportException(c, callback, "unknown exception");
        }
    }

    // Logs an exception that escaped a callback, naming the component (null: the engine).
    void ReportException(Component* c, const char* callback, const char* what);

    // Destroys every object not kept across loads (used by scene loads).
    void DestroySceneObjects();

  private:
    friend class SceneObject;
    friend class Component;
    friend class SceneLoader;

    SceneObject* NewObject(const std::string& name);
    void Register(Component* c);
    void Activate(Component* c);
    void Deactivate(Component* c);
    void QueueDestroy(SceneObject* o);
    void DestroyNow(SceneObject* o);
    void FlushDestroys();
    void BeginFrame(double dt);
    void RunFixedSteps(double dt);
    void StartPending();
    void RunUpdates(std::vector<Component*>& list, bool fixed);
    void EndFrame();
    // Calls back every awake component that overrides the callback (pause, quit).
    void TellAwake(std::uint32_t callback, const char* name,
                   const std::function<void(Component*)>& call);
    static bool RunsBefore(const Component* a, const Component* b);
    static void InsertSorted(std::vector<Component*>& list, Component* c);
    void CompactLists();

    EngineConfig config_;
    std::string dataDir_;
    int targetFrameRate_ = 60;

    double time_ = 0;
    double deltaTime_ = 0;
    double fixedAccumulator_ = 0;
    std::int64_t frameCount_ = 0;
    bool inFixedStep_ = false;
    bool paused_ = false;
    bool pauseRequested_ = false;
    bool quitRequested_ = false;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> updates_;
    std::vector<Component*> fixedUpdates_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> deferred_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<SceneObject*> destroyed_;  // dead, still in objects_ until the next compaction
    std::uint64_t nextSeq_ = 1;
    std::uint64_t objectsCreated_ = 0;
    std::uint64_t objectsRenamed_ = 0;
    std::size_t componentCount_ = 0;
    int buildDepth_ = 0;
    bool listsDirty_ = false;
    Scheduler scheduler_{*this};

    // Before the picture memory, which hands its decodes to it, so it goes after it.
    std::shared_ptr<BackgroundWork> work_;
    std::unique_ptr<PictureMemory> pictures_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<Downloader> downloader_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<UISystem> ui_;
    std::unique_ptr<SceneLoader> scenes_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<RandomGenerator> random_;
    std::unique_ptr<AppFacts> app_;
    DeviceServices devices_;
};

}  // namespace engine
