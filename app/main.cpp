// skypaw: picks a front end, runs the game and, headless, prints the run's summary line.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "app/CommandLine.h"
#include "app/GameServices.h"
#include "app/ReminderAgentStart.h"
#include "content/scenes/Scenes.h"
#include "engine/AppFacts.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/PreferenceStore.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/ports/OperatingSystem.h"
#include "game/GameManager.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/headless/HeadlessSystem.h"
#include "platform/javabridge/DesktopNotifier.h"
#ifdef SKYPAW_HAVE_DESKTOP
#include "platform/desktop/DesktopRunner.h"
#include "platform/desktop/DesktopSystem.h"
#endif
#include "app/bot/AutoplayBot.h"
#include "app/stats/PlayObserver.h"

namespace {

// Ctrl+C, a polite kill or the terminal closing ends the run at the next frame, through the usual
// quit, so progress is saved.
volatile std::sig_atomic_t g_stopRequested = 0;
void RequestStop(int) { g_stopRequested = 1; }

void InstallStopSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, RequestStop);
}

// A person at the window opens links in the desktop's browser; a bot, a screenshot run or a
// headless run only records them.
std::shared_ptr<engine::OperatingSystem> PickOperatingSystem(
    [[maybe_unused]] const app::CommandLine& cl) {
#ifdef SKYPAW_HAVE_DESKTOP
    if (!cl.headless && !cl.autoplay && cl.screenshot.empty())
        return std::make_shared<platform::DesktopSystem>();
#endif
    return std::make_shared<platform::HeadlessSystem>();
}

// Reads the store without writing anything: no folder or file is made, nothing damaged is moved.
int PrintPrefs(const app::CommandLine& cl) {
    platform::HeadlessSystem os;
    const std::string dir = cl.dataDir.empty() ? os.DefaultDataFolder() : cl.dataDir;
    engine::PreferenceStore store(
        os.OpenStore(dir + "/prefs.db", engine::KeyValueStore::Access::ReadOnly));
    if (!store.problem().empty()) return 1;  // the store has said why on the standard error
    // The game's progress first, in the order of its table of saved keys, then the catalogue
    // items' ownership by position, then whatever else is stored, by key.
    auto entries = store.Entries();
    auto place = [](const std::string& key) -> std::pair<int, long> {
        const auto table = game::GameManager::SavedKeys();
        for (std::size_t i = 0; i < table.size(); ++i)
            if (key == table[i].key) return {0, static_cast<long>(i)};
        const std::string suffix = game::GameManager::kUnlockedSuffix;
        const std::size_t digits = key.size() - std::min(key.size(), suffix.size());
        if (digits > 0 && digits <= 6 && key.compare(digits, std::string::npos, suffix) == 0 &&
            key.find_first_not_of("0123456789") == digits)
            return {1, std::stol(key.substr(0, digits))};
        return {2, 0};
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const auto& a, const auto& b) { return place(a.first) < place(b.first); });
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [key, value] : entries) {
        if (std::holds_alternative<int>(value))
            j[key] = std::get<int>(value);
        else
            j[key] = std::get<std::string>(value);
    }
    // Stored texts can come from outside (downloaded feeds); bytes that are not UTF-8 print as
    // U+FFFD.
    std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    return 0;
}

// A keys file given on the command line must exist and hold JSON; otherwise every service would
// quietly run without its keys.
bool CheckKeysFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "--keys: cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!nlohmann::json::accept(text.str())) {
        error = "--keys: " + path + " is not JSON";
        return false;
    }
    return true;
}

// --tuning: a tuning.json, or a folder whose designer files replace the shipped ones. Nothing
// there to read is an error, or the run would quietly measure the shipped tuning.
bool ReplaceTuning(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        if (!fs::is_regular_file(path, ec)) {
            error = "--tuning: cannot read " + path;
            return false;
        }
        engine::Resources::Replace("tuning.json", path);
        return true;
    }
    bool any = false;
    for (const char* name : {"tuning.json", "rings.json", "catalogue.json"}) {
        const fs::path file = fs::path(path) / name;
        if (!fs::is_regular_file(file, ec)) continue;
        engine::Resources::Replace(name, file.string());
        any = true;
    }
    if (!any) error = "--tuning: " + path + " holds no tuning.json, rings.json or catalogue.json";
    return any;
}

// --player: the bot's skill and habits; a file that cannot be read or used is an error, or the
// run would quietly play the default player.
bool ReadPlayer(const std::string& path, tools::AutoplayBot::Settings& settings,
                std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "--player: cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        settings = tools::AutoplayBot::Settings::Parse(text.str());
    } catch (const std::runtime_error& e) {
        error = "--player: " + path + ": " + e.what();
        return false;
    }
    return true;
}

void PrintSummary(const platform::HeadlessRunner::Result& r, const tools::PlayTally& g) {
    std::cout << app::RunSummary(r.frames, r.gameSeconds, r.wallSeconds, g) << std::endl;
}

engine::EngineConfig MakeConfig(const app::CommandLine& cl) {
    engine::EngineConfig cfg;
    cfg.os = PickOperatingSystem(cl);
    cfg.dataDir = cl.dataDir.empty() ? cfg.os->DefaultDataFolder() : cl.dataDir;
    cfg.keysPath = cl.keys;
    cfg.offline = cl.offline;
    cfg.seed = cl.seedGiven ? cl.seed : std::random_device{}();
    return cfg;
}

// The folder, this process's hold on it, then the log file, so that what the engine finds while
// it starts (a damaged store) is in the log. False when another copy of the game holds it: it
// would write its stale progress over this one's.
// The folder's own name may be a link (a folder moved to another disk): it is resolved once here,
// `dir` becomes the resolved path, and nothing below it is reached through a link.
bool TakeDataFolder(const std::shared_ptr<engine::OperatingSystem>& os, std::string& dir,
                    std::unique_ptr<engine::FileSystem::Lock>& lock) {
    engine::FileSystem& files = os->files();
    std::string error;
    auto resolved = files.OpenDataFolder(dir, error);
    if (!resolved) throw std::runtime_error("no data folder: " + error);
    dir = *resolved;
    switch (files.TakeLock(dir + "/skypaw.lock", lock, error)) {
        case engine::FileSystem::LockResult::Taken:
            break;
        case engine::FileSystem::LockResult::HeldElsewhere:
            std::cerr << "skypaw: the game is already running with the data folder " << dir << "\n";
            return false;
        case engine::FileSystem::LockResult::Failed:
            // A folder that cannot be written (read-only, full) still holds the progress: the
            // game plays on it and says it cannot be saved, and nothing here can overwrite
            // another copy's saves.
            std::cerr << "skypaw: " << error << "; playing without saving\n";
            break;
    }
    try {
        // Each line says when, in the device's local time with its offset.
        engine::EngineLog::AddSink(engine::EngineLog::FileSink(
            dir + "/skypaw.log", files, [os = std::weak_ptr<engine::OperatingSystem>(os)] {
                auto system = os.lock();
                if (!system) return std::string();
                const auto now = system->Now();
                return engine::EngineLog::TimeStamp(now, system->ZoneAt(now).utcOffset);
            }));
    } catch (const std::exception& ex) {
        std::cerr << "skypaw: no log file: " << ex.what() << "\n";
    }
    // Writes a killed process never renamed into place (no other copy runs here now; the
    // reminders agent's own are kept while it runs).
    files.RemoveLeftoverWrites(dir);
    return true;
}

int RunHeadless(engine::Engine& e, const app::CommandLine& cl, tools::AutoplayBot* bot,
                tools::PlayObserver& observer) {
    if (!cl.screenshot.empty())
        std::cerr << "--screenshot needs the window front end; ignored headless\n";
    // Each run's line is on disk when the run ends, so a run cut short keeps what it played.
    std::ofstream runs;
    if (!cl.runs.empty()) {
        runs.open(cl.runs, std::ios::binary | std::ios::app);
        if (!runs) {
            std::cerr << "skypaw: --runs: cannot write " << cl.runs << "\n";
            return 1;
        }
        observer.onRun = [&runs](const tools::RunRecord& r) {
            runs << r.ToJson().dump() << '\n' << std::flush;
        };
    }
    platform::HeadlessRunner::Options o;
    o.frames = cl.frames;
    o.seconds = cl.seconds;
    o.realtime = cl.realtime;
    if (o.frames < 0 && o.seconds < 0) o.seconds = 30;
    platform::HeadlessRunner runner;
    auto result = runner.Run(e, o, [&] {
        if (g_stopRequested || (bot && bot->wantsToQuit())) e.Quit();
        observer.Look();
        if (bot) bot->Tick();
    });
    e.Quit();
    observer.Finish();
    PrintSummary(result, observer.Tally());
    if (runs.is_open() && !runs) {
        std::cerr << "skypaw: --runs: writing " << cl.runs << " failed\n";
        return 1;
    }
    return 0;
}

#ifdef SKYPAW_HAVE_DESKTOP
int RunWindow(engine::Engine& e, const app::CommandLine& cl, tools::AutoplayBot* bot) {
    platform::DesktopRunner::Options d;
    d.frames = cl.frames;
    d.seconds = cl.seconds;
    d.screenshot = cl.screenshot;
    if (cl.windowWidth > 0) {
        d.width = cl.windowWidth;
        d.height = cl.windowHeight;
    }
    d.measureGpu = cl.frameStats;
    // A screenshot with no stopping point would never be taken.
    if (!d.screenshot.empty() && d.frames < 0 && d.seconds < 0) d.seconds = 2;
    // A run with a set end is driven by a tool: it goes on without focus and still ends.
    d.pauseWhenInactive = d.frames < 0 && d.seconds < 0;
    d.stopRequested = [] { return g_stopRequested != 0; };
    platform::DesktopRunner desktop;
    auto result = desktop.Run(e, d, [&] {
        if (bot) bot->Tick();
    });
    if (!result.ok) {
        std::cerr << "skypaw: no window (" << result.error << "); --headless runs without one\n";
        return 1;
    }
    e.Quit();
    if (cl.frameStats) std::cout << result.frameStats << std::endl;
    if (!cl.screenshot.empty() && !result.screenshotSaved) return 1;
    return 0;
}
#endif

int RunGame(const app::CommandLine& cl, const tools::AutoplayBot::Settings& player) {
    engine::EngineConfig cfg = MakeConfig(cl);
    std::unique_ptr<engine::FileSystem::Lock> lock;
    if (!TakeDataFolder(cfg.os, cfg.dataDir, lock)) return 1;
    // The log is appended to across runs: each run's lines start with this one.
    engine::EngineLog::Log("skypaw " + engine::AppFacts(*cfg.os, cl.offline).version +
                           " starts: data folder " + cfg.dataDir + ", front end " +
                           (cl.headless ? "headless" : "window") + ", keys file " +
                           (cl.keys.empty() ? engine::Resources::AssetPath("Keys.json") : cl.keys) +
                           (cl.offline ? ", offline" : ""));
    engine::Engine e(cfg);
    // A window starts the plug-ins on the Java virtual machine when the build has one; headless
    // runs, the bot's and the balance report's, keep the C++ ones unless asked: a machine started
    // for each seed would cost a report its speed.
    app::BridgeKind bridge = app::BridgeKind::Cpp;
    if (cl.bridge == app::CommandLine::Bridge::Jvm)
        bridge = app::BridgeKind::Jvm;
    else if (cl.bridge == app::CommandLine::Bridge::Default && !cl.headless && app::HaveJvmBridge())
        bridge = app::BridgeKind::JvmIfAvailable;
    tools::PlayObserver observer(
        cfg.seed, app::InstallGameServices(e, cl.headless, cfg.seed,
                                           platform::DesktopNotifier::Notify, bridge));
    content::RegisterScenes();
    e.scenes().LoadScene(cl.scene.empty() ? content::FirstScene() : cl.scene);
    std::unique_ptr<tools::AutoplayBot> bot;
    if (cl.autoplay) bot = std::make_unique<tools::AutoplayBot>(cfg.seed, player);
    int status = 0;
    if (!cl.headless) {
#ifdef SKYPAW_HAVE_DESKTOP
        status = RunWindow(e, cl, bot.get());
#else
        std::cerr << "This build has no window front end; running headless.\n";
        status = RunHeadless(e, cl, bot.get(), observer);
#endif
    } else {
        status = RunHeadless(e, cl, bot.get(), observer);
    }
    // The quit has written the reminders.
    if (status == 0) app::ReminderAgentStart::AtQuit(e.os().files(), cfg.dataDir, cl);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = app::CommandLine::Parse(argc, argv, error);
    if (parsed && !parsed->keys.empty() && !CheckKeysFile(parsed->keys, error)) parsed.reset();
    if (parsed && !parsed->tuning.empty() && !ReplaceTuning(parsed->tuning, error)) parsed.reset();
    tools::AutoplayBot::Settings player;
    if (parsed && !parsed->player.empty() && !ReadPlayer(parsed->player, player, error))
        parsed.reset();
    if (!parsed) {
        std::cerr << error << "\n" << app::CommandLine::Usage();
        return 2;
    }
    const app::CommandLine& cl = *parsed;
    if (cl.help) {
        std::cout << app::CommandLine::Usage();
        return 0;
    }
    engine::EngineLog::AddSink(engine::EngineLog::StderrSink(!cl.headless));
    platform::PosixFileSystem startFiles;
    engine::Resources::UseFiles(&startFiles);
    try {
        if (cl.printPrefs) return PrintPrefs(cl);
        // Broken designer data stops here, naming the file and the key, not in an empty scene.
        content::LoadDesignerData();
        InstallStopSignals();
        return RunGame(cl, player);
    } catch (const std::exception& ex) {
        std::cerr << "skypaw: " << ex.what() << "\n";
        return 1;
    }
}
