// The local publisher host under 100 games at once: each keeps one connection open and asks the
// more-games feed again and again. Prints requests per second and the 99th percentile latency,
// for the host's settings and for the library's defaults it replaced.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/adhost/AdHost.h"

namespace {

// Argument 1 keeps the options' own values and argument 0 swaps in the library's. The host listens
// on its own thread while 100 client threads send requests until the shared end time, each sending
// its next request only after the last reply.
void BM_AdHostHundredGames(benchmark::State& state) {
    adhost::AdHostOptions options;
    // Port 0 lets the system pick a free port; Bind returns the real one, which the clients need.
    options.port = 0;
    if (state.range(0) == 0) {  // the library's defaults: 14 workers here, 5 s, 5 requests
        options.threads = static_cast<int>(std::max(8u, std::thread::hardware_concurrency() - 1));
        options.keepAliveSeconds = 5;
        options.keepAliveRequests = 5;
    }
    adhost::AdHost host(options, nullptr);
    const int port = host.Bind();
    // Listen blocks, hence the thread; clients wait until the host is running, or early refusals
    // would count as failures.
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
                // Each thread collects its own times and takes the lock once at the end, so
                // locking does not disturb the latencies.
                std::vector<double> mine;
                while (std::chrono::steady_clock::now() < end) {
                    const auto start = std::chrono::steady_clock::now();
                    const auto reply = client.Get("/ad/68.json");
                    // A failed request still adds its time below, so read the rate and p99
                    // together with the failed counter.
                    if (!reply || reply->status != 200) ++failures;
                    mine.push_back(std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
                }
                std::lock_guard lock(mutex);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        // The threads use this iteration's end time by reference, so they must finish before it
        // goes out of scope.
        for (auto& game : games) game.join();
    }
    host.Stop();
    server.join();
    std::sort(latencies.begin(), latencies.end());
    // Nearest lower rank in the sorted times: 1000 samples give 999 * 99 / 100 = index 989. The
    // empty check keeps size() - 1 from wrapping.
    const double p99 = latencies.empty() ? 0 : latencies[(latencies.size() - 1) * 99 / 100];
    // Divides by the planned 3 s per iteration, not the measured time: 30,000 requests give 10,000
    // per second.
    state.counters["requests_per_s"] =
        static_cast<double>(latencies.size()) /
        (static_cast<double>(state.iterations()) * std::chrono::duration<double>(kRun).count());
    state.counters["p99_ms"] = p99;
    state.counters["failed"] = failures.load();
    state.SetLabel(state.range(0) == 0 ? "library defaults" : "host settings");
}
BENCHMARK(BM_AdHostHundredGames)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
