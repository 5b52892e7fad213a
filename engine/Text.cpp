/*
 * Splits marked-up text into runs of one size each, and strips markup by joining the runs of that
 * same parser. Open size tags form a stack above the base size, so they can nest. A tag that does
 * not parse stays in the text as written.
 */
#include "engine/Text.h"

#include <cctype>
#include <cstdlib>

namespace engine {

namespace {
// Only s is lowered, so p must be given in lower case.
bool StartsWithNoCase(const std::string& s, std::size_t at, const char* p) {
    for (std::size_t i = 0; p[i]; ++i) {
        if (at + i >= s.size()) return false;
        if (std::tolower(static_cast<unsigned char>(s[at + i])) != p[i]) return false;
    }
    return true;
}
}  // namespace

std::vector<Text::Run> Text::Parse(const std::string& m, int baseSize) {
    std::vector<Run> runs;
    std::vector<int> sizes{baseSize};
    std::string cur;
    auto flush = [&](bool lineBreak) {
        // An empty run is kept only for its line break, so a blank line survives.
        if (!cur.empty() || lineBreak) runs.push_back({cur, sizes.back(), lineBreak});
        cur.clear();
    };
    for (std::size_t i = 0; i < m.size();) {
        if (m[i] == '\n') {
            flush(true);
            ++i;
            continue;
        }
        if (m[i] == '<') {
            if (StartsWithNoCase(m, i, "<size=")) {
                std::size_t close = m.find('>', i);
                if (close != std::string::npos) {
                    // For "<size=60>" at i = 0, close is 8 and num is the 2 characters from 6,
                    // "60".
                    std::string num = m.substr(i + 6, close - i - 6);
                    char* end = nullptr;
                    long v = std::strtol(num.c_str(), &end, 10);
                    if (end && *end == '\0' && !num.empty() && v > 0 && v < 1000) {
                        // Text gathered so far belongs to the old size, so it goes out before the
                        // stack changes.
                        flush(false);
                        sizes.push_back(static_cast<int>(v));
                        i = close + 1;
                        continue;
                    }
                }
            } else if (StartsWithNoCase(m, i, "</size>") && sizes.size() > 1) {
                // The base size is never popped: a closing tag without an open one is plain text.
                flush(false);
                sizes.pop_back();
                i += 7;
                continue;
            }
        }
        cur.push_back(m[i]);
        ++i;
    }
    flush(false);
    return runs;
}

std::string Text::Plain(const std::string& markup) {
    std::string out;
    for (auto& r : Parse(markup, 1)) {
        out += r.text;
        if (r.lineBreak) out += '\n';
    }
    return out;
}

}  // namespace engine
