/*
 * Equips an engine with its test advert networks and one device bridge, and formats the summary of
 * a run. InstallGameServices builds each service, keeps a raw pointer where it needs one for
 * counting, and moves the object into the engine's devices. The bridge is either the Java one or
 * the C++ one; the second also steps in when the first is optional and cannot start. The callbacks
 * returned read the installed objects later, so they must not be called once those are gone.
 * RunSummary combines a tally with the consent state and the error count.
 */
#include "app/GameServices.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/AppFacts.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/ports/OperatingSystem.h"
#include "platform/adsdk/TestMediationSdk.h"
#include "platform/adsdk/TestMobileAdsSdk.h"
#include "platform/javabridge/DesktopJavaBridge.h"
#ifdef SKYPAW_HAVE_JVM
#include <filesystem>

#include "platform/jvm/JvmJavaBridge.h"
#endif
#include "promo/BQConsentForm.h"
#include "services/PluginInterface.h"

namespace app {

// Fixed when the program is built; true does not promise that a virtual machine will start.
bool HaveJvmBridge() {
#ifdef SKYPAW_HAVE_JVM
    return true;
#else
    return false;
#endif
}

namespace {

#ifdef SKYPAW_HAVE_JVM
// The plug-ins' jar lies beside the program, as the build and an install put it.
std::string PluginsJar() {
    // The error_code overload reports failure without throwing; the bare file name is then used,
    // relative to the working directory. A program at /opt/game/skypaw gives
    // /opt/game/skypaw-plugins.jar.
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("skypaw-plugins.jar")
              : (self.parent_path() / "skypaw-plugins.jar").string();
}

// The bridge over the virtual machine, or null (with the reason logged) when it cannot start.
std::unique_ptr<platform::JvmJavaBridge> StartJvmBridge(const platform::DeviceBridgeOptions& b,
                                                        bool required) {
    platform::JvmJavaBridge::Options o;
    o.device = b;
    o.vm.classPath = {PluginsJar()};
    std::string error;
    auto bridge = platform::JvmJavaBridge::Create(o, error);
    if (!bridge) {
        // With required set, a failure ends the set-up here; otherwise the null tells
        // InstallGameServices to go on to the C++ bridge.
        if (required) throw std::runtime_error("--bridge jvm: " + error);
        engine::EngineLog::LogWarning("No Java virtual machine (" + error +
                                      "); the device bridge runs on the C++ plug-ins");
        return nullptr;
    }
    engine::EngineLog::Log(
        "Device bridge: Java plug-ins on " + bridge->machine().version() + ", started in " +
        std::to_string(std::lround(bridge->machine().startSeconds() * 1000)) + " ms");
    return bridge;
}
#endif

}  // namespace

tools::PlayObserver::Sources InstallGameServices(engine::Engine& e, bool autoClose,
                                                 std::uint64_t seed, ReminderNotifier notify,
                                                 BridgeKind bridgeKind) {
    platform::TestMediationSdk::Settings m;
    m.autoClose = autoClose;
    m.seed = seed;
    auto mediation = std::make_unique<platform::TestMediationSdk>(m);
    // Taken before the move, which leaves mediation null; the counting callbacks below use it.
    const platform::TestMediationSdk* sdk = mediation.get();
    e.devices().InstallMediation(std::move(mediation));
    platform::TestMobileAdsSdk::Settings a;
    a.autoClose = autoClose;
    // Gives the two networks different seeds.
    a.seed = seed + 1;
    e.devices().InstallMobileAds(std::make_unique<platform::TestMobileAdsSdk>(a));
    platform::DesktopJavaBridge::Options b;
    b.files = &e.os().files();
    b.dataDir = e.dataDir();
    try {
        b.storeSite = services::PluginInterface::GetKey("Publisher/StoreSite");
        e.app().storeSite = b.storeSite;
    } catch (const std::exception& ex) {
        // Store pages then go nowhere; the game itself does not need them.
        engine::EngineLog::LogWarning(std::string("No store site for store links: ") + ex.what());
    }
    b.packageId = e.app().identifier;
    // The callbacks hold the engine by reference, so it has to outlive their use. This one counts
    // whole seconds of local time, rounded down: 59.9 becomes 59.
    b.localNow = [&e] {
        return std::chrono::floor<std::chrono::seconds>(e.os().LocalNow())
            .time_since_epoch()
            .count();
    };
    b.wallTime = [&e] {
        const auto t = std::chrono::system_clock::to_time_t(e.os().Now());
        std::tm utc{};
        gmtime_r(&t, &utc);
        // With a four-digit year the text takes 20 characters and a terminator, so it fits.
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
        return std::string(buf);
    };
    b.openLink = [&e](const std::string& link) { return e.app().OpenURL(link); };
    b.notify = std::move(notify);

    using engine::AdFormat;
    tools::PlayObserver::Sources s;
    s.interstitials = [sdk] { return sdk->told(AdFormat::Interstitial, "show"); };
    s.rewarded = [sdk] {
        return sdk->told(AdFormat::Incentivized, "incentivized_result_complete");
    };
#ifdef SKYPAW_HAVE_JVM
    if (bridgeKind != BridgeKind::Cpp) {
        // StartJvmBridge takes b by const reference and copies it, so on null its callbacks are
        // still there for the C++ bridge below. Returning inside the branch keeps a second bridge
        // from being installed.
        if (auto jvm = StartJvmBridge(b, bridgeKind == BridgeKind::Jvm)) {
            platform::JvmJavaBridge* bridge = jvm.get();
            e.devices().InstallJavaBridge(std::move(jvm));
            s.analytics = [bridge] { return bridge->AnalyticsLines(); };
            s.reminders = [bridge] { return bridge->ScheduledReminders(); };
            return s;
        }
    }
#else
    // JvmIfAvailable passes this test and gets the C++ bridge.
    if (bridgeKind == BridgeKind::Jvm)
        throw std::runtime_error("--bridge jvm: this build found no Java virtual machine");
#endif
    auto desktopBridge = std::make_unique<platform::DesktopJavaBridge>(b);
    platform::DesktopJavaBridge* bridge = desktopBridge.get();
    e.devices().InstallJavaBridge(std::move(desktopBridge));
    engine::EngineLog::Log("Device bridge: C++ plug-ins");
    s.analytics = [bridge] { return bridge->analytics().linesWritten(); };
    s.reminders = [bridge] { return static_cast<long>(bridge->notifications().schedule().size()); };
    return s;
}

std::string RunSummary(long frames, double gameSeconds, double wallSeconds,
                       const tools::PlayTally& g) {
    // ordered_json keeps the keys in the order they are added; the plain json type would sort them
    // by name.
    nlohmann::ordered_json j;
    j["frames"] = frames;
    // Rounds to thousandths: 12.34567 becomes 12345.67, then 12346, then 12.346.
    j["game_seconds"] = std::round(gameSeconds * 1000.0) / 1000.0;
    j["wall_seconds"] = std::round(wallSeconds * 1000.0) / 1000.0;
    // A run with no measured time reports 0 instead of dividing by zero; 3600 frames in 61 seconds
    // give about 59.02, so 59.
    j["fps"] = wallSeconds > 0 ? std::round(static_cast<double>(frames) / wallSeconds) : 0.0;
    j["plays"] = g.plays;
    j["respawns"] = g.respawns;
    j["best_score"] = g.bestScore;
    j["total_score"] = g.totalScore;
    j["coins"] = g.coins;
    j["smashed"] = g.smashed;
    j["powerups"] = g.powerups;
    j["unlocks"] = g.unlocks;
    using promo::BQConsentForm;
    // The order matters: isInEEAOrUnknown is read only once downloadedEEALocation is set, so a
    // place not yet known is not reported as inside.
    j["region"] = !BQConsentForm::downloadedEEALocation ? "unknown"
                  : BQConsentForm::isInEEAOrUnknown     ? "inside"
                                                        : "outside";
    j["consent"] = !BQConsentForm::hasPickedConsent()        ? "none"
                   : BQConsentForm::personalisedAdsAllowed() ? "yes"
                                                             : "no";
    j["adverts_allowed"] = BQConsentForm::AdvertsAllowed();
    j["interstitials"] = g.interstitials;
    j["rewarded"] = g.rewarded;
    j["analytics"] = g.analytics;
    j["reminders"] = g.reminders;
    j["errors"] = engine::EngineLog::ErrorCount();
    // Without an indent argument dump adds no line breaks, which keeps the summary on one line.
    return j.dump();
}

}  // namespace app
