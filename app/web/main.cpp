// The page's main(): reads the page's query (autoplay, seconds, seed, offline), starts the game
// on the web front end and returns; frames go on from the browser. A run with an end writes the
// headless runner's summary line into the page and to the console.
#include <emscripten.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "app/GameServices.h"
#include "app/bot/AutoplayBot.h"
#include "app/stats/PlayObserver.h"
#include "app/web/BackButton.h"
#include "app/web/PageKeys.h"
#include "app/web/PageQuery.h"
#include "app/web/PageState.h"
#include "content/scenes/Scenes.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/SlicedWork.h"
#include "game/GameManager.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/web/BrowserNotifier.h"
#include "platform/web/WebRunner.h"
#include "platform/web/WebSystem.h"

namespace {

// clang-format off
EM_JS(char*, skypaw_query, (), { return allocateUTF8(window.location.search || ""); });
EM_JS(char*, skypaw_origin, (), { return allocateUTF8(window.location.origin || ""); });

EM_JS(void, skypaw_show_summary, (const char* line), {
    const text = UTF8ToString(line);
    const summary = document.getElementById("summary");
    if (summary) summary.textContent = text;
    console.log(text);
});

EM_JS(void, skypaw_show_problem, (const char* text), {
    const note = document.getElementById("note");
    if (note) {
        note.textContent = UTF8ToString(text);
        note.hidden = false;
    }
});
// clang-format on

std::string Take(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// The page asks the publisher host that served it, at whatever address it was reached.
std::string KeysForOrigin(const std::string& origin) {
    std::ifstream in(std::string(SKYPAW_ASSETS_DIR) + "/PageKeys.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto keys = app::KeysForOrigin(text.str(), origin);
    if (!keys) return {};
    const std::string path = "/tmp/Keys.json";
    std::ofstream(path, std::ios::binary) << *keys;
    return path;
}

struct Page {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<tools::PlayObserver> observer;
    std::unique_ptr<tools::AutoplayBot> bot;
    platform::WebRunner runner;
};

Page* g_page = nullptr;  // lives as long as the page

}  // namespace

int main() {
    engine::EngineLog::AddSink(engine::EngineLog::StderrSink(false));
    const app::PageQuery query = app::PageQuery::Parse(Take(skypaw_query()));
    for (const std::string& problem : query.problems)
        engine::EngineLog::LogWarning("Page address: " + problem);
    static platform::PosixFileSystem startFiles;  // read before the engine runs
    engine::Resources::UseFiles(&startFiles);
    try {
        content::LoadDesignerData();
        engine::EngineConfig cfg;
        cfg.os = std::make_shared<platform::WebSystem>();
        cfg.dataDir = cfg.os->DefaultDataFolder();
        cfg.keysPath = KeysForOrigin(Take(skypaw_origin()));
        cfg.offline = query.offline;
        cfg.seed = query.seedGiven ? query.seed : std::random_device{}();
        // The page has one thread: work off the frame runs on it, a job a frame.
        cfg.work = std::make_shared<engine::SlicedWork>();
        g_page = new Page;
        g_page->engine = std::make_unique<engine::Engine>(cfg);
        engine::Engine& e = *g_page->engine;
        g_page->observer = std::make_unique<tools::PlayObserver>(
            cfg.seed,
            app::InstallGameServices(e, false, cfg.seed, platform::BrowserNotifier::Notify));
        app::SetPageObserver(g_page->observer.get());
        content::RegisterScenes();
        e.scenes().LoadScene(content::FirstScene());
        app::InstallBackButton();
        if (query.autoplay) g_page->bot = std::make_unique<tools::AutoplayBot>(cfg.seed);
        platform::WebRunner::Options o;
        o.seconds = query.seconds;
        o.stepsPerFrame = query.speed;
        o.onEnd = [](long frames, double gameSeconds, double wallSeconds,
                     const std::string& stats) {
            g_page->observer->Look();
            g_page->observer->Finish();
            skypaw_show_summary(
                app::RunSummary(frames, gameSeconds, wallSeconds, g_page->observer->Tally())
                    .c_str());
            std::cout << stats << std::endl;
        };
        std::string error;
        if (!g_page->runner.Start(
                e, o,
                [] {
                    g_page->observer->Look();
                    // Reminders are offered once the player knows the game: after a finished
                    // run, out of a run.
                    static bool offered = false;
                    const game::GameManager* gm = game::GameManager::instance.get();
                    if (!offered && !g_page->bot && gm && gm->TimesPlayed > 0 &&
                        gm->currentState != game::GameState::Gameplay) {
                        offered = true;
                        platform::BrowserNotifier::OfferReminders();
                    }
                    if (g_page->bot) g_page->bot->Tick();
                    app::NotePageState();
                },
                error)) {
            skypaw_show_problem(("Skypaw Bounce cannot start: " + error).c_str());
            engine::EngineLog::LogError("The page cannot start: " + error);
        }
    } catch (const std::exception& ex) {
        skypaw_show_problem((std::string("Skypaw Bounce cannot start: ") + ex.what()).c_str());
        std::cerr << "skypaw: " << ex.what() << "\n";
    }
    return 0;
}
