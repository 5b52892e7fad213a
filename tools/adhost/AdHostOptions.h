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
    // Workers answer requests whose headers have all come; a connection waiting for its next
    // request holds none, so slow or idle clients cannot keep the others waiting.
    int threads = 64;
    int keepAliveSeconds = 1;
    int keepAliveRequests = 1000;
    double headerSeconds = 5;        // for a request's line and headers to come
    double readSeconds = 5;          // for each read of a body and each write of an answer
    int connectionsPerClient = 256;  // open connections from one address
    int backlog = 1024;              // connections queued before they are accepted

    // Parses argv; on a bad flag returns nothing and sets error.
    static std::optional<AdHostOptions> Parse(int argc, const char* const* argv,
                                              std::string& error);
    static const char* Usage();
};

}  // namespace adhost
