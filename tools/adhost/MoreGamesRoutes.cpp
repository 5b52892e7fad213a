#include "tools/adhost/MoreGamesRoutes.h"

#include <httplib.h>

#include <memory>
#include <vector>

#include "tools/adhost/GeneratedMedia.h"
#include "tools/adhost/MediaFiles.h"

namespace adhost {

namespace {
struct Tile {
    const char* store;
    std::uint32_t from, to;
};
// The publisher's apps; the game itself is listed too and left out by the panel.
constexpr Tile kTiles[] = {
    {"com.skypaw.puzzlepaws", 0xff7a45, 0xffd23f}, {"com.skypaw.bounce", 0x222222, 0x777777},
    {"com.skypaw.rocketpup", 0x3a86ff, 0x8338ec},  {"com.skypaw.kittydash", 0x06d6a0, 0x118ab2},
    {"com.skypaw.towerdrop", 0xef476f, 0xffd166},  {"com.skypaw.ponyrun", 0x8ac926, 0x1982c4},
    {"com.skypaw.catcafe", 0xf15bb5, 0xfee440},
};
}  // namespace

bool RegisterMoreGamesRoutes(httplib::Server& server, const std::string& moreGamesFile,
                             std::string& error) {
    std::string given;
    if (!moreGamesFile.empty() && !ReadDocument(moreGamesFile, given, error)) return false;
    auto pictures = std::make_shared<std::vector<GeneratedMedia::Bytes>>();
    for (const auto& t : kTiles)
        pictures->push_back(GeneratedMedia::Poster(256, 256, t.from, t.to, "png"));

    server.Get("/ad/68.json", [given](const httplib::Request& req, httplib::Response& res) {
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
                 "\"slotid\":\"moregames\",\"adurl\":\"" + kTiles[i].store + "\",\"imgurl\":\"" +
                 base + "/ad/tiles/" + std::to_string(i) + ".png\"}";
        res.set_content(s + "]}", "application/json");
    });
    server.Get(R"(/ad/tiles/(\d+)\.png)",
               [pictures](const httplib::Request& req, httplib::Response& res) {
                   const std::string digits = req.matches[1].str();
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
