/*
 * Turns the host's command line into an AdHostOptions, checking each value as it is read, so that
 * a bad port, address, region, file or folder is reported before any server exists. Parse walks
 * the arguments once and stops at the first problem, returning nothing and leaving a message in
 * error. When a flag is repeated, the last one wins.
 */
#include "tools/adhost/AdHostOptions.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <utility>

#include "tools/adhost/HostNames.h"
#include "tools/adhost/MediaFiles.h"

namespace adhost {

namespace {

// The words --region accepts, matched exactly and in lower case. The error message in Parse and
// the usage text spell them out again, so a new region has to be added in all three places.
constexpr std::pair<std::string_view, Region> kRegions[] = {
    {"inside", Region::Inside}, {"outside", Region::Outside}, {"unknown", Region::Unknown},
    {"fail", Region::Fail},     {"nokey", Region::NoKey},
};

// The whole text must be the number: "80a" stops at the "a" and is refused, as are an empty text,
// "+80", "-1" and "70000".
std::optional<int> ParsePort(std::string_view text) {
    int value = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<AdHostOptions> AdHostOptions::Parse(int argc, const char* const* argv,
                                                  std::string& error) {
    AdHostOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        // Moves i on to the value, so the loop does not see it as a flag. Whatever comes next is
        // taken, even another flag: "--port --listen" tries "--listen" as the port and fails
        // there.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                error = std::string(flag) + " needs a value";
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        if (flag == "--port") {
            auto text = value();
            if (!text) return std::nullopt;
            auto port = ParsePort(*text);
            if (!port) {
                error = "--port takes a number from 0 to 65535, not \"" + std::string(*text) + "\"";
                return std::nullopt;
            }
            options.port = *port;
        } else if (flag == "--listen") {
            auto text = value();
            if (!text) return std::nullopt;
            std::string address(*text);
            // Accepts an IPv6 address in the brackets a URL gives it: "[::1]" is checked and kept
            // as "::1". A bare "[]" is left alone and goes to the check as it is.
            if (address.size() > 2 && address.front() == '[' && address.back() == ']')
                address = address.substr(1, address.size() - 2);
            if (!HostNames::IsAddress(address)) {
                error = "--listen takes an address of this machine (such as 192.168.1.20), not \"" +
                        std::string(*text) + "\"";
                return std::nullopt;
            }
            options.listen = address;
        } else if (flag == "--region") {
            auto text = value();
            if (!text) return std::nullopt;
            bool known = false;
            for (auto& [name, region] : kRegions)
                if (name == *text) {
                    options.region = region;
                    known = true;
                }
            if (!known) {
                error = "--region takes inside, outside, unknown, fail or nokey, not \"" +
                        std::string(*text) + "\"";
                return std::nullopt;
            }
        } else if (flag == "--feed" || flag == "--moregames") {
            auto text = value();
            if (!text) return std::nullopt;
            std::string document;
            // Reads the file only to find out now whether it can be used; the text is dropped and
            // the options keep the path.
            if (!ReadDocument(std::string(*text), document, error)) return std::nullopt;
            (flag == "--feed" ? options.feedFile : options.moreGamesFile) = std::string(*text);
        } else if (flag == "--web") {
            auto text = value();
            if (!text) return std::nullopt;
            // With an error code, a path that cannot be examined counts as no folder instead of
            // throwing.
            std::error_code ec;
            if (!std::filesystem::is_directory(std::string(*text), ec)) {
                error = "--web takes a folder, and " + std::string(*text) + " is not one";
                return std::nullopt;
            }
            options.webDir = std::string(*text);
        } else {
            error = "unknown flag " + std::string(flag);
            return std::nullopt;
        }
    }
    return options;
}

// The defaults named here, 8765 and inside, are plain text and do not follow the option fields if
// those change.
const char* AdHostOptions::Usage() {
    return "usage: skypaw-adhost [--port N] [--listen ADDR] [--region "
           "inside|outside|unknown|fail|nokey]\n"
           "                     [--feed FILE] [--moregames FILE] [--web DIR]\n"
           "  Serves the game's publisher routes on 127.0.0.1. The first line of output is the "
           "port.\n"
           "  --port N    port to listen on (default 8765; 0 picks a free one)\n"
           "  --listen ADDR  listen on that address of this machine instead of loopback: the host\n"
           "                 is then reachable from the network (0.0.0.0: on every address)\n"
           "  --region R  the consent region reply (default inside)\n"
           "  --feed FILE       serve FILE as the house-advert feed\n"
           "  --moregames FILE  serve FILE as the more-games feed\n"
           "  --web DIR         serve the files of DIR at / (the game's web page)\n";
}

}  // namespace adhost
