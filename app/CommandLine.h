#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct CommandLine {
    // Which device bridge carries the plug-in calls; Default: the Java virtual machine in a
    // window when the build has one, the C++ plug-ins otherwise.
    enum class Bridge { Default, Jvm, Cpp };

    bool headless = false;
    bool autoplay = false;
    long frames = -1;
    double seconds = -1;
    bool realtime = false;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::string dataDir;
    std::string keys;
    bool offline = false;
    std::string screenshot;
    int windowWidth = 0, windowHeight = 0;  // 0: the window's own size
    bool printPrefs = false;
    bool frameStats = false;
    bool remindersAgent = false;  // start the reminders agent at quit even when not by default
    bool help = false;
    std::string scene;   // first scene; empty: the game's own start
    std::string runs;    // append one JSON line per run here
    std::string tuning;  // a tuning.json, or a folder of designer files, in place of the shipped
    std::string player;  // with --autoplay: the bot's skill and habits (a JSON object)
    Bridge bridge = Bridge::Default;

    // Parses argv; on a bad flag returns nullopt and sets error.
    static std::optional<CommandLine> Parse(int argc, char** argv, std::string& error);
    static const char* Usage();
};

}  // namespace app
