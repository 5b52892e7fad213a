#pragma once
#include <string>

namespace engine {

// Built-in text resources. "Keys" is assets/Keys.json unless the engine was given another file.
struct Resources {
    // Throws std::runtime_error when the resource is missing or unreadable.
    static std::string LoadText(const std::string& name);
    static std::string AssetPath(const std::string& file);
};

}  // namespace engine
