#pragma once
#include <optional>
#include <string>

namespace adhost {

// What the consent-configuration route answers about the caller's region.
enum class Region { Inside, Outside, Unknown, Fail, NoKey };

// The host's settings, from its command line. Route files read what they need from here.
struct AdHostOptions {
    int port = 8765;  // 0: the kernel picks a free port
    // --listen: the address listened on. Loopback unless told: another address puts the host,
    // and the page it serves, within reach of the network.
    std::string listen = "127.0.0.1";
    Region region = Region::Inside;
    std::string feedFile;       // --feed: served as the house-advert feed instead of the made one
    std::string moreGamesFile;  // --moregames: served as the more-games feed
    std::string webDir;         // --web: a folder served at / (the game's web page)
    // Each open connection holds a worker while it is kept alive, so the pool must outnumber the
    // connections of the games played against the host (100 at once, a few connections each),
    // and an idle connection lets its worker go soon.
    int threads = 256;
    int keepAliveSeconds = 1;
    int keepAliveRequests = 1000;

    // Parses argv; on a bad flag returns nothing and sets error.
    static std::optional<AdHostOptions> Parse(int argc, const char* const* argv,
                                              std::string& error);
    static const char* Usage();
};

}  // namespace adhost
