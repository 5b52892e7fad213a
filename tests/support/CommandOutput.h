#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

// What a shell command prints on standard output, once it has ended.
std::string CommandOutput(const std::string& command);

// The last non-empty line of an output as JSON; a discarded value when it is not JSON.
nlohmann::json LastJsonLine(const std::string& output);

}  // namespace testsupport
