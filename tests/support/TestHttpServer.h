#pragma once
#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

namespace testsupport {

// A real HTTP server on 127.0.0.1 serving from a background thread. Register routes, then Start.
class TestHttpServer {
  public:
    // An idle kept-alive connection is closed after a second rather than five: the server's stop
    // waits for every connection to close, and the game keeps its own open to the end of a test.
    TestHttpServer() { server_.set_keep_alive_timeout(1); }
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    template <class Handler>
    TestHttpServer& Get(const std::string& pattern, Handler&& handler) {
        server_.Get(pattern, std::forward<Handler>(handler));
        return *this;
    }
    httplib::Server& server() { return server_; }

    // Binds a free port and returns once the server accepts connections; false if it could not.
    bool Start();
    void Stop();
    int port() const { return port_; }
    std::string url(const std::string& path) const;

  private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    int port_ = -1;
};

// A port on 127.0.0.1 nothing listens on, for refused connections.
int UnusedPort();

// Accepts connections into the kernel backlog and never reads or writes: the connect succeeds
// and the client waits until its own time-out.
class SilentServer {
  public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;

  private:
    int fd_ = -1;
    int port_ = -1;
};

}  // namespace testsupport
