#include "app/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace app {

namespace {
struct Descriptor {
    explicit Descriptor(int d) : fd(d) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { ::close(fd); }
    int fd;
};
}  // namespace

engine::EngineLog::LineWriter OpenLogFile(const std::string& path) {
    // Non-blocking, so that a pipe with no reader cannot hold the start; the kind is then checked
    // on what was opened, not on the name, so nothing can be swapped in between.
    const int fd = ::open(
        path.c_str(),
        O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    // A pipe with no reader refuses a non-blocking writer outright (ENXIO).
    if (fd < 0 && errno == ENXIO) throw std::runtime_error(path + " is not a regular file");
    if (fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    auto file = std::make_shared<Descriptor>(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw std::runtime_error(path + " is not a regular file");
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw std::runtime_error("cannot set up " + path + ": " + std::strerror(errno));
    return [file](const std::string& line) {
        const char* p = line.data();
        std::size_t left = line.size();
        while (left > 0) {
            const ssize_t n = ::write(file->fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // a full disk loses log lines, never the game
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    };
}

}  // namespace app
