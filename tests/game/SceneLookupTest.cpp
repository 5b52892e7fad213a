#include <gtest/gtest.h>

#include "app/bot/SceneLookup.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "support/EngineFixture.h"

namespace {

using engine::SceneObject;
using SceneLookupTest = testing_support::EngineFixture;

// After a miss the bot looks only at objects made since; a name can also appear by a rename of an
// older object, or on an object made, destroyed and made again.
TEST_F(SceneLookupTest, AMissedNameIsFoundOnceAnObjectTakesItHoweverItComes) {
    tools::SceneLookup lookup;
    for (int i = 0; i < 5; ++i) SceneObject::Create("filler");
    auto* old = SceneObject::Create("old");
    EXPECT_EQ(lookup.Find("Close"), nullptr);
    EXPECT_EQ(lookup.Find("Close"), nullptr);

    // Made after the miss, behind objects that were destroyed meanwhile.
    SceneObject::Destroy(E().FindObject("filler"));
    Frame();
    auto* made = SceneObject::Create("Close");
    EXPECT_EQ(lookup.Find("Close"), made);
    SceneObject::Destroy(made);
    Frame();
    EXPECT_EQ(lookup.Find("Close"), nullptr);

    // An object older than the miss, renamed.
    const auto renames = E().objectsRenamed();
    old->SetName("Close");
    EXPECT_EQ(lookup.Find("Close"), old);
    // Setting the same name again is no rename, and the found object stays found.
    old->SetName("Close");
    EXPECT_EQ(E().objectsRenamed(), renames + 1);
    EXPECT_EQ(lookup.Find("Close"), old);

    // The first of several in the engine's order, as FindObject gives it.
    SceneObject::Destroy(old);
    Frame();
    EXPECT_EQ(lookup.Find("Close"), nullptr);
    auto* first = SceneObject::Create("Close");
    SceneObject::Create("Close");
    EXPECT_EQ(lookup.Find("Close"), first);
    EXPECT_EQ(E().FindObject("Close"), first);
}

}  // namespace
