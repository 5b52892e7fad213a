#pragma once
#include <string>

#include "engine/EngineLog.h"

namespace app {

// Opens the log file for appending without ever blocking on what has its name (a named pipe, a
// device): anything but a regular file is refused with std::runtime_error.
engine::EngineLog::LineWriter OpenLogFile(const std::string& path);

}  // namespace app
