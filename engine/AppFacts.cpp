#include "engine/AppFacts.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"

extern char** environ;

namespace engine {

AppFacts& AppFacts::Current() { return Engine::Get().app(); }

AppFacts::~AppFacts() { ReapOpeners(); }

// An opener that has finished is waited for, so none is left behind as a zombie.
void AppFacts::ReapOpeners() {
    std::erase_if(openers_, [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool AppFacts::OpenURL(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(starts("http://") || starts("https://") || starts("market://"))) {
        EngineLog::LogWarning("OpenURL refused a link that is not http, https or market: " + url);
        return false;
    }
    opened_.push_back(url);
    if (!openLinksOnDesktop) return true;
    ReapOpeners();
    // The link goes to the opener as one argument; no shell sees it.
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        EngineLog::LogWarning("No link opener available for " + url);
        return false;
    }
    openers_.push_back(pid);
    return true;
}

}  // namespace engine
