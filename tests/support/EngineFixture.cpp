/*
 * Gives each test an engine on a fresh temporary data folder, with test adverts, a device bridge
 * and a log captured in memory. Setup opens the folder, then starts the capture, then builds the
 * engine and hands it its services; a restart repeats only the last two steps. The folder, the
 * captured log and the opened links therefore carry over a restart, while the raw service pointers
 * are set anew. The remaining functions step the engine's clock or read back what it logged and
 * wrote.
 */
#include "support/EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/Printable.h"
#include "engine/Resources.h"
#include "engine/ports/OperatingSystem.h"

namespace testing_support {

namespace {
constexpr const char* kShippedHost = "http://127.0.0.1:8765";
}

void EngineFixture::UsePublisherHost(const std::string& host) {
    publisherHost = host;
    std::ifstream in(engine::Resources::AssetPath("Keys.json"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = kShippedHost;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + host.size()))
        text.replace(at, from.size(), host);
    std::ofstream(keysPath(), std::ios::binary | std::ios::trunc) << text;
}

engine::EngineConfig EngineFixture::MakeConfig() {
    engine::EngineConfig cfg;
    cfg.os = os_;
    cfg.dataDir = dataDir_.string();
    // Written only when absent, so a restart keeps the keys file a test has changed.
    if (!std::filesystem::exists(keysPath())) UsePublisherHost(publisherHost);
    cfg.keysPath = keysPath();
    cfg.seed = 12345;
    return cfg;
}

void EngineFixture::SetUp() {
    std::random_device rd;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("skypaw-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dataDir_);
    // As the game does at start: below the data folder no link is followed.
    std::string error;
    // A failure here leaves engine_ null; the test body is then skipped, but TearDown still runs.
    ASSERT_TRUE(os_->files().OpenDataFolder(dataDir_.string(), error)) << error;
    // Added before the engine exists, so the lines of its construction are captured too.
    sink_ = engine::EngineLog::AddSink([this](engine::LogLevel l, const std::string& s) {
        log_.push_back({l, s});
    });
    engine_ = std::make_unique<engine::Engine>(MakeConfig());
    InstallServices();
}

// Fixed seeds and no one at the screen: adverts close by themselves, as in a headless run.
void EngineFixture::InstallServices() {
    platform::TestMediationSdk::Settings m;
    m.autoClose = true;
    auto mediation = std::make_unique<platform::TestMediationSdk>(m);
    // The engine takes ownership below, so this pointer, like those to the other services, is good
    // only until the engine is destroyed.
    mediation_ = mediation.get();
    engine_->devices().InstallMediation(std::move(mediation));
    platform::TestMobileAdsSdk::Settings a;
    a.autoClose = true;
    auto mobile = std::make_unique<platform::TestMobileAdsSdk>(a);
    mobileAds_ = mobile.get();
    engine_->devices().InstallMobileAds(std::move(mobile));
    platform::DesktopJavaBridge::Options b;
    b.files = &os_->files();
    b.dataDir = dataDir_.string();
    b.storeSite = "http://store.test";
    b.packageId = "com.skypaw.bounce";
    b.localNow = [os = os_] {
        return std::chrono::floor<std::chrono::seconds>(os->LocalNow()).time_since_epoch().count();
    };
    b.wallTime = [] { return std::string("test"); };
    b.openLink = [this](const std::string& link) {
        openedLinks_.push_back(link);
        return true;
    };
    // No desktop notifications from tests, whatever bus the machine has.
    b.notify = [](const std::string&, const std::string&, std::string& why) {
        why = "tests show none";
        return false;
    };
    InstallBridge(b);
}

void EngineFixture::InstallBridge(const platform::DeviceBridgeOptions& options) {
    auto bridge = std::make_unique<platform::DesktopJavaBridge>(options);
    bridge_ = bridge.get();
    engine_->devices().InstallJavaBridge(std::move(bridge));
}

// The engine goes first, while the sink can still take its last lines; the sink holds this fixture
// and must be gone before it.
void EngineFixture::TearDown() {
    engine_.reset();
    engine::EngineLog::RemoveSink(sink_);
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

void EngineFixture::RestartEngine() {
    // Destroyed before the new one is built; assigning alone would have two engines on one data
    // folder for a while.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(MakeConfig());
    InstallServices();
}

void EngineFixture::RunSeconds(double seconds, double dt) {
    // The small slack absorbs rounding: sixty steps of 1/60 may sum to just under 1.0, and one
    // second would then take a 61st step.
    double end = engine_->time() + seconds - 1e-9;
    while (engine_->time() < end) engine_->Step(dt);
}

bool EngineFixture::Logged(const std::string& line) const { return CountLogged(line) > 0; }

bool EngineFixture::LoggedContaining(const std::string& part) const {
    return std::any_of(log_.begin(), log_.end(),
                       [&](const Line& l) { return l.text.find(part) != std::string::npos; });
}

void EngineFixture::ExpectLogPrintable(std::size_t maxBytes) const {
    for (const Line& l : log_) {
        EXPECT_LE(l.text.size(), maxBytes) << l.text.substr(0, 200);
        // Escaped text holds backslashes of its own; all else must pass unchanged.
        std::string plain = l.text;
        std::replace(plain.begin(), plain.end(), '\\', '/');
        // The limit is the line's own length, so a difference points to its characters and not to
        // its size.
        EXPECT_EQ(engine::Printable(plain, plain.size()), plain) << l.text.substr(0, 200);
    }
}

int EngineFixture::CountLogged(const std::string& line) const {
    return static_cast<int>(
        std::count_if(log_.begin(), log_.end(), [&](const Line& l) { return l.text == line; }));
}

std::vector<AnalyticsHit> EngineFixture::AnalyticsHits() const {
    std::vector<AnalyticsHit> out;
    std::ifstream in(dataDir_ / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
        // A line that is not JSON, or lacks a field read below, throws and so fails the test.
        auto j = nlohmann::json::parse(line);
        AnalyticsHit h;
        if (j.at("type") == "page_view") {
            h.kind = AnalyticsHit::Kind::PageView;
            h.page = j.at("page");
        } else {
            h.category = j.at("category");
            h.action = j.at("action");
            h.label = j.at("label");
            h.value = j.at("value");
        }
        out.push_back(std::move(h));
    }
    return out;
}

std::vector<std::string> EngineFixture::ErrorLines() const {
    std::vector<std::string> out;
    for (auto& l : log_)
        if (l.level == engine::LogLevel::Error) out.push_back(l.text);
    return out;
}

// Only a line that begins with one of these texts is dropped; one that quotes it further in is
// kept.
std::vector<std::string> EngineFixture::ErrorLinesBesideTheFeed() const {
    std::vector<std::string> out;
    for (auto& line : ErrorLines())
        if (line.rfind("Xml Download Error(", 0) != 0 &&
            line.rfind("Advert XML source was empty! From link: ", 0) != 0)
            out.push_back(line);
    return out;
}

}  // namespace testing_support
