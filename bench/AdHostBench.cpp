// The local publisher host under 100 games at once: each keeps one connection open and asks the
// more-games feed again and again. Prints requests per second and the 99th percentile latency,
// for the host's settings and for the library's defaults it replaced.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/adhost/AdHost.h"

namespace {

void BM_AdHostHundredGames(benchmark::State& state) {
    adhost::AdHostOptions options;
    options.port = 0;
    if (state.range(0) == 0) {  // the library's defaults: 14 workers here, 5 s, 5 requests
        options.threads = static_cast<int>(std::max(8u, std::thread::hardware_concurrency() - 1));
        options.keepAliveSeconds = 5;
        options.keepAliveRequests = 5;
    }
    adhost::AdHost host(options, nullptr);
    const int port = host.Bind();
    std::thread server([&] { host.Listen(); });
    while (!host.running()) std::this_thread::yield();

    constexpr int kGames = 100;
    const auto kRun = std::chrono::seconds(3);
    std::vector<double> latencies;
    std::atomic<int> failures{0};
    std::mutex mutex;
    for (auto _ : state) {
        const auto end = std::chrono::steady_clock::now() + kRun;
        std::vector<std::thread> games;
        for (int i = 0; i < kGames; ++i)
            games.emplace_back([&] {
                httplib::Client client("127.0.0.1", port);
                client.set_keep_alive(true);
                client.set_read_timeout(std::chrono::seconds(10));
                std::vector<double> mine;
                while (std::chrono::steady_clock::now() < end) {
                    const auto start = std::chrono::steady_clock::now();
                    const auto reply = client.Get("/ad/68.json");
                    if (!reply || reply->status != 200) ++failures;
                    mine.push_back(std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
                }
                std::lock_guard lock(mutex);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        for (auto& game : games) game.join();
    }
    host.Stop();
    server.join();
    std::sort(latencies.begin(), latencies.end());
    const double p99 = latencies.empty() ? 0 : latencies[(latencies.size() - 1) * 99 / 100];
    state.counters["requests_per_s"] =
        static_cast<double>(latencies.size()) /
        (static_cast<double>(state.iterations()) * std::chrono::duration<double>(kRun).count());
    state.counters["p99_ms"] = p99;
    state.counters["failed"] = failures.load();
    state.SetLabel(state.range(0) == 0 ? "14 workers, 5 s and 5 requests a connection"
                                       : "host settings");
}
BENCHMARK(BM_AdHostHundredGames)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

// A TCP connection to the host from a given loopback address (all of 127/8 is this machine), so
// each client is one address as games on a network would be.
int Connect(const std::string& from, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &a.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// One answer read whole within the time-out: true for a 200 with its body; keepOpen says whether
// the host keeps the connection.
bool ReadAnswer(int fd, std::string& buffer, bool& keepOpen) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::size_t end = std::string::npos, length = 0;
    char chunk[16384];
    for (;;) {
        if (end == std::string::npos) {
            end = buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                const auto at = buffer.find("Content-Length: ");
                length = at < end ? std::stoul(buffer.substr(at + 16)) : 0;
            }
        }
        if (end != std::string::npos && buffer.size() >= end + 4 + length) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    const std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4 + length);
    keepOpen = head.find("Connection: close") == std::string::npos;
    return head.rfind("HTTP/1.1 200", 0) == 0;
}

// The host under many clients, each asking the more-games feed again and again on a kept-alive
// connection, with slow clients beside them that open connections and send a header line a
// second, never ending their request, and connect again whenever the host closes them. Prints
// the clients' answer times (median, 99th percentile, longest), their failures, and how often
// the host closed a slow client.
void BM_AdHostSlowAndManyClients(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const int slow = static_cast<int>(state.range(1));
    adhost::AdHostOptions options;
    options.port = 0;
    adhost::AdHost host(options, nullptr);
    const int port = host.Bind();
    std::thread server([&] { host.Listen(); });
    while (!host.running()) std::this_thread::yield();
    const std::string request =
        "GET /ad/68.json HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    const auto kRun = std::chrono::seconds(5);

    std::vector<double> latencies;
    std::atomic<long> failures{0}, slowClosed{0}, fresh{0};
    std::mutex mutex;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        // The slow clients, all from one thread: 127.0.2.x, a few to an address.
        std::thread slowClients([&] {
            std::vector<int> fds(static_cast<std::size_t>(slow), -1);
            auto from = [](int i) { return "127.0.2." + std::to_string(i % 250 + 1); };
            auto open = [&](int i) {
                const int fd = Connect(from(i), port);
                if (fd >= 0 && !SendAll(fd, "GET /ad/68.json HTTP/1.1\r\n")) {
                    close(fd);
                    return -1;
                }
                return fd;
            };
            for (int i = 0; i < slow; ++i) fds[static_cast<std::size_t>(i)] = open(i);
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                for (int i = 0; i < slow; ++i) {
                    int& fd = fds[static_cast<std::size_t>(i)];
                    if (fd >= 0 && SendAll(fd, "X-Slow: 1\r\n")) continue;
                    if (fd >= 0) {
                        close(fd);
                        ++slowClosed;
                    }
                    fd = open(i);
                }
            }
            for (int fd : fds)
                if (fd >= 0) close(fd);
        });
        std::this_thread::sleep_for(std::chrono::seconds(1));  // the slow ones are in first
        const auto end = Clock::now() + kRun;
        std::vector<std::thread> games;
        for (int i = 0; i < clients; ++i)
            games.emplace_back([&, i] {
                const std::string from = "127.0.1." + std::to_string(i % 250 + 1);
                std::vector<double> mine;
                std::string buffer;
                int fd = -1;
                while (Clock::now() < end) {
                    const auto start = Clock::now();
                    if (fd < 0) {
                        fd = Connect(from, port);
                        ++fresh;
                        buffer.clear();
                    }
                    bool keep = false;
                    const bool ok = fd >= 0 && SendAll(fd, request) && ReadAnswer(fd, buffer, keep);
                    mine.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                    if (!ok) ++failures;
                    if ((!ok || !keep) && fd >= 0) {
                        close(fd);
                        fd = -1;
                    }
                }
                if (fd >= 0) close(fd);
                std::lock_guard lock(mutex);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        for (auto& game : games) game.join();
        stop = true;
        slowClients.join();
    }
    host.Stop();
    server.join();
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](std::size_t percent) {
        return latencies.empty() ? 0 : latencies[(latencies.size() - 1) * percent / 100];
    };
    state.counters["requests_per_s"] =
        static_cast<double>(latencies.size()) /
        (static_cast<double>(state.iterations()) * std::chrono::duration<double>(kRun).count());
    state.counters["p50_ms"] = at(50);
    state.counters["p99_ms"] = at(99);
    state.counters["max_ms"] = latencies.empty() ? 0 : latencies.back();
    state.counters["failed"] = static_cast<double>(failures.load());
    state.counters["connections"] = static_cast<double>(fresh.load());
    state.counters["slow_closed"] = static_cast<double>(slowClosed.load());
}
BENCHMARK(BM_AdHostSlowAndManyClients)
    ->ArgNames({"clients", "slow"})
    ->Args({100, 0})
    ->Args({200, 0})
    ->Args({500, 0})
    ->Args({500, 300})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
