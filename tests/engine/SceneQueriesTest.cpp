#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/UISystem.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A small class tree: two kinds of part under one base, and an unrelated component.
class QueryPart : public Component {};
class QueryWheel : public QueryPart {};
class QueryLight : public QueryPart {};
class QuerySticker : public Component {};
class QueryHolder {
  public:
    virtual ~QueryHolder() = default;
};
class QueryHeldWheel : public QueryWheel, public QueryHolder {};

using SceneQueriesTest = testing_support::EngineFixture;

TEST_F(SceneQueriesTest, GetComponentAnswersAsADynamicCastWouldForEveryOrderAndAfterDestroys) {
    // Each object twice, so the second query of every pair of classes is answered from memory.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto* plain = SceneObject::Create("plain");
        auto* sticker = plain->AddComponent<QuerySticker>();
        auto* car = SceneObject::Create("car");
        car->AddComponent<QuerySticker>();
        auto* light = car->AddComponent<QueryLight>();
        auto* wheel = car->AddComponent<QueryWheel>();
        auto* cart = SceneObject::Create("cart");
        auto* held = cart->AddComponent<QueryHeldWheel>();

        EXPECT_EQ(plain->GetComponent<QuerySticker>(), sticker);
        EXPECT_EQ(plain->GetComponent<QueryPart>(), nullptr);
        EXPECT_EQ(plain->GetComponent<QueryWheel>(), nullptr);
        EXPECT_EQ(plain->GetComponent<QueryHolder>(), nullptr);
        // The first component of the class asked for, a base class finding either kind.
        EXPECT_EQ(car->GetComponent<QueryPart>(), light);
        EXPECT_EQ(car->GetComponent<QueryWheel>(), wheel);
        EXPECT_EQ(car->GetComponent<QueryLight>(), light);
        EXPECT_EQ(car->GetComponent<QueryHeldWheel>(), nullptr);
        // Through the second base, and down past it.
        EXPECT_EQ(cart->GetComponent<QueryHolder>(), static_cast<QueryHolder*>(held));
        EXPECT_EQ(cart->GetComponent<QueryWheel>(), held);
        EXPECT_EQ(cart->GetComponent<QueryPart>(), held);
        EXPECT_EQ(cart->GetComponent<QueryLight>(), nullptr);

        SceneObject::DestroyComponent(light);
        EXPECT_EQ(car->GetComponent<QueryPart>(), wheel);
        EXPECT_EQ(car->GetComponent<QueryLight>(), nullptr);
        for (auto* o : {plain, car, cart}) SceneObject::Destroy(o);
        Frame();
    }
}

TEST_F(SceneQueriesTest, DestroysInTheMiddleKeepTheListInOrderAndDetachFromLivingParents) {
    const std::size_t base = E().objects().size();
    std::vector<Ref<SceneObject>> made;
    SceneObject* parent = SceneObject::Create("parent");
    for (int i = 0; i < 8; ++i)
        made.emplace_back(
            SceneObject::Create("item" + std::to_string(i), i % 2 ? parent : nullptr));
    SceneObject::Destroy(made[3].get());
    SceneObject::Destroy(made[6].get());
    Frame();
    // Another destroy after the first compaction, before the earlier holes.
    SceneObject::Destroy(made[1].get());
    Frame();

    std::vector<std::string> names;
    for (std::size_t i = base; i < E().objects().size(); ++i)
        names.push_back(E().objects()[i]->name());
    EXPECT_EQ(names,
              (std::vector<std::string>{"parent", "item0", "item2", "item4", "item5", "item7"}));
    for (std::size_t i = 0; i < E().objects().size(); ++i) EXPECT_EQ(E().objects()[i]->slot(), i);
    EXPECT_EQ(parent->transform().childCount(), 2);  // item5 and item7 are left
    for (int i : {1, 3, 6}) EXPECT_FALSE(made[static_cast<std::size_t>(i)]);
    EXPECT_EQ(E().FindObject("item5"), made[5].get());
    EXPECT_EQ(E().FindObject("item3"), nullptr);
    // Only the newest objects, when asked to look at no more.
    EXPECT_EQ(E().FindObject("item0", 2), nullptr);
    EXPECT_EQ(E().FindObject("item5", 2), made[5].get());
}

TEST_F(SceneQueriesTest, CanvasesComeInTheOrderOfTheirObjectsAndOnlyTheFirstOfAnObjectCounts) {
    const std::size_t before = E().ui().Canvases().size();
    auto* early = SceneObject::Create("early");
    auto* late = SceneObject::Create("late");
    auto* lateCanvas = late->AddComponent<Canvas>();
    // Added later to an older object: still ahead of the later object's canvas.
    auto* earlyCanvas = early->AddComponent<Canvas>();
    auto* twice = SceneObject::Create("twice");
    auto* off = twice->AddComponent<Canvas>();
    twice->AddComponent<Canvas>();
    off->SetEnabled(false);
    auto* inner = SceneObject::Create("inner", early);
    inner->AddComponent<Canvas>();
    auto* ranked = SceneObject::Create("ranked");
    auto* first = ranked->AddComponent<Canvas>();
    first->sortingOrder = -1;

    // By sorting order first, then as the objects were made; the disabled first canvas of
    // "twice" hides its second, and the inner canvas draws as part of the outer one.
    std::vector<Canvas*> got = E().ui().Canvases();
    auto at = [&](Canvas* c) { return std::find(got.begin(), got.end(), c) - got.begin(); };
    ASSERT_EQ(got.size(), before + 3);
    EXPECT_LT(at(first), at(earlyCanvas));
    EXPECT_EQ(at(earlyCanvas) + 1, at(lateCanvas));

    SceneObject::Destroy(early);
    Frame();
    got = E().ui().Canvases();
    ASSERT_EQ(got.size(), before + 2);
    EXPECT_LT(at(first), at(lateCanvas));
}

}  // namespace
