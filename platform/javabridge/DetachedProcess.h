#pragma once
#include <string>
#include <vector>

namespace platform {

// Starts a program that outlives its starter and the terminal it ran in: a session of its own
// (no controlling terminal, so no hang-up when the terminal closes), no descriptor of the
// starter's but standard error, appended to a log file. The starter does not wait for it.
class DetachedProcess {
  public:
    // False, with the reason, when it could not be started. logFile empty: errors go nowhere.
    static bool Start(const std::string& program, const std::vector<std::string>& args,
                      const std::string& logFile, std::string& why);
};

}  // namespace platform
