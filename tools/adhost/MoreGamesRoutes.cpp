/*
 * Serves the more-games feed and the tile pictures it links to. The tiles are encoded once at
 * registration, while the built feed is assembled per request so that its image addresses follow
 * the caller's Host. A tile's position in kTiles is both its picture's index and its number in the
 * address.
 */
#include "tools/adhost/MoreGamesRoutes.h"

#include <httplib.h>

#include <memory>
#include <vector>

#include "tools/adhost/AdvertArt.h"
#include "tools/adhost/GeneratedMedia.h"
#include "tools/adhost/MediaFiles.h"
#include "tools/adhost/PublisherGames.h"

namespace adhost {

namespace {
// The publisher's apps, in the panel's order; the game itself is listed too and left out by the
// panel.
constexpr const char* kTiles[] = {
    "com.skypaw.puzzlepaws", "com.skypaw.bounce",  "com.skypaw.rocketpup", "com.skypaw.kittydash",
    "com.skypaw.towerdrop",  "com.skypaw.ponyrun", "com.skypaw.catcafe",
};
}  // namespace

bool RegisterMoreGamesRoutes(httplib::Server& server, const std::string& moreGamesFile,
                             std::string& error) {
    std::string given;
    // An unreadable file stops registration before any route is added.
    if (!moreGamesFile.empty() && !ReadDocument(moreGamesFile, given, error)) return false;
    // Shared ownership keeps the pictures alive in the handler after this function returns.
    auto pictures = std::make_shared<std::vector<GeneratedMedia::Bytes>>();
    // Each id listed in kTiles must exist in PublisherGames, since the result of Find is
    // dereferenced directly.
    for (const char* store : kTiles)
        pictures->push_back(
            GeneratedMedia::Encode(AdvertArt::Tile(*PublisherGames::Find(store), 256), "png"));

    server.Get("/ad/68.json", [given](const httplib::Request& req, httplib::Response& res) {
        // An empty document counts as none given, so the built feed is served.
        if (!given.empty()) {
            res.set_content(given, "application/json");
            return;
        }
        const std::string base = BaseUrl(req.get_header_value("Host"));
        std::string s = "{\"slots\":[";
        for (std::size_t i = 0; i < std::size(kTiles); ++i)
            s += std::string(i ? "," : "") +
                 "{\"hd\":true,\"active\":true,\"defaultad\":false,\"updatetime\":1,\"x\":0,\"y\":"
                 "0," +
                 "\"slotid\":\"moregames\",\"adurl\":\"" + std::string(kTiles[i]) +
                 "\",\"imgurl\":\"" + base + "/ad/tiles/" + std::to_string(i) + ".png\"}";
        res.set_content(s + "]}", "application/json");
    });
    server.Get(R"(/ad/tiles/(\d+)\.png)",
               [pictures](const httplib::Request& req, httplib::Response& res) {
                   const std::string digits = req.matches[1].str();
                   // At most three digits are converted, so stoul cannot overflow; longer numbers
                   // become the out-of-range index and get a 404. With seven tiles, 6 is the last
                   // that is found.
                   std::size_t i = digits.size() <= 3 ? std::stoul(digits) : pictures->size();
                   if (i >= pictures->size()) {
                       res.status = 404;
                       return;
                   }
                   const auto& b = (*pictures)[i];
                   res.set_content(reinterpret_cast<const char*>(b.data()), b.size(), "image/png");
               });
    return true;
}

}  // namespace adhost
