/*
 * Creates each service at its first request and answers lookups in a JSON tree of configuration
 * keys. The service getters share CreateOnce, which fills a static reference and returns its
 * pointer, while the platform object is a plain heap object without a scene object. GetKey and
 * GetArray load the tree if it is absent, split the path at its slashes and walk down one object
 * per segment through Step, which throws on a missing member. The tree and the references are
 * process-wide state, so they do not belong to any one scene.
 */
#include "services/PluginInterface.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "engine/EngineLog.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "promo/BQHouseAdManager.h"
#include "services/GoogleAds.h"
#include "services/GoogleAdsVideo.h"
#include "services/GoogleAnalytics.h"
#include "services/GoogleAnalyticsAndroid.h"
#include "services/HeyZapManager.h"
#include "services/NativeManager.h"
#include "services/NativeManagerAndroid.h"
#include "services/NativeManagerIOS.h"
#include "services/PluginInterfaceAndroid.h"

namespace services {

// Defined here, where PluginInterfaceAndroid is a complete type: the unique_ptr needs that to
// delete its object, and the header only declares the class.
std::unique_ptr<PluginInterfaceAndroid> PluginInterface::instance;
engine::Ref<GoogleAnalytics> PluginInterface::googleAnalyticsInstance;
engine::Ref<GoogleAdsVideo> PluginInterface::adVideosInstance;
engine::Ref<GoogleAds> PluginInterface::adInstance;
engine::Ref<HeyZapManager> PluginInterface::heyZapInstance;
engine::Ref<PluginInterface::BQHouseAdManager> PluginInterface::m_HouseAdInstance;
engine::Ref<NativeManager> PluginInterface::nativeInstance;

namespace {
// The parsed "Keys" resource, once loaded.
std::optional<nlohmann::json> loadedKeys;

// The component's creation handler runs while it is attached, before the object is named.
template <typename Attached, typename Field>
Field* CreateOnce(engine::Ref<Field>& field, const char* objectName) {
    if (!field) {
        auto* holder = engine::SceneObject::Create("");
        // The field is still empty while AddComponent runs, so a creation handler must not ask for
        // its own service through the getter: that call would build a second holder.
        field = holder->AddComponent<Attached>();
        holder->SetName(objectName);
        engine::SceneObject::DontDestroyOnLoad(holder);
    }
    return field.get();
}
// The list starts with one empty segment, so an empty path looks for a member with an empty name
// instead of returning the root.
std::vector<std::string> SplitPath(const std::string& path) {
    // Every "/" splits, so "a//b" and "/a" hold empty segments.
    std::vector<std::string> out(1);
    for (char c : path) {
        if (c == '/')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// The shape of the keys without their values: unit and tracking keys stay out of the log.
nlohmann::json Outline(const nlohmann::json& node) {
    // Member names are kept and their values replaced recursively: {"A":{"k":"x","n":[1,2]}}
    // becomes {"A":{"k":"string","n":"[2 items]"}}.
    if (node.is_object()) {
        nlohmann::json o = nlohmann::json::object();
        for (auto& [k, v] : node.items()) o[k] = Outline(v);
        return o;
    }
    if (node.is_array()) {
        // Appended rather than "[" + ...: GCC 12 sees a false overlap in that form under -O2.
        std::string outline = "[";
        outline += std::to_string(node.size());
        outline += " items]";
        return outline;
    }
    return node.type_name();
}

// A node that is no object fails like a missing member, so a path that runs on past a text value
// also gets the error with the full path in it. The returned reference points into the tree and
// must not be kept across LoadKeys or ForgetKeys.
const nlohmann::json& Step(const nlohmann::json& node, const std::string& segment,
                           const std::string& path) {
    if (!node.is_object() || !node.contains(segment))
        throw std::runtime_error("Keys: no \"" + segment + "\" on the path \"" + path + "\"");
    return node.at(segment);
}
}  // namespace

void PluginInterface::LoadKeys() {
    std::string text = engine::Resources::LoadText("Keys");
    // With the last argument false, bad text gives a discarded value instead of a parse exception,
    // and the next line turns that into the runtime_error callers expect.
    nlohmann::json tree = nlohmann::json::parse(text, nullptr, false);
    if (tree.is_discarded()) throw std::runtime_error("Keys: the resource is not valid JSON");
    // Stored only after the check: a failed reload keeps the earlier tree, and a failed first load
    // leaves none, so the next lookup tries again.
    loadedKeys = std::move(tree);
    engine::EngineLog::Log("Keys: " + Outline(*loadedKeys).dump());
}

bool PluginInterface::KeysLoaded() { return loadedKeys.has_value(); }

void PluginInterface::ForgetKeys() { loadedKeys.reset(); }

std::string PluginInterface::GetKey(const std::string& path) {
    if (!loadedKeys) LoadKeys();
    const nlohmann::json* node = &*loadedKeys;
    for (const auto& segment : SplitPath(path)) node = &Step(*node, segment, path);
    // Values are not converted: a member holding 5 throws, while "5" is returned. The result is a
    // copy, so it outlives the tree.
    if (!node->is_string()) throw std::runtime_error("Keys: \"" + path + "\" is not a text value");
    return node->get<std::string>();
}

std::optional<nlohmann::json> PluginInterface::GetArray(const std::string& path) {
    if (!loadedKeys) LoadKeys();
    const nlohmann::json* node = &*loadedKeys;
    auto segments = SplitPath(path);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        bool last = i + 1 == segments.size();
        // For "A/B/C", a missing C gives nullopt, but a missing B, or a B that is no object, falls
        // through to Step and throws. A member that is present but null is not treated as missing;
        // it fails the array check below.
        if (last && node->is_object() && !node->contains(segments[i])) {
            engine::EngineLog::Log("Keys: " + path + " -> (none)");
            return std::nullopt;
        }
        node = &Step(*node, segments[i], path);
        engine::EngineLog::Log("Keys: " + path + " -> " + Outline(*node).dump());
    }
    if (!node->is_array()) throw std::runtime_error("Keys: \"" + path + "\" is not an array");
    return *node;
}

std::string PluginInterface::GetPackageName() { return GetKey("BaseLibrary/AndroidPackage"); }

PluginInterface::GoogleAnalytics* PluginInterface::GoogleAnalyticsInstance() {
    return CreateOnce<GoogleAnalyticsAndroid>(googleAnalyticsInstance, "googleAnalyticsManager");
}

PluginInterface::HeyZapManager* PluginInterface::HeyZapInstance() {
    return CreateOnce<HeyZapManager>(heyZapInstance, "HeyZapManager");
}

PluginInterface::BQHouseAdManager* PluginInterface::HouseAdInstance() {
    return CreateOnce<BQHouseAdManager>(m_HouseAdInstance, "BQHouseAdManager");
}

PluginInterfaceAndroid* PluginInterface::Instance() {
    if (!instance) instance = std::make_unique<PluginInterfaceAndroid>();
    return instance.get();
}

PluginInterface::GoogleAdsVideo* PluginInterface::GoogleAdsVideosInstance() {
    return CreateOnce<GoogleAdsVideo>(adVideosInstance, "GoogleAdsVideoManager");
}

PluginInterface::GoogleAds* PluginInterface::GoogleAdsInstance() {
    return CreateOnce<GoogleAds>(adInstance, "GoogleAdManager");
}

PluginInterface::NativeManager* PluginInterface::NativeInstance() {
    // The Android type is attached, but it is stored and returned as the base type, so callers do
    // not depend on the platform class.
    return CreateOnce<NativeManagerAndroid>(nativeInstance, "BQNativeManager");
}

}  // namespace services
