/*
 * Turns the argument list into a CommandLine and holds the help text. Parse walks the arguments
 * once, left to right, and looks each up in two tables that pair a flag with a pointer to the
 * member it sets. Other flags with a value go to ParseValue, which checks the number or the
 * choice. The first bad argument ends the walk with a message in error, so a caller gets a
 * complete result or none.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace app {

namespace {
// Accepts a decimal whole number from 0 to the largest long; on failure out keeps its old value.
bool ParseLong(const char* s, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a leftover ERANGE would reject a good
    // number.
    errno = 0;
    long v = std::strtol(s, &end, 10);
    // end == s catches text without digits, such as an empty string; *end catches leftovers, so
    // 12x stops at the x and is refused.
    if (!end || *end || end == s || v < 0 || errno == ERANGE) return false;
    out = v;
    return true;
}
bool ParseDouble(const char* s, double& out) {
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // NaN fails the comparison, so !(v >= 0) refuses it along with negatives; isfinite refuses inf
    // and overflow such as 1e999.
    if (!end || *end || end == s || !(v >= 0) || !std::isfinite(v)) return false;
    out = v;
    return true;
}
}  // namespace

// Written by hand, apart from the flag tables: a new flag has to be added here too.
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

namespace {
// Flags that turn something on.
const std::pair<std::string_view, bool CommandLine::*> kSwitches[] = {
    {"--headless", &CommandLine::headless},
    {"--autoplay", &CommandLine::autoplay},
    {"--realtime", &CommandLine::realtime},
    {"--offline", &CommandLine::offline},
    {"--print-prefs", &CommandLine::printPrefs},
    {"--frame-stats", &CommandLine::frameStats},
    {"--reminders-agent", &CommandLine::remindersAgent},
    {"--help", &CommandLine::help},
    {"-h", &CommandLine::help},
};
// Flags whose value is taken as it is given.
const std::pair<std::string_view, std::string CommandLine::*> kTexts[] = {
    {"--data-dir", &CommandLine::dataDir},
    {"--keys", &CommandLine::keys},
    {"--screenshot", &CommandLine::screenshot},
    {"--scene", &CommandLine::scene},
    {"--runs", &CommandLine::runs},
    {"--tuning", &CommandLine::tuning},
    {"--player", &CommandLine::player},
};

// The value of a flag that takes a number or a choice; false with error set when it is not one.
bool ParseValue(std::string_view flag, const char* v, CommandLine& c, std::string& error) {
    // Returns false so that a check can read parse || fail: on success the right side is skipped
    // and error stays untouched.
    auto fail = [&](const char* msg) {
        error = msg;
        return false;
    };
    if (flag == "--frames") return ParseLong(v, c.frames) || fail("--frames needs a whole number");
    if (flag == "--seconds") return ParseDouble(v, c.seconds) || fail("--seconds needs a number");
    if (flag == "--seed") {
        long s = 0;
        if (!ParseLong(v, s)) return fail("--seed needs a whole number");
        c.seed = static_cast<std::uint64_t>(s);
        // Tells an explicit --seed 0 from no --seed, since seed is 0 in both cases.
        c.seedGiven = true;
        return true;
    }
    if (flag == "--window") {
        long w = 0, h = 0;
        std::string_view sv = v;
        auto x = sv.find('x');
        // For 540x960, x is 3 and the halves are 540 and 960. Each is copied into a std::string
        // because ParseLong needs a terminated string, which a view's substr does not promise. The
        // range test comes last, once both numbers are parsed, and keeps the casts to int below
        // lossless.
        if (x == std::string_view::npos || !ParseLong(std::string(sv.substr(0, x)).c_str(), w) ||
            !ParseLong(std::string(sv.substr(x + 1)).c_str(), h) || w < 180 || h < 180 ||
            w > 8192 || h > 8192)
            return fail("--window needs a size such as 540x960 (180 to 8192 pixels a side)");
        c.windowWidth = static_cast<int>(w);
        c.windowHeight = static_cast<int>(h);
        return true;
    }
    // --bridge
    if (std::string_view(v) == "jvm")
        c.bridge = CommandLine::Bridge::Jvm;
    else if (std::string_view(v) == "cpp")
        c.bridge = CommandLine::Bridge::Cpp;
    else
        return fail("--bridge needs jvm or cpp");
    return true;
}
}  // namespace

std::optional<CommandLine> CommandLine::Parse(int argc, char** argv, std::string& error) {
    CommandLine c;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Compares the whole argument, so --seconds=5 matches nothing. Generic because the two
        // tables hold different pair types.
        auto isSwitch = [&](const auto& e) { return e.first == a; };
        if (auto* sw = std::find_if(std::begin(kSwitches), std::end(kSwitches), isSwitch);
            sw != std::end(kSwitches)) {
            c.*(sw->second) = true;
            continue;
        }
        auto* text = std::find_if(std::begin(kTexts), std::end(kTexts), isSwitch);
        // A flag named here needs its own branch in ParseValue, whose last part takes whatever is
        // left for --bridge without testing the name.
        const bool valued = text != std::end(kTexts) || a == "--frames" || a == "--seconds" ||
                            a == "--seed" || a == "--window" || a == "--bridge";
        if (!valued) {
            error = "Unknown flag: " + std::string(a);
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = std::string(a) + " needs a value";
            return std::nullopt;
        }
        // Takes the next argument as it is, even one that starts with dashes: --keys --offline
        // sets keys to --offline and leaves that switch off. The increment keeps the loop from
        // reading the value as a flag.
        const char* v = argv[++i];
        if (text != std::end(kTexts))
            c.*(text->second) = v;
        else if (!ParseValue(a, v, c, error))
            return std::nullopt;
    }
    return c;
}

}  // namespace app
