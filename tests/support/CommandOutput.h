#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testsupport {

// What a shell command prints on standard output, once it has ended.
std::string CommandOutput(const std::string& command);

// The last non-empty line of an output as JSON; a discarded value when it is not JSON.
nlohmann::json LastJsonLine(const std::string& output);

// The "[error]" lines of a game's log file, but the house-advert feed's failed fetches: a game
// fetches the feed at start, and these runs give it no host that serves it.
std::vector<std::string> ErrorLinesBesideTheFeed(const std::string& logPath);

}  // namespace testsupport
