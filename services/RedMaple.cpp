/*
 * Hands out the single advert facade, creating it when g_facade is empty, and on each call names
 * its object and marks it to survive scene loads.
 */
#include "services/RedMaple.h"

#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace services {

namespace {
engine::Ref<RedMapleAdManager> g_facade;
}

RedMapleAdManager* RedMaple::RedMapleAdInstance() {
    if (!g_facade) g_facade = engine::SceneObject::Create("")->AddComponent<RedMapleAdManager>();
    engine::SceneObject* holder = g_facade->gameObject();
    holder->SetName("RedMapleAdManager");
    engine::SceneObject::DontDestroyOnLoad(holder);
    return g_facade.get();
}

}  // namespace services
