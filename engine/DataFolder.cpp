#include "engine/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/Engine.h"

namespace engine {

std::string DataFolder::DefaultPath() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/skypaw-bounce";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/skypaw-bounce";
    return "./skypaw-data";
}

void DataFolder::Ensure(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) throw std::runtime_error("Cannot create data folder " + path + ": " + ec.message());
}

std::string DataFolder::persistentDataPath() { return Engine::Get().dataDir(); }

}  // namespace engine
