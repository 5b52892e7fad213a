#include "services/PluginInterface.h"

#include "engine/SceneObject.h"

namespace services {

engine::Ref<GoogleAnalytics> PluginInterface::googleAnalyticsInstance;
engine::Ref<HeyZapManager> PluginInterface::heyZapInstance;

namespace {
// The component's creation handler runs while it is attached, before the object is named.
template <typename Attached, typename Field>
Field* CreateOnce(engine::Ref<Field>& field, const char* objectName) {
    if (!field) {
        auto* holder = engine::SceneObject::Create("");
        field = holder->AddComponent<Attached>();
        holder->SetName(objectName);
        engine::SceneObject::DontDestroyOnLoad(holder);
    }
    return field.get();
}
}  // namespace

PluginInterface::GoogleAnalytics* PluginInterface::GoogleAnalyticsInstance() {
    return CreateOnce<GoogleAnalyticsAndroid>(googleAnalyticsInstance, "googleAnalyticsManager");
}

PluginInterface::HeyZapManager* PluginInterface::HeyZapInstance() {
    return CreateOnce<HeyZapManager>(heyZapInstance, "HeyZapManager");
}

}  // namespace services
