// The bridge over the Java virtual machine: the machine's start and the memory it adds, and what
// one call costs, beside the same calls on the C++ plug-ins. Prints one JSON line per figure.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/headless/HeadlessSystem.h"
#include "platform/javabridge/DesktopJavaBridge.h"
#include "platform/jvm/JvmJavaBridge.h"

namespace {

// Resident memory of this process now, in MiB.
double ResidentMiB() {
    // The kernel gives VmRSS in kB: a line "VmRSS:   51200 kB" is cut after its six-character
    // label, stod skips the blanks and stops at the unit, and 51200 / 1024 gives 50.0.
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    // Without a VmRSS line, or without /proc at all, the figure is 0 and the bench goes on.
    return 0;
}

// Nanoseconds per call of fn, over enough calls to fill about half a second.
double NanosPerCall(const std::function<void()>& fn) {
    using Clock = std::chrono::steady_clock;
    // Untimed calls first, so that one-off costs such as class loading weigh less on the figure.
    for (int i = 0; i < 1000; ++i) fn();
    long n = 1000;
    // Each batch is four times the last until one takes more than half a second, and only that one
    // counts. At 100 ns a call, 4,096,000 calls take 0.41 s, so the batch of 16,384,000 (1.64 s)
    // gives the figure. The cost of calling through std::function is in it for both bridges.
    for (;;) {
        const auto start = Clock::now();
        for (long i = 0; i < n; ++i) fn();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        if (s > 0.5) return s * 1e9 / static_cast<double>(n);
        n *= 4;
    }
}

// std::endl flushes, so figures already printed survive if a later call brings the process down.
void Print(const nlohmann::ordered_json& j) { std::cout << j.dump() << std::endl; }

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const std::string jar = argc > 1 ? argv[1] : SKYPAW_PLUGINS_JAR;
    const fs::path dir = fs::temp_directory_path() / "skypaw-jvm-bench";
    fs::create_directories(dir);
    platform::HeadlessSystem os;
    platform::DeviceBridgeOptions device;
    // A plain pointer into os, which is declared before both bridges and so is destroyed after
    // them.
    device.files = &os.files();
    device.dataDir = dir.string();
    device.packageId = "com.skypaw.bounce";
    // A fixed time, so both bridges and every run get the same text from it.
    device.wallTime = [] { return std::string("2024-01-01T00:00:00Z"); };

    // Must be read before Create, or the machine's own memory would count in the baseline.
    const double before = ResidentMiB();
    platform::JvmJavaBridge::Options o;
    o.device = device;
    o.vm.classPath = {jar};
    std::string error;
    auto jvm = platform::JvmJavaBridge::Create(o, error);
    if (!jvm) {
        std::cerr << "jvm_bench: " << error << "\n";
        return 1;
    }
    const double started = ResidentMiB();
    // What the game's first frame asks of it: both managers made, the first event logged.
    const auto firstCalls = std::chrono::steady_clock::now();
    {
        // std::get throws std::bad_variant_access if the call gave back anything but an object,
        // which ends the bench.
        auto activity = std::get<std::shared_ptr<engine::JavaObject>>(
            jvm->GetStatic(engine::JavaBridge::kPlayerClass, engine::JavaBridge::kCurrentActivity));
        jvm->CallStatic("com.brightquill.gameplugins.notifications.NotificationManager",
                        "getInstance", {activity});
        auto analytics = std::get<std::shared_ptr<engine::JavaObject>>(
            jvm->CallStatic("com.brightquill.gameplugins.googleanalytics.GoogleAnalyticsManager",
                            "getInstance", {activity, std::string("UA-bench")}));
        analytics->Call("logEvent", {std::string("Game"), std::string("Opened"),
                                     std::string("Game Opened"), std::int64_t{0}});
    }
    // Read after the block has closed, so letting go of the two handles is in this time too.
    const double firstMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - firstCalls)
            .count();
    Print({{"figure", "machine_start"},
           {"vm", jvm->machine().version()},
           {"start_ms", jvm->machine().startSeconds() * 1000},
           {"first_calls_ms", firstMs},
           {"resident_mib_before", before},
           {"resident_mib_after_start", started},
           {"resident_mib_after_first_calls", ResidentMiB()}});

    // Made only after the memory line is printed, so that its memory is in none of those figures.
    // It gets the same device options as the Java bridge.
    platform::DesktopJavaBridge cpp(device);
    struct Bridge {
        const char* name;
        engine::JavaBridge* bridge;
    };
    const char* manager = "com.brightquill.gameplugins.googleanalytics.GoogleAnalyticsManager";
    for (const Bridge& b : {Bridge{"jvm", jvm.get()}, Bridge{"cpp", &cpp}}) {
        auto activity = std::get<std::shared_ptr<engine::JavaObject>>(b.bridge->GetStatic(
            engine::JavaBridge::kPlayerClass, engine::JavaBridge::kCurrentActivity));
        auto analytics = std::get<std::shared_ptr<engine::JavaObject>>(
            b.bridge->CallStatic(manager, "getInstance", {activity, std::string("UA-bench")}));
        // The lambdas hold references to this iteration's analytics and b, so the list must not
        // outlive the loop body.
        const std::vector<std::pair<const char*, std::function<void()>>> calls = {
            {"instance method, no arguments (dispatch)", [&] { analytics->Call("dispatch", {}); }},
            {"static method returning an object (instance)",
             [&] { b.bridge->CallStatic(manager, "instance", {}); }},
            {"static field (the running activity)",
             [&] {
                 b.bridge->GetStatic(engine::JavaBridge::kPlayerClass,
                                     engine::JavaBridge::kCurrentActivity);
             }},
            {"logEvent with three texts and a long, appending its line",
             [&] {
                 // The last text is UTF-8 with two accented letters, 11 characters in 13 bytes, so
                 // the call also carries text beyond ASCII.
                 analytics->Call("logEvent",
                                 {std::string("Shop"), std::string("Purchase"),
                                  std::string("Chapeau \xc3\xa9t\xc3\xa9"), std::int64_t{0}});
             }},
        };
        for (const auto& [what, fn] : calls)
            Print({{"figure", "call"},
                   {"bridge", b.name},
                   {"call", what},
                   {"ns_per_call", NanosPerCall(fn)}});
    }
    // With an error code, a failed removal does not throw once the figures are out.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
