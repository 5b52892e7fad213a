/*
 * Carries scene objects and components from creation to release and drives the world one frame at
 * a time. Register and Activate wake a component and queue its Start; StartPending runs that Start
 * and enters the component in the sorted update lists that RunUpdates walks. Destruction has two
 * stages: DestroyNow runs the callbacks and marks things dead, and CompactLists later drops the
 * raw pointers and frees the memory. Between those stages, loops rely on the shared alive flags to
 * skip dead entries. Component callbacks go through Guard, so one that throws is logged and the
 * frame goes on.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "engine/AppFacts.h"
#include "engine/AudioSystem.h"
#include "engine/Canvas.h"
#include "engine/CastMemo.h"
#include "engine/Downloader.h"
#include "engine/EngineLog.h"
#include "engine/Input.h"
#include "engine/PhysicsWorld.h"
#include "engine/PictureMemory.h"
#include "engine/PreferenceStore.h"
#include "engine/Printable.h"
#include "engine/RandomGenerator.h"
#include "engine/SceneLoader.h"
#include "engine/UISystem.h"
#include "engine/WorkerThreads.h"
#include "engine/ports/OperatingSystem.h"

namespace engine {

namespace {
Engine* g_engine = nullptr;
constexpr int kQuitLockWaitMs = 2000;
}  // namespace

// Start, Update and FixedUpdate run by execution order, then in order of creation.
bool Engine::RunsBefore(const Component* a, const Component* b) {
    if (a->executionOrder_ != b->executionOrder_) return a->executionOrder_ < b->executionOrder_;
    return a->sequence_ < b->sequence_;
}

void Engine::InsertSorted(std::vector<Component*>& list, Component* c) {
    // The list must already be sorted by RunsBefore, since the binary search depends on it;
    // inserting at the upper bound keeps it so.
    list.insert(std::upper_bound(list.begin(), list.end(), c, RunsBefore), c);
}

Engine& Engine::Get() {
    if (!g_engine) throw std::logic_error("No engine is running");
    return *g_engine;
}
Engine* Engine::TryGet() { return g_engine; }

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    if (g_engine) throw std::logic_error("Only one engine may run at a time");
    if (!config_.os) throw std::logic_error("The engine needs the front end's operating system");
    dataDir_ = config_.dataDir.empty() ? config_.os->DefaultDataFolder() : config_.dataDir;
    // With in-memory preferences the test stops at its first part, so no folder is created and a
    // read-only disk does not prevent a start.
    if (std::string error; !config_.memoryPrefs && !config_.os->files().MakeFolder(dataDir_, error))
        throw std::runtime_error("Cannot create the data folder: " + error);
    work_ = config_.work ? config_.work : std::make_shared<WorkerThreads>(2);
    // Takes a reference to the background work, so work_ has to be set first.
    pictures_ = std::make_unique<PictureMemory>(*work_);
    prefs_ = std::make_unique<PreferenceStore>(
        config_.memoryPrefs
            ? nullptr
            : config_.os->OpenStore(dataDir_ + "/prefs.db", KeyValueStore::Access::ReadWrite));
    downloader_ = std::make_unique<Downloader>(config_.os->http(), config_.offline);
    Downloader::SetCurrent(downloader_.get());
    physics_ = std::make_unique<PhysicsWorld>();
    input_ = std::make_unique<Input>();
    input_->SetScreenSize(config_.screenWidth, config_.screenHeight);
    ui_ = std::make_unique<UISystem>();
    scenes_ = std::make_unique<SceneLoader>();
    audio_ = std::make_unique<AudioSystem>();
    random_ = std::make_unique<RandomGenerator>(config_.seed);
    app_ = std::make_unique<AppFacts>(*config_.os, config_.offline);
    // Last: a constructor that throws leaves no engine behind.
    g_engine = this;
}

Engine::~Engine() {
    // Everything goes, kept objects included, with the usual callbacks.
    for (auto& o : objects_)
        if (!o->transform().parent()) destroyQueue_.push_back(o.get());
    FlushDestroys();
    scheduler_.Clear();
    objects_.clear();
    // After the objects: a component may still hand its advert views back to their SDK.
    devices_.Clear();
    Downloader::SetCurrent(nullptr);
    // Cleared only after the destroy callbacks have run, so they can still call Engine::Get().
    g_engine = nullptr;
}

double Engine::TargetFrameTime() const {
    // A target of zero or less falls back to 60 frames a second.
    return targetFrameRate_ > 0 ? 1.0 / targetFrameRate_ : 1.0 / 60.0;
}

SceneObject* Engine::NewObject(const std::string& name) {
    std::unique_ptr<SceneObject> o(new SceneObject(name));
    // The object's own position in objects_; CompactLists reads it to know where to begin and must
    // keep it current.
    o->index_ = objects_.size();
    objects_.push_back(std::move(o));
    ++objectsCreated_;
    return objects_.back().get();
}

SceneObject* Engine::FindObject(const std::string& name, std::size_t newest) const {
    // Starts at the first of the newest slots: with 10 objects and newest = 3 the scan covers 7 to
    // 9. A newest at or above the count scans everything.
    for (std::size_t i = objects_.size() > newest ? objects_.size() - newest : 0;
         i < objects_.size(); ++i)
        if (!objects_[i]->destroyPending_ && objects_[i]->name() == name) return objects_[i].get();
    return nullptr;
}

void Engine::Register(Component* c) {
    c->sequence_ = nextSeq_++;
    ++componentCount_;
    if (auto* canvas = CastMemo<Canvas>::Get(c)) ui_->AddCanvas(canvas);
    if (buildDepth_ > 0) {
        deferred_.push_back(c);
        return;
    }
    if (c->owner_->activeInHierarchy()) Activate(c);
}

void Engine::EndBuild() {
    // Build scopes nest; only the outermost one to close wakes the waiting components.
    if (--buildDepth_ > 0) return;
    // Taken out before the loop because an Awake may open a build scope of its own, which fills
    // deferred_ again and empties it when it closes.
    auto list = std::move(deferred_);
    deferred_.clear();
    for (Component* c : list)
        if (c->life_->alive && c->owner_->activeInHierarchy()) Activate(c);
}

void Engine::Activate(Component* c) {
    if (buildDepth_ > 0) {
        // A component may be activated several times during one build, for instance after Register
        // has already deferred it; it is kept once.
        if (std::find(deferred_.begin(), deferred_.end(), c) == deferred_.end())
            deferred_.push_back(c);
        return;
    }
    if (!c->awakened_) {
        c->awakened_ = true;
        Guard(c, "Awake", [c] { c->Awake(); });
    }
    // Checked after Awake because Awake may itself disable the component or deactivate its object.
    // The enableCalled_ test keeps OnEnable from running twice without an OnDisable between.
    if (!c->life_->alive || !c->enabled_ || !c->owner_->activeInHierarchy() || c->enableCalled_)
        return;
    c->enableCalled_ = true;
    Guard(c, "OnEnable", [c] { c->OnEnable(); });
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        pendingStart_.push_back(c);
    }
}

void Engine::Deactivate(Component* c) {
    // Pairs each OnDisable with an earlier OnEnable; a component that was never enabled hears
    // nothing.
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    Guard(c, "OnDisable", [c] { c->OnDisable(); });
}

void Engine::QueueDestroy(SceneObject* o) {
    if (o->destroyPending_) return;
    o->destroyPending_ = true;
    destroyQueue_.push_back(o);
}

void Engine::DestroyNow(SceneObject* o) {
    if (!o->life_->alive) return;
    // A copy, so callbacks that change the hierarchy do not disturb the loop. Children are torn
    // down before the components of their parent.
    auto kids = o->transform_.children();
    for (Transform* ch : kids) DestroyNow(ch->gameObject());
    // Indexed, with the size read again each time, since a callback may add a component to this
    // object; that one is then torn down too.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (!c->life_->alive) continue;
        Deactivate(c);
        if (c->awakened_) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
        scheduler_.EndTasksOf(c);
        // Set after the callbacks, so the component still counts as alive while its OnDisable and
        // OnDestroy run.
        c->life_->alive = false;
        --componentCount_;
    }
    o->life_->alive = false;
    // Children and directly queued roots never passed through QueueDestroy, so the flag is set
    // here as well; FindObject skips objects by it.
    o->destroyPending_ = true;
    destroyed_.push_back(o);
    listsDirty_ = true;
}

void Engine::FlushDestroys() {
    // A destroy callback may destroy more; loop until nothing is queued.
    bool any = false;
    while (!destroyQueue_.empty()) {
        // Callbacks add to destroyQueue_ while this batch is walked, so the batch is moved out
        // first.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (SceneObject* o : queue) DestroyNow(o);
        any = true;
    }
    if (!any && !listsDirty_) return;
    CompactLists();
}

void Engine::CompactLists() {
    auto dead = [](Component* c) { return !c->life_->alive; };
    // The lists hold raw pointers, so dead components must leave them before their objects are
    // freed below.
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), dead), updates_.end());
    fixedUpdates_.erase(std::remove_if(fixedUpdates_.begin(), fixedUpdates_.end(), dead),
                        fixedUpdates_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead),
                        pendingStart_.end());
    scheduler_.DropDead();
    // Free the objects: detach from parents first so no transform points at freed memory. Only
    // the destroyed ones and those after the first of them are looked at: a destroy every few
    // frames of a puff or a label was otherwise a walk over thousands of objects.
    std::size_t w = objects_.size();
    for (SceneObject* o : destroyed_) {
        w = std::min(w, o->index_);
        // A dead parent is being freed as well, so only a surviving parent needs its child list
        // mended.
        if (o->transform_.parent() && o->transform_.parent()->gameObject()->life_->alive) {
            auto& sib = o->transform_.parent()->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), &o->transform_), sib.end());
        }
    }
    destroyed_.clear();
    // Closes the gaps while keeping the order. With 10 objects and slots 5 and 8 dead, w starts at
    // 5, objects 6, 7 and 9 move to 5, 6 and 7, and the list shrinks to 8.
    for (std::size_t r = w; r < objects_.size(); ++r) {
        if (objects_[r]->life_->alive) {
            if (w != r) objects_[w] = std::move(objects_[r]);
            objects_[w]->index_ = w;
            ++w;
        }
    }
    objects_.resize(w);
    listsDirty_ = false;
}

void Engine::DestroySceneObjects() {
    // The keep flag is read on roots only: a child shares the fate of its root, whatever its own
    // flag says.
    for (auto& o : objects_)
        if (!o->keep_ && !o->transform_.parent() && o->life_->alive)
            destroyQueue_.push_back(o.get());
    FlushDestroys();
}

void Engine::StartPending() {
    // A Start may create or enable further components, which queue their own Start; the loop goes
    // on until none is left.
    while (!pendingStart_.empty()) {
        auto list = std::move(pendingStart_);
        pendingStart_.clear();
        std::stable_sort(list.begin(), list.end(), RunsBefore);
        for (Component* c : list) {
            // Cleared before the checks below, otherwise a component skipped as inactive could
            // never be queued again by Activate.
            c->startQueued_ = false;
            if (!c->life_->alive || c->started_) continue;
            if (!c->isActiveAndEnabled()) continue;  // queued again when it is next enabled
            c->started_ = true;
            Guard(c, "Start", [c] { c->Start(); });
            // Reached even when Start threw, as Guard swallows the exception; the component still
            // gets its updates.
            if (c->callbacks_ & kHasUpdate) InsertSorted(updates_, c);
            if (c->callbacks_ & kHasFixedUpdate) InsertSorted(fixedUpdates_, c);
        }
    }
}

void Engine::RunUpdates(std::vector<Component*>& list, bool fixed) {
    // Index loop over the list as it was: components started later wait for the next pass.
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        if (!c->life_->alive || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
        if (fixed)
            Guard(c, "FixedUpdate", [c] { c->FixedUpdate(); });
        else
            Guard(c, "Update", [c] { c->Update(); });
    }
}

void Engine::ReportException(Component* c, const char* callback, const char* what) {
    std::string who = c ? c->typeName() + " on '" + c->name() + "'" : std::string("engine");
    EngineLog::LogError("Exception in " + who + " (" + callback + "): " + Printable(what));
}

// The frame, in its order: input, fixed physics steps, Start of new components, Update, timed
// tasks and delayed calls, the platform services' reports and downloads, render, then the
// end-of-frame destroys and scene switches.
void Engine::Step(double dt) {
    if (dt < 0) dt = 0;
    BeginFrame(dt);
    StartPending();
    RunFixedSteps(dt);
    StartPending();
    RunUpdates(updates_, false);
    scheduler_.RunDue(time_);
    downloader_->Poll();
    devices_.Pump();
    work_->Pump();
    pictures_->Pump();
    if (onRender) onRender();
    EndFrame();
}

void Engine::BeginFrame(double dt) {
    ++frameCount_;
    deltaTime_ = dt;
    time_ += dt;
    input_->BeginFrame();
    ui_->ProcessInput();
}

void Engine::RunFixedSteps(double dt) {
    fixedAccumulator_ += dt;
    int steps = 0;
    // The small tolerance lets a sum that rounding left just under 0.02 count as a full step. A
    // frame of 0.05 s runs two steps and carries about 0.01 s over.
    while (fixedAccumulator_ + 1e-9 >= kFixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= kFixedDeltaTime;
        // While set, deltaTime() answers the fixed step length instead of the frame's.
        inFixedStep_ = true;
        RunUpdates(fixedUpdates_, true);
        physics_->Step(static_cast<float>(kFixedDeltaTime));
        inFixedStep_ = false;
        StartPending();
        ++steps;
    }
    // Drops time that cannot be caught up: a 1 s frame runs 8 steps (0.16 s), and the 0.84 s left
    // is cut to 0.02 s, so slow frames do not pile up more and more steps.
    if (steps == kMaxFixedStepsPerFrame)
        fixedAccumulator_ = std::min(fixedAccumulator_, kFixedDeltaTime);
}

void Engine::EndFrame() {
    FlushDestroys();
    scenes_->EndOfFrame();
    // Frees what the scene switch itself queued, so it does not linger into the next frame.
    FlushDestroys();
}

void Engine::TellAwake(std::uint32_t callback, const char* name,
                       const std::function<void(Component*)>& call) {
    // Who hears it is fixed first: components made by a callback wait for the next broadcast.
    std::vector<Component*> targets;
    for (auto& o : objects_)
        for (auto& c : o->components_)
            if ((c->callbacks_ & callback) && c->life_->alive && c->awakened_)
                targets.push_back(c.get());
    for (Component* c : targets)
        if (c->life_->alive) Guard(c, name, [&] { call(c); });
}

void Engine::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    TellAwake(kHasPause, "OnApplicationPause",
              [paused](Component* c) { c->OnApplicationPause(paused); });
    // Saved after the broadcast, so preferences changed by the pause callbacks are included.
    if (paused) prefs_->Save();
}

void Engine::Quit() {
    // Later calls do nothing. Quitting only sets the flag, tells the components and saves; Step
    // does not look at it, so the caller of Step decides when to stop.
    if (quitRequested_) return;
    quitRequested_ = true;
    TellAwake(kHasQuit, "OnApplicationQuit", [](Component* c) { c->OnApplicationQuit(); });
    // The last chance to keep the player's progress: wait longer for another process's lock.
    prefs_->Save(kQuitLockWaitMs);
}

}  // namespace engine
