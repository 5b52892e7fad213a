// skypaw-reminders: shows the game's return reminders while the game is closed. The game starts
// it when it quits with reminders scheduled; it ends once none is left.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/reminders/ReminderAgent.h"
#include "engine/EngineLog.h"

namespace {

constexpr const char* kUsage =
    "Usage: skypaw-reminders --data-dir DIR [--clock FILE] [--game PATH [-- ARGS...]]\n"
    "  --data-dir DIR  the game's data folder, whose notifications.json is served\n"
    "  --clock FILE    take the time from FILE (\"UTC-seconds offset-seconds\") instead of the\n"
    "                  system clock; also $SKYPAW_REMINDERS_CLOCK\n"
    "  --game PATH     started with ARGS when a shown reminder is clicked\n";

// Lines start as the game's log lines do, with the local time and its offset (the agent's log
// spans days, and zones change), and each entry is one line.
void LogLine(engine::LogLevel level, const std::string& message) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    tzset();
    std::tm local{};
    localtime_r(&t, &local);
    const std::string when =
        engine::EngineLog::TimeStamp(now, std::chrono::seconds(local.tm_gmtoff));
    const char* kind = level == engine::LogLevel::Error     ? "error"
                       : level == engine::LogLevel::Warning ? "warning"
                                                            : "info";
    std::fprintf(stderr, "%s [%s] %s\n", when.c_str(), kind,
                 engine::EngineLog::OneLine(message).c_str());
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    tools::ReminderAgent::Options o;
    std::string clock;
    if (const char* c = std::getenv("SKYPAW_REMINDERS_CLOCK")) clock = c;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--data-dir" && hasValue)
            o.dataDir = argv[++i];
        else if (a == "--clock" && hasValue)
            clock = argv[++i];
        else if (a == "--game" && hasValue)
            o.game = argv[++i];
        else if (a == "--") {
            o.gameArgs.assign(argv + i + 1, argv + argc);
            break;
        } else {
            std::cerr << (a == "--help" ? ""
                                        : "skypaw-reminders: unknown or incomplete flag " +
                                              std::string(a) + "\n")
                      << kUsage;
            return a == "--help" ? 0 : 2;
        }
    }
    if (o.dataDir.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::error_code ec;
    o.dataDir = std::filesystem::absolute(o.dataDir, ec).string();
    o.clock = tools::ReminderClock(clock);
    engine::EngineLog::AddSink(LogLine);
    tools::ReminderAgent agent(std::move(o));
    return agent.Run();
}
