/*
 * Tells Deserialize whether a file is there; a failed lookup counts as absent.
 */
#include "promo/XmlSerializer.h"

#include <filesystem>

namespace promo {

bool XmlSerializer::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace promo
