/*
 * Decides at quit whether a separate reminders process should take over, and launches it. AtQuit
 * reads the schedule back from the data folder, so it must run after the engine's quit has written
 * it. The agent is looked for beside the running executable and gets the paths it needs to start
 * the game again.
 */
#include "app/ReminderAgentStart.h"

#include <filesystem>
#include <vector>

#include "engine/EngineLog.h"
#include "platform/javabridge/DetachedProcess.h"
#include "platform/javabridge/ReminderSchedule.h"

namespace app {

namespace {
constexpr const char* kAgent = "skypaw-reminders";
constexpr const char* kAgentLog = "reminders.log";
}  // namespace

bool ReminderAgentStart::Wanted(const CommandLine& cl) {
    if (cl.remindersAgent) return true;
    // Zero counts as a set end here, so "--frames 0" starts no agent.
    return !cl.headless && !cl.offline && !cl.autoplay && cl.screenshot.empty() && cl.frames < 0 &&
           cl.seconds < 0;
}

void ReminderAgentStart::AtQuit(engine::FileSystem& files, const std::string& dataDir,
                                const CommandLine& cl) {
    if (!Wanted(cl)) return;
    std::string problem;
    const auto schedule = platform::ReminderSchedule(files, dataDir).Read(problem);
    if (!schedule || schedule->empty()) return;
    std::error_code ec;
    // On Linux this link names the running executable, whatever argv[0] or the working directory
    // says.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        engine::EngineLog::LogWarning("No reminders agent: cannot find this program: " +
                                      ec.message());
        return;
    }
    const auto agent = self.parent_path() / kAgent;
    // Made absolute so that the path does not depend on the working directory of whichever process
    // uses it later.
    const std::string dir = std::filesystem::absolute(dataDir, ec).string();
    // A click on a reminder starts the game as it is now, on the same folder and keys.
    std::vector<std::string> args = {"--data-dir", dir,          "--game", self.string(),
                                     "--",         "--data-dir", dir};
    if (!cl.keys.empty()) {
        // Appended after the "--", so the option joins the second --data-dir in the game's own
        // arguments, not the agent's.
        args.push_back("--keys");
        args.push_back(std::filesystem::absolute(cl.keys, ec).string());
    }
    if (!platform::DetachedProcess::Start(agent.string(), args, dir + "/" + kAgentLog, problem))
        engine::EngineLog::LogWarning("No reminders agent: " + problem);
    else
        engine::EngineLog::Log("Reminders agent started for " + std::to_string(schedule->size()) +
                               " reminders");
}

}  // namespace app
