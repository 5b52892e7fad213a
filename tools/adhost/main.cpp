// skypaw-adhost: the local publisher host the game's shipped Keys point at.
#include <iostream>
#include <mutex>

#include "tools/adhost/AdHost.h"
#include "tools/adhost/AdHostOptions.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = adhost::AdHostOptions::Parse(argc, argv, error);
    if (!options) {
        std::cerr << "skypaw-adhost: " << error << "\n" << adhost::AdHostOptions::Usage();
        return 2;
    }
    std::mutex out;
    adhost::AdHost host(*options, [&out](const std::string& line) {
        std::lock_guard lock(out);
        std::cout << line << std::endl;
    });
    const int port = host.Bind();
    if (port < 0) {
        std::cerr << "skypaw-adhost: cannot listen on 127.0.0.1:" << options->port << "\n";
        return 1;
    }
    {
        // Alone on the first line, so a script that asked for a free port can read it.
        std::lock_guard lock(out);
        std::cout << port << std::endl;
    }
    return host.Listen() ? 0 : 1;
}
