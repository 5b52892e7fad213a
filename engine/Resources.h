#pragma once
#include <cstddef>
#include <map>
#include <string>

namespace engine {

class FileSystem;

// Built-in text resources. "Keys" is assets/Keys.json unless the engine was given another file.
struct Resources {
    // Throws std::runtime_error when the resource is missing or unreadable. Read through the
    // running engine's files; where none runs, through those given to UseFiles or `files`.
    static std::string LoadText(const std::string& name);
    static std::string LoadText(const std::string& name, FileSystem& files);
    // The largest resource read.
    static constexpr std::size_t kMaxBytes = 16u << 20;
    static std::string AssetPath(const std::string& file);
    // Reads the named asset from another file from now on (a designer trying other tuning);
    // set before the designer data is first read.
    static void Replace(const std::string& name, const std::string& path);
    // The files read while no engine runs (the designer data checked before the game starts);
    // they must outlive their use.
    static void UseFiles(FileSystem* files);

  private:
    static std::map<std::string, std::string>& Replaced();
    static FileSystem*& StartFiles();
};

}  // namespace engine
