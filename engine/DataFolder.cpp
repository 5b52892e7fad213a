/*
 * Turns the error code of create_directories into an exception with path and reason; an existing
 * folder is no error.
 */
#include "engine/DataFolder.h"

#include <filesystem>
#include <stdexcept>

namespace engine {

void DataFolder::Ensure(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) throw std::runtime_error("Cannot create data folder " + path + ": " + ec.message());
}

}  // namespace engine
