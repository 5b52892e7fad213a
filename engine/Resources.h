#pragma once
#include <map>
#include <string>

namespace engine {

// Built-in text resources. "Keys" is assets/Keys.json unless the engine was given another file.
struct Resources {
    // Throws std::runtime_error when the resource is missing or unreadable.
    static std::string LoadText(const std::string& name);
    static std::string AssetPath(const std::string& file);
    // Reads the named asset from another file from now on (a designer trying other tuning);
    // set before the designer data is first read.
    static void Replace(const std::string& name, const std::string& path);

  private:
    static std::map<std::string, std::string>& Replaced();
};

}  // namespace engine
