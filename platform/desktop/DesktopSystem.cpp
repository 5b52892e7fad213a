#include "platform/desktop/DesktopSystem.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

DesktopSystem::~DesktopSystem() { ReapOpeners(); }

// An opener that has finished is waited for, so none is left behind as a zombie.
void DesktopSystem::ReapOpeners() {
    std::erase_if(openers_, [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool DesktopSystem::OpenLink(const std::string& url) {
    ReapOpeners();
    // The link goes to the opener as one argument; no shell sees it.
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0)
        return false;
    openers_.push_back(pid);
    return true;
}

}  // namespace platform
