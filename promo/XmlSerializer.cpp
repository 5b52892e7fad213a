/*
 * Carries the serializer's text to and from the engine's file port, turning the port's failures
 * into exceptions while a file that does not exist stays an ordinary empty result.
 */
#include "promo/XmlSerializer.h"

#include "engine/Engine.h"
#include "engine/ports/FileSystem.h"
#include "engine/ports/OperatingSystem.h"

namespace promo {

engine::FileSystem& XmlSerializer::EngineFiles() { return engine::Engine::Get().os().files(); }

void XmlSerializer::WriteFile(engine::FileSystem& files, const std::string& path,
                              const std::string& text) {
    std::string why;
    if (!files.WriteAtomically(path, text.data(), text.size(), why))
        throw std::runtime_error("XmlSerializer: cannot write " + path + ": " + why);
}

std::optional<std::string> XmlSerializer::ReadFile(engine::FileSystem& files,
                                                   const std::string& path) {
    std::string why;
    if (!files.Stat(path, why)) {
        // No reason given means there is no such file; a reason means that looking it up failed,
        // which must not pass for a missing document.
        if (why.empty()) return std::nullopt;
        throw std::runtime_error("XmlSerializer: cannot open " + path + " for reading: " + why);
    }
    auto bytes = files.Read(path, kMaxBytes, why);
    if (!bytes)
        throw std::runtime_error("XmlSerializer: cannot open " + path + " for reading: " + why);
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace promo
