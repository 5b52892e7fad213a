#pragma once
#include <httplib.h>

#include <atomic>
#include <cstddef>

namespace adhost {

class Connections;

// How the host treats its connections.
struct ConnectionLimits {
    int workers = 64;              // threads answering requests whose headers have all come
    int backlog = 1024;            // connections the kernel queues before the host accepts them
    double headerSeconds = 5;      // a request line and headers must come within this
    double keepAliveSeconds = 1;   // an idle kept-alive connection waits this for its next request
    double readSeconds = 5;        // each wait to read a body or write an answer
    int keepAliveRequests = 1000;  // requests on one connection
    int perClient = 256;           // open connections from one address; more are refused
    std::size_t maxHeaderBytes = 16u << 10;
};

// The library's server with connections handled by the host itself. Every accepted connection
// (TCP_NODELAY, so a kept-alive answer is never held back for the client's delayed
// acknowledgement) waits for its request line and headers in one thread that watches them all,
// so a slow or silent client costs a file descriptor rather than a worker, and is closed when
// its headers do not come in time. Only a request whose headers are in goes to a worker, and
// between kept-alive requests the connection waits again. One address may hold perClient
// connections; the listen queue is backlog long.
class HostServer : public httplib::Server {
  public:
    explicit HostServer(ConnectionLimits limits);

    // After a bind: the listen queue lengthened, then the library's accept loop until Stop.
    bool ListenAfterBind();
    const ConnectionLimits& limits() const { return limits_; }

  private:
    friend class Connections;
    // Called by the library for each accepted connection, on its accept thread.
    bool process_and_close_socket(socket_t sock) override;
    // One request read from the stream and answered; false when the connection must close.
    bool Answer(httplib::Stream& stream, bool lastOnConnection, bool& closedByRequest);

    ConnectionLimits limits_;
    std::atomic<Connections*> connections_{nullptr};
};

}  // namespace adhost
