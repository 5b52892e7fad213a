#pragma once
#include <optional>
#include <string>

namespace app {

// The page's "Keys" (assets/PageKeys.json) name the publisher host as "{origin}": the page asks
// the host that served it, whatever address the player reached it at. Returns the keys with the
// page's origin in place, or nothing when the origin is not an http(s) one a URL can start with
// (a page opened from a file has the origin "null"); the shipped Keys serve then.
std::optional<std::string> KeysForOrigin(const std::string& pageKeys, const std::string& origin);

}  // namespace app
