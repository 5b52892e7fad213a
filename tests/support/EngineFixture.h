#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "platform/adsdk/TestMediationSdk.h"
#include "platform/adsdk/TestMobileAdsSdk.h"
#include "platform/headless/HeadlessSystem.h"
#include "platform/javabridge/DesktopJavaBridge.h"
#include "support/RefusingPort.h"

namespace testing_support {

// One line of analytics.jsonl, as the analytics plug-in wrote it.
struct AnalyticsHit {
    enum class Kind { Event, PageView };
    Kind kind = Kind::Event;
    std::string category, action, label;  // an event's
    std::int64_t value = 0;
    std::string page;  // a page view's
};

// A headless engine with a temporary data folder, captured log lines and exact frame steps.
class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Recreates the engine (as a restart of the app would), keeping the data folder.
    void RestartEngine();
    virtual engine::EngineConfig MakeConfig();
    // Installs the device bridge over the plug-ins with these options (the data folder, store
    // links recorded in openedLinks_, no desktop notifications); by default the C++ plug-ins.
    virtual void InstallBridge(const platform::DeviceBridgeOptions& options);

    void Frame(double dt = 1.0 / 60.0) { engine_->Step(dt); }
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine_->Step(dt);
    }
    void RunSeconds(double seconds, double dt = 1.0 / 60.0);

    // The "Keys" of every engine here: the shipped ones with the local publisher host replaced by
    // this one. By default it is a port the fixture holds without listening, so the game's
    // requests are refused at once and no host on this machine can change what a test sees.
    testsupport::RefusingPort refusingPort_;
    std::string publisherHost = refusingPort_.url();
    // Points the keys file at another host; lookups made after the next reading of the keys see it.
    void UsePublisherHost(const std::string& host);
    std::string keysPath() const { return (dataDir_ / "Keys.json").string(); }

    bool Logged(const std::string& line) const;
    bool LoggedContaining(const std::string& part) const;
    int CountLogged(const std::string& line) const;
    std::vector<std::string> ErrorLines() const;
    // Fails the test for a log line longer than maxBytes or holding a control character or a byte
    // that is not UTF-8 (what a host or the data folder could plant in the log).
    void ExpectLogPrintable(std::size_t maxBytes) const;
    // The error lines but the house-advert feed's failed fetches: a gameplay scene fetches the
    // feed at start, from a host that here does not serve it.
    std::vector<std::string> ErrorLinesBesideTheFeed() const;
    // What the analytics plug-in has written to the data folder, oldest first.
    std::vector<AnalyticsHit> AnalyticsHits() const;

    engine::Engine& E() { return *engine_; }
    // The operating system the engine sees; it outlives restarts, as the device would.
    platform::HeadlessSystem& OS() { return *os_; }
    // The test-mode advert networks and the desktop bridge installed in the engine (the C++
    // plug-ins' bridge: only when InstallBridge is not replaced).
    platform::TestMediationSdk& Mediation() { return *mediation_; }
    platform::TestMobileAdsSdk& MobileAds() { return *mobileAds_; }
    platform::DesktopJavaBridge& Bridge() { return *bridge_; }
    // Links the bridge's plug-ins asked to open.
    std::vector<std::string> openedLinks_;

    std::filesystem::path dataDir_;
    std::shared_ptr<platform::HeadlessSystem> os_ = std::make_shared<platform::HeadlessSystem>();
    std::unique_ptr<engine::Engine> engine_;
    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    std::vector<Line> log_;

  private:
    void InstallServices();
    int sink_ = 0;
    platform::TestMediationSdk* mediation_ = nullptr;
    platform::TestMobileAdsSdk* mobileAds_ = nullptr;
    platform::DesktopJavaBridge* bridge_ = nullptr;
};

}  // namespace testing_support
