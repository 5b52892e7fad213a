/*
 * Loads whole text assets into strings from a path chosen by name. "Keys" takes its path from the
 * engine's config when one is set there; other names try the replacement table, then the assets
 * folder. That table is one static map for the program, so a replacement affects only later loads.
 */
#include "engine/Resources.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/Engine.h"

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

std::string Resources::LoadText(const std::string& name) {
    std::string path;
    // This branch never consults the table, so Replace has no effect on "Keys".
    if (name == "Keys") {
        auto* e = Engine::TryGet();
        path = (e && !e->config().keysPath.empty()) ? e->config().keysPath : AssetPath("Keys.json");
    } else {
        // Resource names are fixed by the game; still, never let one leave the assets folder.
        if (name.find("..") != std::string::npos || name.find('/') == 0)
            throw std::runtime_error("Bad resource name: " + name);
        const auto& replaced = Replaced();
        const auto it = replaced.find(name);
        path = it != replaced.end() ? it->second : AssetPath(name);
    }
    // Binary mode keeps line endings as they are stored.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Resource '" + name + "' not found at " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw std::runtime_error("Resource '" + name + "' could not be read");
    return ss.str();
}

}  // namespace engine
