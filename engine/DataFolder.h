#pragma once
#include <string>

namespace engine {

// The app's persistent data folder: $XDG_DATA_HOME/skypaw-bounce (or ~/.local/share/…) unless
// the engine was given another one.
struct DataFolder {
    static std::string DefaultPath();
    // Creates the folder and its parents; throws std::runtime_error when it cannot.
    static void Ensure(const std::string& path);
    static std::string persistentDataPath();
};

}  // namespace engine
