/*
 * Moves connections between one watching thread and a pool of workers, both inside the task queue
 * that HostServer gives the library. An accepted socket goes through process_and_close_socket to
 * Admit, waits in waiting_ until its headers are in, passes through ready_ to a worker, and after
 * the answer waits again or is closed. A connection has one owner at a time, so the watcher and a
 * worker never read the same socket together. One mutex guards both collections, the counts per
 * address and the stopping flag.
 */
#include "tools/adhost/HostServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace adhost {

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Negative times become 0, since poll takes a negative timeout as waiting for ever.
int Milliseconds(double s) { return static_cast<int>(std::max(0.0, s) * 1000.0); }

// The address and port of a socket's peer (peer) or of its own end.
bool Address(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    const int r = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&a), &length)
                       : getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    if (r != 0) return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    } else {
        return false;
    }
    ip = text;
    return true;
}

// False on a timeout. A hang-up or error also counts as ready, so that the following recv or send
// meets it and reports it.
bool Ready(int fd, short events, double seconds) {
    pollfd p{fd, events, 0};
    int r;
    do r = poll(&p, 1, Milliseconds(seconds));
    while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (events | POLLHUP | POLLERR));
}

}  // namespace

// The accept loop's task queue, for as long as the server listens: it takes each accepted
// connection at once (the library runs its task, our process_and_close_socket, inline), watches
// the waiting ones, and runs the workers.
class Connections : public httplib::TaskQueue {
  public:
    struct Conn {
        int fd = -1;
        std::string peer;
        int peerPort = 0;
        std::string in;  // read and not yet taken by a request
        // Offset into in of the first byte not yet consumed; it is reset when the buffer is used
        // up.
        std::size_t taken = 0;
        bool idle = true;  // nothing of the next request has come yet
        Clock::time_point deadline;
        int left = 0;  // requests it may still make
        // A blank line ends the headers, with either CRLF or bare LF line ends. The search starts
        // at taken, so an earlier request is not found again, and a body need not have come yet.
        bool HasRequest() const {
            const std::size_t at = in.find("\r\n\r\n", taken);
            return at != std::string::npos || in.find("\n\n", taken) != std::string::npos;
        }
        std::size_t Pending() const { return in.size() - taken; }
    };

    // The epoll and wake descriptors must exist before the threads start, as the watcher uses them
    // at once. At least one worker is made whatever the limit says.
    Connections(HostServer& server, const ConnectionLimits& limits)
        : server_(server), limits_(limits) {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = wake_;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
        waiter_ = std::thread([this] { Watch(); });
        for (int i = 0; i < std::max(1, limits_.workers); ++i)
            workers_.emplace_back([this] { Work(); });
    }

    // The threads are joined before the descriptors they use are closed. A second shutdown returns
    // early.
    ~Connections() override {
        shutdown();
        close(wake_);
        close(epoll_);
    }

    // The task only hands the socket to Admit, so it can run on the accept thread without holding
    // up further accepts for a whole request.
    void enqueue(std::function<void()> fn) override { fn(); }

    // The flag is set under the lock, but the lock is released before the joins, because both
    // kinds of thread need it to see the flag and leave. A worker finishes the answer it is on;
    // connections still waiting or ready are closed unanswered, once no thread can touch them.
    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
        }
        Wake();
        ready_cv_.notify_all();
        waiter_.join();
        for (auto& w : workers_) w.join();
        std::lock_guard lock(mutex_);
        for (auto& [fd, c] : waiting_) CloseLocked(std::move(c));
        waiting_.clear();
        for (auto& c : ready_) CloseLocked(std::move(c));
        ready_.clear();
    }

    // Takes ownership of the socket: from here it is either closed or held in a Conn. Runs on the
    // accept thread.
    void Admit(int fd) {
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        if (!Address(fd, true, c->peer, c->peerPort)) {
            ::close(fd);
            return;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The watcher reads until nothing is left, which on a blocking socket would stall every
        // other connection.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        c->left = std::max(1, limits_.keepAliveRequests);
        c->idle = false;  // the first request's headers are timed from the accept
        c->deadline = Clock::now() + Seconds(limits_.headerSeconds);
        std::lock_guard lock(mutex_);
        // The lookup creates an entry at zero for a new address, which is why a refusal erases it
        // again. With a limit of 256, the 257th open connection is refused.
        int& count = perClient_[c->peer];
        if (stopping_ || count >= limits_.perClient) {
            if (count == 0) perClient_.erase(c->peer);
            static const char kBusy[] =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: "
                "close\r\n\r\n";
            // Sent without waiting, since the lock is held and this is the accept thread; a client
            // that cannot take it just sees the close.
            send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(fd);
            return;
        }
        // Counted before WaitLocked, which may close the connection and take the count down again.
        ++count;
        WaitLocked(std::move(c));
    }

  private:
    // A connection waiting for its request: watched, unless what came already holds one.
    void WaitLocked(std::unique_ptr<Conn> c) {
        // Bytes already read into the buffer would not be reported by epoll again, so a complete
        // request there must be queued now.
        if (c->HasRequest()) {
            ready_.push_back(std::move(c));
            ready_cv_.notify_one();
            return;
        }
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.fd = c->fd;
        if (epoll_ctl(epoll_, EPOLL_CTL_ADD, c->fd, &e) != 0) {
            CloseLocked(std::move(c));
            return;
        }
        // The watcher may already have the socket's event, but needs the mutex to handle it, so it
        // finds this entry in place.
        waiting_[c->fd] = std::move(c);
    }

    // Call with the mutex held, and only for a connection that Admit has counted. An address
    // leaves the map with its last connection, so the map holds no idle entries.
    void CloseLocked(std::unique_ptr<Conn> c) {
        if (!c) return;
        auto it = perClient_.find(c->peer);
        if (it != perClient_.end() && --it->second <= 0) perClient_.erase(it);
        ::shutdown(c->fd, SHUT_RDWR);
        ::close(c->fd);
    }

    // Makes epoll_wait return early, so that the watcher looks again at the stopping flag and the
    // nearest deadline.
    void Wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(wake_, &one, sizeof one);
    }

    // Each round works out how long it may sleep, waits without the lock, reads what came, and
    // then closes what is overdue. Reading comes first, so a request completed in this round is
    // not cut off by its deadline.
    void Watch() {
        std::vector<epoll_event> events(256);
        char chunk[4096];
        for (;;) {
            int timeout = 100;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                const auto now = Clock::now();
                for (auto& [fd, c] : waiting_)
                    timeout = std::min(timeout,
                                       static_cast<int>(std::max<long long>(
                                           0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  c->deadline - now)
                                                      .count() +
                                                  1)));
            }
            const int n =
                epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeout);
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            for (int i = 0; i < n; ++i) {
                const int fd = events[static_cast<std::size_t>(i)].data.fd;
                if (fd == wake_) {
                    std::uint64_t count;
                    [[maybe_unused]] auto r = read(wake_, &count, sizeof count);
                    continue;
                }
                auto it = waiting_.find(fd);
                // The connection may have left the table between the wait and the lock. If its
                // number now belongs to a newer one, the read finds whatever is there or EAGAIN,
                // which does no harm.
                if (it == waiting_.end()) continue;
                Conn& c = *it->second;
                bool gone = false;
                for (;;) {
                    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
                    if (got > 0) {
                        // The deadline is set at the first byte only. Later bytes do not extend
                        // it, so headers sent one byte at a time still have to be complete within
                        // headerSeconds.
                        if (c.idle) {
                            // The next request has begun: its headers have their own time.
                            c.idle = false;
                            c.deadline = Clock::now() + Seconds(limits_.headerSeconds);
                        }
                        c.in.append(chunk, static_cast<std::size_t>(got));
                        // With 4096-byte reads and a limit of 16384, a fifth full read goes over.
                        // If the headers are complete by then, the connection still goes to a
                        // worker below, as the surplus may be body.
                        if (c.Pending() > limits_.maxHeaderBytes) {
                            gone = true;
                            break;
                        }
                        continue;
                    }
                    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                    if (got < 0 && errno == EINTR) continue;
                    gone = true;  // closed by the client, or failed
                    break;
                }
                std::unique_ptr<Conn> taken;
                if (gone || c.HasRequest()) {
                    // Leaves the epoll set before a worker gets it, so body bytes do not wake the
                    // watcher.
                    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
                    taken = std::move(it->second);
                    waiting_.erase(it);
                }
                // A request whose headers came with the end of the connection is still answered.
                if (taken && taken->HasRequest()) {
                    ready_.push_back(std::move(taken));
                    ready_cv_.notify_one();
                } else if (taken) {
                    CloseLocked(std::move(taken));
                }
            }
            const auto now = Clock::now();
            for (auto it = waiting_.begin(); it != waiting_.end();) {
                if (it->second->deadline <= now) {
                    epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
                    CloseLocked(std::move(it->second));
                    it = waiting_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    // Takes ready connections in order of arrival. Stopping is checked first, so what is still
    // queued is left for shutdown to close.
    void Work() {
        for (;;) {
            std::unique_ptr<Conn> c;
            {
                std::unique_lock lock(mutex_);
                ready_cv_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
                if (stopping_) return;
                c = std::move(ready_.front());
                ready_.pop_front();
            }
            // Called with the lock released, so other workers and the watcher go on during a slow
            // answer.
            Serve(std::move(c));
        }
    }

    // Reads what came first, then the socket, each wait bounded.
    class Stream : public httplib::Stream {
      public:
        Stream(Conn& c, double seconds) : c_(c), seconds_(seconds) {}
        bool is_readable() const override {
            return c_.Pending() > 0 || Ready(c_.fd, POLLIN, seconds_);
        }
        bool is_writable() const override { return Ready(c_.fd, POLLOUT, seconds_); }
        // Buffered bytes are used up before the socket is read, which keeps the order in which
        // they came. Returns 0 when the client has closed, and -1 on an error or when nothing
        // comes in time.
        ssize_t read(char* ptr, size_t size) override {
            if (c_.Pending() > 0) {
                const std::size_t n = std::min(size, c_.Pending());
                std::memcpy(ptr, c_.in.data() + c_.taken, n);
                c_.taken += n;
                if (c_.taken == c_.in.size()) {
                    c_.in.clear();
                    c_.taken = 0;
                }
                return static_cast<ssize_t>(n);
            }
            for (;;) {
                const ssize_t got = recv(c_.fd, ptr, size, 0);
                if (got >= 0) return got;
                if (errno == EINTR) continue;
                if ((errno != EAGAIN && errno != EWOULDBLOCK) || !Ready(c_.fd, POLLIN, seconds_))
                    return -1;
            }
        }
        // Sends everything or fails. The time limit applies to each wait for room, not to the
        // whole answer.
        ssize_t write(const char* ptr, size_t size) override {
            std::size_t sent = 0;
            while (sent < size) {
                const ssize_t n = send(c_.fd, ptr + sent, size - sent, MSG_NOSIGNAL);
                if (n > 0) {
                    sent += static_cast<std::size_t>(n);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                    Ready(c_.fd, POLLOUT, seconds_))
                    continue;
                return -1;
            }
            return static_cast<ssize_t>(size);
        }
        void get_remote_ip_and_port(std::string& ip, int& port) const override {
            ip = c_.peer;
            port = c_.peerPort;
        }
        void get_local_ip_and_port(std::string& ip, int& port) const override {
            Address(c_.fd, false, ip, port);
        }
        socket_t socket() const override { return c_.fd; }

      private:
        Conn& c_;
        double seconds_;
    };

    void Serve(std::unique_ptr<Conn> c) {
        Stream stream(*c, limits_.readSeconds);
        for (;;) {
            bool closed = false;
            // The last permitted request is announced to the library beforehand. With a limit of
            // 1000, left is 1 at the thousandth request and 0 after it, and the connection closes.
            const bool ok = server_.Answer(stream, c->left <= 1, closed);
            --c->left;
            std::lock_guard lock(mutex_);
            if (!ok || closed || c->left <= 0 || stopping_) {
                CloseLocked(std::move(c));
                return;
            }
            // The lock ends with this pass of the loop, so the next answer runs without it.
            if (c->HasRequest()) continue;  // pipelined: answered at once
            // Leftover bytes mean the next request has begun, so it gets the header time instead
            // of the shorter or longer keep-alive wait.
            c->idle = c->Pending() == 0;
            c->deadline =
                Clock::now() + Seconds(c->idle ? limits_.keepAliveSeconds : limits_.headerSeconds);
            // Ownership passes to the watcher here, so neither c nor the stream may be used
            // afterwards.
            WaitLocked(std::move(c));
            // The new deadline may fall before the one the watcher is sleeping towards.
            Wake();
            return;
        }
    }

    HostServer& server_;
    const ConnectionLimits limits_;
    int epoll_ = -1;
    int wake_ = -1;
    std::mutex mutex_;
    std::condition_variable ready_cv_;
    bool stopping_ = false;
    std::unordered_map<int, std::unique_ptr<Conn>> waiting_;
    std::deque<std::unique_ptr<Conn>> ready_;
    std::unordered_map<std::string, int> perClient_;
    std::thread waiter_;
    std::vector<std::thread> workers_;
};

HostServer::HostServer(ConnectionLimits limits) : limits_(limits) {
    set_keep_alive_max_count(static_cast<std::size_t>(std::max(1, limits_.keepAliveRequests)));
    // The library calls this when it starts listening and owns the result; connections_ only
    // borrows it so that accepted sockets can reach it.
    new_task_queue = [this]() -> httplib::TaskQueue* {
        auto* c = new Connections(*this, limits_);
        connections_ = c;
        return c;
    };
}

bool HostServer::ListenAfterBind() {
    // The library listens with a queue of five: a burst of games connecting at once overflowed it.
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, std::max(1, limits_.backlog));
    const bool ok = listen_after_bind();
    // The library has destroyed the queue by now, so the borrowed pointer must be dropped.
    connections_ = nullptr;
    return ok;
}

// Despite its name it returns with the socket still open when Admit has taken it; the watcher or a
// worker closes it later.
bool HostServer::process_and_close_socket(socket_t sock) {
    Connections* c = connections_;
    if (!c) {
        ::close(sock);
        return false;
    }
    c->Admit(sock);
    return true;
}

// The flag tells the library to end the connection after this answer; closedByRequest reports back
// that the exchange itself ended it.
bool HostServer::Answer(httplib::Stream& stream, bool lastOnConnection, bool& closedByRequest) {
    return process_request(stream, lastOnConnection, closedByRequest, [](httplib::Request&) {});
}

}  // namespace adhost
