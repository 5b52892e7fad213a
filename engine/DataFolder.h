#pragma once
#include <string>

namespace engine {

// The app's persistent data folder: the operating system's default unless the engine was given
// another one (Engine::dataDir()).
struct DataFolder {
    // Creates the folder and its parents; throws std::runtime_error when it cannot.
    static void Ensure(const std::string& path);
};

}  // namespace engine
