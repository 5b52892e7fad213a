/*
 * Turns a resource name into a path and returns that file's whole content as text, keeping no
 * copy, so each call reads the file again and a later Replace affects the next load.
 */
#include "engine/Resources.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/ports/FileSystem.h"
#include "engine/ports/OperatingSystem.h"

namespace engine {

std::string Resources::AssetPath(const std::string& file) {
    return std::string(SKYPAW_ASSETS_DIR) + "/" + file;
}

std::map<std::string, std::string>& Resources::Replaced() {
    static std::map<std::string, std::string> files;
    return files;
}

void Resources::Replace(const std::string& name, const std::string& path) {
    Replaced()[name] = path;
}

// Returned by reference so UseFiles can assign through it; null until then.
FileSystem*& Resources::StartFiles() {
    static FileSystem* files = nullptr;
    return files;
}

void Resources::UseFiles(FileSystem* files) { StartFiles() = files; }

std::string Resources::LoadText(const std::string& name) {
    // A running engine's files win even when UseFiles has set others.
    if (auto* e = Engine::TryGet()) return LoadText(name, e->os().files());
    if (!StartFiles()) throw std::logic_error("No engine is running to read " + name);
    return LoadText(name, *StartFiles());
}

std::string Resources::LoadText(const std::string& name, FileSystem& files) {
    std::string path;
    // Handled before the replacement lookup, so an entry made by Replace for "Keys" has no effect
    // here; only a non-empty keysPath moves it.
    if (name == "Keys") {
        auto* e = Engine::TryGet();
        path = (e && !e->config().keysPath.empty()) ? e->config().keysPath : AssetPath("Keys.json");
    } else {
        // Resource names are fixed by the game; still, never let one leave the assets folder.
        if (name.find("..") != std::string::npos || name.find('/') == 0)
            throw std::runtime_error("Bad resource name: " + name);
        const auto& replaced = Replaced();
        // A replacement path is used as given, not joined to the assets folder; find, unlike
        // operator[], adds no empty entry for other names.
        const auto it = replaced.find(name);
        path = it != replaced.end() ? it->second : AssetPath(name);
    }
    std::string why;
    auto bytes = files.ReadUserFile(path, kMaxBytes, why);
    if (!bytes)
        throw std::runtime_error("Resource '" + name + "' not found at " + path + ": " + why);
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace engine
