#include "platform/javabridge/DetachedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform {

bool DetachedProcess::Start(const std::string& program, const std::vector<std::string>& args,
                            const std::string& logFile, std::string& why) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Checked on the opened file, as the game's own log: never a link, never a FIFO.
    int log = -1;
    if (!logFile.empty()) {
        log = ::open(logFile.c_str(),
                     O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                     0644);
        struct stat st {};
        if (log >= 0 && (::fstat(log, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(log);
            log = -1;
        }
    }
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    if (log >= 0)
        posix_spawn_file_actions_adddup2(&io, log, 2);
    else
        posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    // Whatever the starter holds open without close-on-exec stays with the starter.
    posix_spawn_file_actions_addclosefrom_np(&io, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Signals the starter ignores or blocks are the child's own business again.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &io, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&io);
    if (log >= 0) ::close(log);
    if (rc != 0) {
        why = "cannot start " + program + ": " + std::strerror(rc);
        return false;
    }
    // Not waited for: the starter is about to end, or ignores its children's ends.
    return true;
}

}  // namespace platform
