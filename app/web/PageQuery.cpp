/*
 * Reads a page address's query string into a PageQuery. Unlike a parse that stops at the first
 * error, it notes each bad or unknown setting in problems and goes on, leaving that field as it
 * was. A repeated setting therefore ends with its last valid value.
 */
#include "app/web/PageQuery.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

bool ReadFlag(const std::string& value, bool& out) {
    // The result says whether the text was understood, not what the flag is; here both are true.
    // An empty value counts as on, so "?autoplay" is enough.
    if (value == "1" || value == "true" || value.empty()) return out = true;
    if (value == "0" || value == "false") {
        out = false;
        return true;
    }
    return false;
}

}  // namespace

PageQuery PageQuery::Parse(const std::string& search) {
    PageQuery q;
    std::size_t start = !search.empty() && search[0] == '?' ? 1 : 0;
    while (start < search.size()) {
        std::size_t end = search.find('&', start);
        if (end == std::string::npos) end = search.size();
        const std::string pair = search.substr(start, end - start);
        // After the last pair this is one past the size, which ends the loop.
        start = end + 1;
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        // Without an "=", eq is npos and substr takes the whole pair as the name.
        const std::string name = pair.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
        bool ok = true;
        if (name == "autoplay") {
            ok = ReadFlag(value, q.autoplay);
        } else if (name == "offline") {
            ok = ReadFlag(value, q.offline);
        } else if (name == "seconds") {
            char* stop = nullptr;
            errno = 0;
            const double s = std::strtod(value.c_str(), &stop);
            // The empty test is needed because strtod stops at once on "", where *stop is already
            // the null.
            ok = !value.empty() && *stop == '\0' && errno == 0 && std::isfinite(s) && s >= 0;
            if (ok) q.seconds = s;
        } else if (name == "seed") {
            char* stop = nullptr;
            errno = 0;
            const unsigned long long n = std::strtoull(value.c_str(), &stop, 10);
            // strtoull accepts a minus sign and wraps, so "-1" would become 18446744073709551615
            // without the first-character test.
            ok = !value.empty() && value[0] != '-' && *stop == '\0' && errno == 0;
            if (ok) {
                q.seed = n;
                q.seedGiven = true;
            }
        } else if (name == "speed") {
            char* stop = nullptr;
            const long n = std::strtol(value.c_str(), &stop, 10);
            // No errno test here: an overflow returns LONG_MAX, which the upper bound refuses
            // while kMaxSpeed is smaller.
            ok = !value.empty() && *stop == '\0' && n >= 1 && n <= kMaxSpeed;
            if (ok) q.speed = static_cast<int>(n);
        } else {
            q.problems.push_back("unknown setting " + name);
            // Skips the check below, so an unknown name is reported once.
            continue;
        }
        if (!ok) q.problems.push_back("ignored " + name + "=" + value);
    }
    return q;
}

}  // namespace app
