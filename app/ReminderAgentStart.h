#pragma once
#include <string>

#include "app/CommandLine.h"
#include "engine/ports/FileSystem.h"

namespace app {

// At quit, hands the reminders scheduled to the reminders agent, which shows them while the game
// is closed. Only a game a person plays starts it unless the command line asks: tests, tools and
// offline runs leave nothing running behind them.
class ReminderAgentStart {
  public:
    static bool Wanted(const CommandLine& cl);
    // Starts the agent beside this program when the schedule in dataDir holds a reminder; a
    // failure is logged, the game's exit goes on.
    static void AtQuit(engine::FileSystem& files, const std::string& dataDir,
                       const CommandLine& cl);
};

}  // namespace app
