// skypaw-adhost: the local publisher host the game's shipped Keys point at.
#include <chrono>
#include <ctime>
#include <iostream>
#include <mutex>

#include "engine/EngineLog.h"
#include "tools/adhost/AdHost.h"
#include "tools/adhost/AdHostOptions.h"
#include "tools/adhost/HostNames.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = adhost::AdHostOptions::Parse(argc, argv, error);
    if (!options) {
        std::cerr << "skypaw-adhost: " << error << "\n" << adhost::AdHostOptions::Usage();
        return 2;
    }
    std::mutex out;
    // Each request's line starts with when it was answered, in local time with the offset.
    adhost::AdHost host(*options, [&out](const std::string& line) {
        const auto now = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        const std::string when =
            engine::EngineLog::TimeStamp(now, std::chrono::seconds(local.tm_gmtoff));
        std::lock_guard lock(out);
        std::cout << when << " " << line << std::endl;
    });
    const int port = host.Bind();
    const std::string address = adhost::HostNames::InUrl(options->listen);
    if (port < 0) {
        std::cerr << "skypaw-adhost: cannot listen on " << address << ":" << options->port << "\n";
        return 1;
    }
    if (!adhost::HostNames::IsLoopback(options->listen)) {
        // Said before anything else: from here on, anyone who can reach this address can use it.
        std::cerr << "skypaw-adhost: listening on " << address << ":" << port
                  << ", REACHABLE FROM THE NETWORK (not loopback only). It answers to:";
        for (const std::string& name : host.names().names())
            std::cerr << " http://" << name << ":" << port << "/";
        std::cerr << std::endl;
    }
    {
        // Alone on the first line, so a script that asked for a free port can read it.
        std::lock_guard lock(out);
        std::cout << port << std::endl;
    }
    return host.Listen() ? 0 : 1;
}
