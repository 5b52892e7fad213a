#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace app {

namespace {
bool ParseLong(const char* s, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (!end || *end || end == s || v < 0 || errno == ERANGE) return false;
    out = v;
    return true;
}
bool ParseDouble(const char* s, double& out) {
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (!end || *end || end == s || !(v >= 0) || !std::isfinite(v)) return false;
    out = v;
    return true;
}
}  // namespace

const char* CommandLine::Usage() {
    return "Usage: skypaw [flags]\n"
           "  --headless         run without a window (virtual clock)\n"
           "  --autoplay         the bot plays: drags the tower, presses play and restart\n"
           "  --seconds S        stop after S seconds of game time\n"
           "  --frames N         stop after N frames\n"
           "  --realtime         pace headless frames to the wall clock\n"
           "  --seed N           seed of the random generator\n"
           "  --data-dir DIR     persistent data folder (default $XDG_DATA_HOME/skypaw-bounce)\n"
           "  --keys FILE        use FILE as the \"Keys\" resource\n"
           "  --offline          no network: every download fails, the device reports no "
           "reachability\n"
           "  --screenshot FILE  with --seconds: save the last frame as PNG\n"
           "  --window WxH       open the window at that size in pixels\n"
           "  --frame-stats      print frame-time percentiles and draw calls at exit\n"
           "  --print-prefs      print the preference store as one JSON object and exit\n"
           "  --scene NAME       start in another registered scene (Demo shows the engine alone)\n"
           "  --runs FILE        headless: append one JSON line per run to FILE\n"
           "  --tuning PATH      a tuning.json, or a folder with any of tuning.json, rings.json\n"
           "                     and catalogue.json, in place of the shipped ones\n"
           "  --player FILE      with --autoplay: the bot plays with the skill and habits of\n"
           "                     FILE (JSON: mistake_rate, first_mistake_rate, learning_runs,\n"
           "                     reaction_frames, respawn_rate, earn_coins_rate, shop_rate,\n"
           "                     shop_at_coins, consent_yes_rate, quit_after_frustration,\n"
           "                     frustration_share)\n"
           "  --reminders-agent  at quit, start the reminders agent even headless, offline or\n"
           "                     with a set end\n"
           "  --bridge KIND      the device bridge: jvm (the plug-ins in Java, the window's\n"
           "                     default when built with a JDK) or cpp (the C++ plug-ins,\n"
           "                     the default headless)\n"
           "  --help             this text\n";
}

std::optional<CommandLine> CommandLine::Parse(int argc, char** argv, std::string& error) {
    CommandLine c;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto fail = [&](const char* msg) -> std::optional<CommandLine> {
            error = msg;
            return std::nullopt;
        };
        const char* v = nullptr;
        if (a == "--headless")
            c.headless = true;
        else if (a == "--autoplay")
            c.autoplay = true;
        else if (a == "--realtime")
            c.realtime = true;
        else if (a == "--offline")
            c.offline = true;
        else if (a == "--print-prefs")
            c.printPrefs = true;
        else if (a == "--frame-stats")
            c.frameStats = true;
        else if (a == "--reminders-agent")
            c.remindersAgent = true;
        else if (a == "--help" || a == "-h")
            c.help = true;
        else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!ParseLong(v, c.frames)) return fail("--frames needs a whole number");
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            if (!ParseDouble(v, c.seconds)) return fail("--seconds needs a number");
        } else if (a == "--seed") {
            long s = 0;
            if (!value(v)) return std::nullopt;
            if (!ParseLong(v, s)) return fail("--seed needs a whole number");
            c.seed = static_cast<std::uint64_t>(s);
            c.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return std::nullopt;
            c.dataDir = v;
        } else if (a == "--keys") {
            if (!value(v)) return std::nullopt;
            c.keys = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            c.screenshot = v;
        } else if (a == "--window") {
            if (!value(v)) return std::nullopt;
            long w = 0, h = 0;
            std::string_view sv = v;
            auto x = sv.find('x');
            if (x == std::string_view::npos ||
                !ParseLong(std::string(sv.substr(0, x)).c_str(), w) ||
                !ParseLong(std::string(sv.substr(x + 1)).c_str(), h) || w < 180 || h < 180 ||
                w > 8192 || h > 8192)
                return fail("--window needs a size such as 540x960 (180 to 8192 pixels a side)");
            c.windowWidth = static_cast<int>(w);
            c.windowHeight = static_cast<int>(h);
        } else if (a == "--scene") {
            if (!value(v)) return std::nullopt;
            c.scene = v;
        } else if (a == "--runs") {
            if (!value(v)) return std::nullopt;
            c.runs = v;
        } else if (a == "--tuning") {
            if (!value(v)) return std::nullopt;
            c.tuning = v;
        } else if (a == "--player") {
            if (!value(v)) return std::nullopt;
            c.player = v;
        } else if (a == "--bridge") {
            if (!value(v)) return std::nullopt;
            if (std::string_view(v) == "jvm")
                c.bridge = Bridge::Jvm;
            else if (std::string_view(v) == "cpp")
                c.bridge = Bridge::Cpp;
            else
                return fail("--bridge needs jvm or cpp");
        } else {
            error = "Unknown flag: " + std::string(a);
            return std::nullopt;
        }
    }
    return c;
}

}  // namespace app
