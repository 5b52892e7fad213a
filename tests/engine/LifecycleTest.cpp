/*
 * Checks when the engine calls component callbacks: at creation, on activation, by execution
 * order, after a template or scene is built, on destruction and after an exception. Most tests
 * attach Probe components that append to a shared event list, run frames, then take the list and
 * compare it with the expected sequence. Taking it also empties it, so a check covers what
 * happened since the previous one. Other small components record what they saw in Awake, destroy
 * an object in mid-frame, throw at a chosen point or count their updates.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/SceneLoader.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "support/EngineFixture.h"

using namespace engine;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

using Log = std::vector<std::string>;

// Writes "<tag>.<callback>" for each callback it gets.
class Probe : public Component {
  public:
    // The log is borrowed: callbacks write through this pointer, so the list must outlive the
    // component's last callback.
    Probe(Log* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

  protected:
    void Note(const char* what) { log_->push_back(tag_ + "." + what); }

  private:
    Log* log_;
    std::string tag_;
};

// The negative order puts this type ahead of Late, which declares no order of its own.
class Early : public Probe {
  public:
    static constexpr int kExecutionOrder = -100;
    using Probe::Probe;
    void FixedUpdate() override { Note("FixedUpdate"); }
};

class Late : public Probe {
  public:
    using Probe::Probe;
    void FixedUpdate() override { Note("FixedUpdate"); }
};

class LifecycleTest : public testing_support::EngineFixture {
  protected:
    // Returns the events so far and leaves the list empty. Calls that ignore the result are there
    // to discard setup noise.
    Log Take() { return std::exchange(events_, {}); }
    Log events_;
};

TEST_F(LifecycleTest, AwakeAndOnEnableAtCreationThenStartOnceBeforeFirstUpdate) {
    SceneObject::Create("o")->AddComponent<Probe>(&events_, "A");
    EXPECT_EQ(Take(), (Log{"A.Awake", "A.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Log{"A.Start", "A.Update"}));
    Frame();
    EXPECT_EQ(Take(), (Log{"A.Update"}));
}

// Covers both ways to be inactive: under an inactive parent, and on an object switched off before
// the component is added.
TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActivated) {
    auto* parent = SceneObject::Create("parent");
    parent->SetActive(false);
    SceneObject::Create("child", parent)->AddComponent<Probe>(&events_, "C");
    auto* self = SceneObject::Create("self");
    self->SetActive(false);
    self->AddComponent<Probe>(&events_, "S");
    Frames(3);
    EXPECT_EQ(Take(), Log{});

    parent->SetActive(true);
    EXPECT_EQ(Take(), (Log{"C.Awake", "C.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Log{"C.Start", "C.Update"}));

    // No frame runs between these calls, so the callbacks must come from SetActive itself. Awake
    // comes once; switching off and on again repeats just OnDisable and OnEnable.
    self->SetActive(true);
    self->SetActive(false);
    self->SetActive(true);
    EXPECT_EQ(Take(), (Log{"S.Awake", "S.OnEnable", "S.OnDisable", "S.OnEnable"}));
}

TEST_F(LifecycleTest, ExecutionOrderBeatsCreationOrder) {
    SceneObject::Create("late0")->AddComponent<Late>(&events_, "L0");
    SceneObject::Create("early")->AddComponent<Early>(&events_, "E");
    SceneObject::Create("late1")->AddComponent<Late>(&events_, "L1");
    Take();
    // A frame of exactly one fixed step, so FixedUpdate is expected once per component. The
    // callbacks go phase by phase: all Start calls, then FixedUpdate, then Update.
    Frame(Engine::kFixedDeltaTime);
    EXPECT_EQ(Take(), (Log{"E.Start", "L0.Start", "L1.Start", "E.FixedUpdate", "L0.FixedUpdate",
                           "L1.FixedUpdate", "E.Update", "L0.Update", "L1.Update"}));

    // A component of the earlier type added later still goes first.
    SceneObject::Create("early2")->AddComponent<Early>(&events_, "E2");
    Take();
    Frame(Engine::kFixedDeltaTime);
    // Order is by type first and creation second: E2 comes after E but before L0, although L0 is
    // older.
    EXPECT_EQ(Take(), (Log{"E2.Start", "E.FixedUpdate", "E2.FixedUpdate", "L0.FixedUpdate",
                           "L1.FixedUpdate", "E.Update", "E2.Update", "L0.Update", "L1.Update"}));
}

TEST_F(LifecycleTest, ParentSetActiveDisablesAndEnablesTheTree) {
    auto* parent = SceneObject::Create("parent");
    parent->AddComponent<Probe>(&events_, "P");
    auto* child = SceneObject::Create("child", parent);
    child->AddComponent<Probe>(&events_, "C");
    auto* off = SceneObject::Create("off", parent);
    // Switched off before the component is added, so "D" never wakes and must not appear in the
    // log, even when the parent comes back on.
    off->SetActive(false);
    off->AddComponent<Probe>(&events_, "D");
    Frame();
    Take();

    parent->SetActive(false);
    EXPECT_EQ(Take(), (Log{"P.OnDisable", "C.OnDisable"}));
    // Switching the parent off leaves the child's own flag alone; that flag is how the tree knows
    // which children to bring back.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    Frames(2);
    EXPECT_EQ(Take(), Log{});

    parent->SetActive(true);
    // Awake and Start are not repeated when the tree is enabled again.
    EXPECT_EQ(Take(), (Log{"P.OnEnable", "C.OnEnable"}));
    EXPECT_FALSE(off->activeInHierarchy());
    Frame();
    EXPECT_EQ(Take(), (Log{"P.Update", "C.Update"}));
}

// Records in Awake what the builder had wired up by then.
class Wired : public Component {
  public:
    int value = 0;
    // Tells the failures apart: -1 means Awake has not run, 0 that it ran before the builder set
    // the value.
    int valueAtAwake = -1;
    bool childAtAwake = false;
    void Awake() override {
        valueAtAwake = value;
        childAtAwake = gameObject()->Find("Part") != nullptr;
    }
};

// The values are set after AddComponent returns. On an ordinary active object Awake would already
// have run inside that call and seen 0, so this builder works only if waking is held back until it
// is done.
SceneObject* BuildThing(Transform* parent) {
    auto* root = SceneObject::Create("Thing", parent);
    root->AddComponent<Wired>()->value = 7;
    SceneObject::Create("Part", root)->AddComponent<Wired>()->value = 8;
    return root;
}

// Finding "Part" from the root's Awake shows that the child existed by then, although it is
// created after the root's component.
void ExpectWiredBeforeAwake(SceneObject* root, int rootValue) {
    ASSERT_NE(root, nullptr);
    auto* w = root->GetComponent<Wired>();
    EXPECT_EQ(w->valueAtAwake, rootValue);
    EXPECT_TRUE(w->childAtAwake);
    EXPECT_EQ(root->Find("Part")->GetComponent<Wired>()->valueAtAwake, 8);
}

TEST_F(LifecycleTest, TemplateCopyWakesAfterTheWholeTreeIsBuilt) {
    Template thing("Thing", BuildThing);
    // No frame runs here: the copy must be awake by the time Instantiate returns.
    ExpectWiredBeforeAwake(thing.Instantiate(), 7);
}

TEST_F(LifecycleTest, SceneWakesAfterTheWholeSceneIsBuilt) {
    E().scenes().Register("Level", [] {
        Template thing("Thing", BuildThing);
        // Set after the nested instantiation returned: still before anything in the scene wakes.
        thing.Instantiate()->GetComponent<Wired>()->value = 9;
    });
    E().scenes().LoadScene("Level");
    Frame();
    // The root must have seen 9, not the 7 from the builder, so a template built inside a scene
    // waits for the whole scene.
    ExpectWiredBeforeAwake(E().FindObject("Thing"), 9);
}

// Destroys its target during Update and checks it can still be used for the rest of the frame.
class Destroyer : public Component {
  public:
    // Runs ahead of the Probe components, so the destroy happens before the victim's Update in
    // that frame.
    static constexpr int kExecutionOrder = -100;
    SceneObject* target = nullptr;
    bool usableAfterDestroy = false;
    void Update() override {
        if (!target) return;
        SceneObject::Destroy(target);
        usableAfterDestroy = Ref<SceneObject>(target) && target->GetComponent<Probe>() != nullptr;
        // Cleared so that later frames don't touch an object that is gone by then.
        target = nullptr;
    }
};

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameWithChildrenAndEmptiesRefs) {
    auto* destroyer = SceneObject::Create("destroyer")->AddComponent<Destroyer>();
    auto* victim = SceneObject::Create("victim");
    Ref<Probe> victimProbe = victim->AddComponent<Probe>(&events_, "V");
    auto* kid = SceneObject::Create("kid", victim);
    Ref<Probe> kidProbe = kid->AddComponent<Probe>(&events_, "K");
    Ref<SceneObject> victimRef = victim, kidRef = kid;
    Frame();
    Take();

    destroyer->target = victim;
    Frame();
    EXPECT_TRUE(destroyer->usableAfterDestroy);
    Log log = Take();
    // Two updates plus OnDisable and OnDestroy for both objects make 6. The assert also keeps the
    // iterator arithmetic below within the list.
    ASSERT_EQ(log.size(), 6u);
    // Both still update in the frame of the destroy; the callbacks come at its end.
    EXPECT_THAT(Log(log.begin(), log.begin() + 2), ElementsAre("V.Update", "K.Update"));
    // The order among the closing callbacks is left open; only their place after the updates is
    // fixed.
    EXPECT_THAT(Log(log.begin() + 2, log.end()),
                UnorderedElementsAre("V.OnDisable", "V.OnDestroy", "K.OnDisable", "K.OnDestroy"));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(kidRef);
    EXPECT_FALSE(victimProbe);
    EXPECT_FALSE(kidProbe);
    EXPECT_EQ(victimRef.get(), nullptr);
    EXPECT_EQ(E().FindObject("victim"), nullptr);
    // Only the destroyer is left, so the child went with its parent.
    EXPECT_EQ(E().objects().size(), 1u);
    Frame();
    EXPECT_EQ(Take(), Log{});
}

enum class FailIn { Awake, Start, Update, FixedUpdate, TimedTask, WaitCheck, DelayedCall };

// Throws at the one point chosen by the constructor. The early order makes it fail before the
// Witness is called, which shows that the rest of the frame still runs.
class Faulty : public Component {
  public:
    static constexpr int kExecutionOrder = -100;
    explicit Faulty(FailIn where) : where_(where) {}
    void Awake() override { FailIf(FailIn::Awake); }
    // The last three failures are only set up here and come later, when the engine resumes a task,
    // polls a condition or makes a delayed call.
    void Start() override {
        FailIf(FailIn::Start);
        if (where_ == FailIn::TimedTask) StartTask(FailLater());
        if (where_ == FailIn::WaitCheck) StartTask(WaitOnAFaultyCheck());
        if (where_ == FailIn::DelayedCall) Invoke(&Faulty::Explode, 0.01);
    }
    void Update() override { FailIf(FailIn::Update); }
    void FixedUpdate() override { FailIf(FailIn::FixedUpdate); }

  private:
    void FailIf(FailIn w) {
        if (where_ == w) throw std::runtime_error("boom");
    }
    TimedTask FailLater() {
        // Waiting one frame moves the throw out of Start and into the resumed task, which is
        // reported under another name.
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
    TimedTask WaitOnAFaultyCheck() {
        // The condition throws, not the task body. An int carries no message, hence "unknown
        // exception" in the expected line.
        auto check = []() -> bool { throw 7; };  // not even a std::exception
        co_await WaitUntil(check);
    }
    void Explode() { throw std::runtime_error("boom"); }
    FailIn where_;
};

class Witness : public Component {
  public:
    int updates = 0;
    void Update() override { ++updates; }
};

TEST_F(LifecycleTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    struct Case {
        FailIn where;
        std::string line;
        int count;  // a failing Update fails again each frame
    };
    // One-time callbacks are not retried after failing, so they log 1 line. Update and FixedUpdate
    // stay active and fail in each of the 5 frames, which last one fixed step each.
    const std::vector<Case> cases = {
        {FailIn::Awake, "Exception in Faulty on 'faulty' (Awake): boom", 1},
        {FailIn::Start, "Exception in Faulty on 'faulty' (Start): boom", 1},
        {FailIn::Update, "Exception in Faulty on 'faulty' (Update): boom", 5},
        {FailIn::FixedUpdate, "Exception in Faulty on 'faulty' (FixedUpdate): boom", 5},
        {FailIn::TimedTask, "Exception in Faulty on 'faulty' (timed task): boom", 1},
        {FailIn::WaitCheck, "Exception in Faulty on 'faulty' (timed task wait): unknown exception",
         1},
        {FailIn::DelayedCall, "Exception in Faulty on 'faulty' (delayed call): boom", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RestartEngine();
        // This is the fixture's captured log; clearing it keeps lines from earlier cases out of
        // the counts.
        log_.clear();
        int renders = 0;
        E().onRender = [&renders] { ++renders; };
        // For FailIn::Awake the exception is thrown during this call and must not reach the test.
        SceneObject::Create("faulty")->AddComponent<Faulty>(c.where);
        auto* witness = SceneObject::Create("witness")->AddComponent<Witness>();
        Frames(5, Engine::kFixedDeltaTime);
        EXPECT_EQ(CountLogged(c.line), c.count);
        // The total equals the expected count, so no other error was logged along the way.
        EXPECT_EQ(ErrorLines().size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(witness->updates, 5);
        EXPECT_EQ(renders, 5);
        // The callback refers to the local counter, so it is removed before that goes out of
        // scope.
        E().onRender = nullptr;
    }
}

}  // namespace
