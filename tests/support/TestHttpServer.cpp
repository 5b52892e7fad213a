#include "support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace testsupport {

namespace {

// Binds 127.0.0.1 on a port the kernel picks; returns the socket and sets port, or -1.
int BindLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port; getsockname below then reads back which one it
    // chose.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

std::string LoopbackUrl(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace

TestHttpServer::~TestHttpServer() { Stop(); }

bool TestHttpServer::Start() {
    // A second Start without a Stop in between keeps the running server and its port.
    if (thread_.joinable()) return true;
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    // Cleared before the thread exists, so a true value can come only from this run.
    finished_ = false;
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        finished_ = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Watching finished_ as well ends the wait at once when the loop returns early, instead of
    // after five seconds.
    while (!server_.is_running() && !finished_) {
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return server_.is_running();
}

void TestHttpServer::Stop() {
    if (!thread_.joinable()) return;
    // stop() before the accept loop has started would be lost; wait for it first.
    while (!server_.is_running() && !finished_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_.stop();
    thread_.join();
}

std::string TestHttpServer::url(const std::string& path) const { return LoopbackUrl(port_, path); }

int UnusedPort() {
    int port = -1;
    const int fd = BindLoopback(port);
    if (fd < 0) return -1;
    ::close(fd);  // never listened on, so connecting to it is refused
    return port;
}

SilentServer::SilentServer() {
    fd_ = BindLoopback(port_);
    // The kernel completes up to about 16 waiting connections without any accept call.
    if (fd_ >= 0 && ::listen(fd_, 16) != 0) {
        ::close(fd_);
        fd_ = -1;
        port_ = -1;
    }
}

SilentServer::~SilentServer() {
    if (fd_ >= 0) ::close(fd_);
}

std::string SilentServer::url(const std::string& path) const { return LoopbackUrl(port_, path); }

}  // namespace testsupport
