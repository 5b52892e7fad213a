#include "app/web/PageKeys.h"

#include <algorithm>
#include <string_view>

namespace app {

namespace {
constexpr std::string_view kToken = "{origin}";

// scheme://host[:port] with the characters a host name or address literal has: nothing that
// could end a JSON string or start a path.
bool IsOrigin(const std::string& origin) {
    std::string_view rest;
    for (std::string_view scheme : {"http://", "https://"})
        if (origin.rfind(scheme, 0) == 0) rest = std::string_view(origin).substr(scheme.size());
    return !rest.empty() && rest.size() <= 255 && std::all_of(rest.begin(), rest.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}
}  // namespace

std::optional<std::string> KeysForOrigin(const std::string& pageKeys, const std::string& origin) {
    if (!IsOrigin(origin)) return std::nullopt;
    std::string keys = pageKeys;
    for (std::size_t at = keys.find(kToken); at != std::string::npos;
         at = keys.find(kToken, at + origin.size()))
        keys.replace(at, kToken.size(), origin);
    return keys;
}

}  // namespace app
