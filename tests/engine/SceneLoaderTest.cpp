/*
 * Steps the engine frame by frame around scene loads and checks when a load takes effect, what
 * outlives it and what is built anew. The fixture registers two scene builders that each add their
 * name to built_ and create one object called the scene name plus "Scenery", so either trace tells
 * which scene was built. A load call only makes a request, so a test has to run Frame() before it
 * looks at the result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ref.h"
#include "engine/SceneLoader.h"
#include "engine/SceneObject.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Counts in an int that the test owns, so the number can still be read once the component is gone.
// That int must outlive the component.
class Counted : public Component {
  public:
    explicit Counted(int* destroyed) : destroyed_(destroyed) {}
    void OnDestroy() override { ++*destroyed_; }

  private:
    int* destroyed_;
};

class SceneLoaderTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The builder runs long after this loop has ended, so the lambda below keeps its own copy
        // of name.
        for (std::string name : {"Level", "Other"})
            E().scenes().Register(name, [this, name] {
                built_.push_back(name);
                SceneObject::Create(name + "Scenery");
            });
    }
    SceneLoader& Scenes() { return E().scenes(); }

    std::vector<std::string> built_;
};

TEST_F(SceneLoaderTest, KeptObjectSurvivesLoadsWhileTheRestIsRebuilt) {
    Scenes().LoadScene("Level");
    Frame();
    ASSERT_EQ(built_, std::vector<std::string>{"Level"});

    int keptDestroyed = 0, looseDestroyed = 0;
    auto* keeper = SceneObject::Create("Keeper");
    auto* badge = SceneObject::Create("Badge", keeper);
    badge->AddComponent<Counted>(&keptDestroyed);
    SceneObject::DontDestroyOnLoad(badge);  // marks the root
    Ref<SceneObject> keeperRef = keeper, badgeRef = badge;

    struct Step {
        const char* name;
        std::function<void(SceneLoader&)> load;
        const char* scene;
    };
    const std::vector<Step> steps = {
        {"reload", [](SceneLoader& s) { s.ReloadActive(); }, "Level"},
        {"load other", [](SceneLoader& s) { s.LoadScene("Other"); }, "Other"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        std::size_t builds = built_.size();
        // In the first step this is the original "LevelScenery", in the second the copy that the
        // reload built. The Ref turns false once its object is destroyed.
        Ref<SceneObject> oldScenery = E().FindObject(Scenes().activeScene() + "Scenery");
        auto* loose = SceneObject::Create("Loose");
        loose->AddComponent<Counted>(&looseDestroyed);
        Ref<SceneObject> looseRef = loose;
        // The counter runs on through both steps (0 to 1, then 1 to 2), so each step compares with
        // its own starting value.
        int looseBefore = looseDestroyed;

        step.load(Scenes());
        // Nothing happens before the end of the frame.
        EXPECT_TRUE(oldScenery);
        EXPECT_EQ(built_.size(), builds);
        Frame();

        EXPECT_EQ(built_.size(), builds + 1);
        EXPECT_EQ(built_.back(), step.scene);
        EXPECT_EQ(Scenes().activeScene(), step.scene);
        EXPECT_FALSE(oldScenery);
        EXPECT_FALSE(looseRef);
        EXPECT_EQ(looseDestroyed, looseBefore + 1);
        EXPECT_NE(E().FindObject(std::string(step.scene) + "Scenery"), nullptr);
        EXPECT_TRUE(keeperRef);
        EXPECT_TRUE(badgeRef);
        EXPECT_EQ(keptDestroyed, 0);
        EXPECT_TRUE(keeper->keptAcrossLoads());
    }
    // Kept is not immortal; and the counter it writes to lives only as long as this test.
    SceneObject::Destroy(keeper);
    // Destroying the parent takes the badge with it, which is why its counter goes to 1.
    Frame();
    EXPECT_FALSE(badgeRef);
    EXPECT_EQ(keptDestroyed, 1);
}

TEST_F(SceneLoaderTest, AsyncLoadIsDoneAFewFramesLaterAndThenTheSceneIsActive) {
    Scenes().LoadScene("Level");
    Frame();
    auto op = Scenes().LoadSceneAsync("Other");
    ASSERT_NE(op, nullptr);
    int frames = 0;
    // The limit of 30 frames turns a load that never finishes into a failed assertion instead of
    // an endless loop.
    while (!op->isDone && frames < 30) {
        EXPECT_EQ(Scenes().activeScene(), "Level");
        EXPECT_EQ(E().FindObject("OtherScenery"), nullptr);
        Frame();
        ++frames;
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_GE(frames, 2);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(Scenes().activeScene(), "Other");
    EXPECT_NE(E().FindObject("OtherScenery"), nullptr);
    EXPECT_EQ(E().FindObject("LevelScenery"), nullptr);
}

TEST_F(SceneLoaderTest, AsyncLoadsGoInPriorityOrder) {
    // The lower priority is asked for first, so the order of the requests cannot account for the
    // result.
    auto low = Scenes().LoadSceneAsync("Level", 1);
    auto high = Scenes().LoadSceneAsync("Other", 5);
    int highDoneAt = -1, lowDoneAt = -1;
    for (int f = 1; f <= 30 && lowDoneAt < 0; ++f) {
        Frame();
        if (high->isDone && highDoneAt < 0) highDoneAt = f;
        if (low->isDone && lowDoneAt < 0) lowDoneAt = f;
    }
    ASSERT_GT(highDoneAt, 0);
    ASSERT_GT(lowDoneAt, 0);
    EXPECT_LT(highDoneAt, lowDoneAt);
    EXPECT_EQ(built_, (std::vector<std::string>{"Other", "Level"}));
    // Both loads are carried out, and the one that finishes last leaves its scene active.
    EXPECT_EQ(Scenes().activeScene(), "Level");
}

TEST_F(SceneLoaderTest, UnknownSceneThrowsAndChangesNothing) {
    Scenes().LoadScene("Level");
    Frame();
    EXPECT_THROW(Scenes().LoadScene("Nowhere"), std::runtime_error);
    EXPECT_THROW(Scenes().LoadSceneAsync("Nowhere", 3), std::runtime_error);
    // The throw comes from the call itself; these frames give a load queued in spite of it time to
    // show up in built_.
    Frames(5);
    EXPECT_EQ(built_, std::vector<std::string>{"Level"});
    EXPECT_EQ(Scenes().activeScene(), "Level");
}

}  // namespace
