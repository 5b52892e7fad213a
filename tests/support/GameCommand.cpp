/*
 * Builds the command line that starts the game, as one shell string or as an argument list, and
 * puts --offline in front unless the caller's flags already hold --keys or --offline as a whole
 * word.
 */
#include "support/GameCommand.h"

#include <algorithm>
#include <sstream>

namespace testsupport {

namespace {
bool NamesKeysOrOffline(const std::vector<std::string>& flags) {
    return std::any_of(flags.begin(), flags.end(),
                       [](const std::string& f) { return f == "--keys" || f == "--offline"; });
}
}  // namespace

std::vector<std::string> GameArgv(const std::vector<std::string>& flags) {
    std::vector<std::string> argv{SKYPAW_BINARY};
    if (!NamesKeysOrOffline(flags)) argv.push_back("--offline");
    argv.insert(argv.end(), flags.begin(), flags.end());
    return argv;
}

std::string GameCommand(const std::string& flags) {
    // Split on blanks only to find the two flags: the tests' paths hold none.
    std::vector<std::string> words;
    std::istringstream in(flags);
    for (std::string w; in >> w;) words.push_back(w);
    // "--keys k.txt > out" goes through unchanged; "> out" becomes "--offline > out", the flag
    // staying ahead of the redirection.
    return std::string(SKYPAW_BINARY) + (NamesKeysOrOffline(words) ? " " : " --offline ") + flags;
}

}  // namespace testsupport
