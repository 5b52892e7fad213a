#include "tools/adhost/HouseAdRoutes.h"

#include <httplib.h>

#include <iostream>
#include <map>
#include <memory>

#include "tools/adhost/AdvertArt.h"
#include "tools/adhost/GeneratedMedia.h"
#include "tools/adhost/MediaFiles.h"
#include "tools/adhost/PublisherGames.h"

namespace adhost {

namespace {
struct Advert {
    const char* slot;
    int stamp;
    const char* store;  // package id of the promoted app
    const char* media;  // file under /ads/media/
    const char* active;
};
// Over the game's slots: the menu's small display (two adverts, one promoting the game itself so
// its fallback shows), its fallback, the death screen's full-screen display and its fallback,
// the video display, and one inactive advert on a slot no display shows (an inactive advert
// still enters every slot its id names, and would take a turn there with no picture).
constexpr Advert kAdverts[] = {
    {"video", 4, "com.skypaw.rocketpup", "clip.mp4", "1"},
    {"menu_a", 7, "com.skypaw.puzzlepaws", "menu-a.png", "1"},
    {"menu_b", 7, "com.skypaw.bounce", "menu-b.jpg", "1"},
    {"menuFallBack", 2, "com.skypaw.kittydash", "fallback.png", "1"},
    {"gameover", 3, "com.skypaw.towerdrop", "gameover.jpg", "1"},
    {"gameoverFallBack", 1, "com.skypaw.kittydash", "fallback-wide.png", "1"},
    {"retired", 1, "com.skypaw.oldgame", "old.png", "0"},
};

std::string Feed(const std::string& base) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"us-ascii\"?>\n<adverts>\n  <container "
        "slotid=\"showingHouseAds\"/>\n";
    for (const auto& a : kAdverts)
        s += "  <ad updatetime=\"" + std::to_string(a.stamp) + "\" slotid=\"" + a.slot +
             "\" adurl=\"" + a.store + "\" imgurl=\"" + base + "/ads/media/" + a.media +
             "\" hd=\"true\" x=\"\" y=\"\" active=\"" + a.active + "\"/>\n";
    return s + "</adverts>\n";
}
}  // namespace

bool RegisterHouseAdRoutes(httplib::Server& server, const std::string& feedFile,
                           std::string& error) {
    std::string given;
    if (!feedFile.empty() && !ReadDocument(feedFile, given, error)) return false;

    using Bytes = GeneratedMedia::Bytes;
    auto media = std::make_shared<std::map<std::string, std::pair<Bytes, std::string>>>();
    // Each drawn at the shape of the display that shows it, so nothing is stretched: 2:1 in the
    // menu, 2.4:1 on the death screen.
    auto advert = [&](const char* file, const char* store, int w, int h, const char* format) {
        const PublisherGames::Game* game = PublisherGames::Find(store);
        (*media)[file] = {GeneratedMedia::Encode(AdvertArt::Advert(*game, w, h), format),
                          std::string("image/") + (std::string(format) == "jpg" ? "jpeg" : "png")};
    };
    advert("menu-a.png", "com.skypaw.puzzlepaws", 400, 200, "png");
    advert("menu-b.jpg", "com.skypaw.bounce", 400, 200, "jpg");
    advert("fallback.png", "com.skypaw.kittydash", 400, 200, "png");
    advert("fallback-wide.png", "com.skypaw.kittydash", 480, 200, "png");
    advert("gameover.jpg", "com.skypaw.towerdrop", 480, 200, "jpg");
    (*media)["old.png"] = {
        GeneratedMedia::Encode(AdvertArt::Tile(*PublisherGames::Find("com.skypaw.oldgame"), 64),
                               "png"),
        "image/png"};
    std::string videoError;
    // The menu's video display is 298x170; the video has its shape.
    Bytes video = GeneratedMedia::LoopingVideo(298, 170, 30, 15, videoError);
    if (video.empty()) std::cerr << "skypaw-adhost: no advert video: " << videoError << "\n";
    (*media)["clip.mp4"] = {std::move(video), "video/mp4"};

    server.Get("/ads/true", [given](const httplib::Request& req, httplib::Response& res) {
        res.set_header("IP_COUNTRY", "GB");
        res.set_content(given.empty() ? Feed(BaseUrl(req.get_header_value("Host"))) : given,
                        "text/xml");
    });
    server.Get(R"(/ads/media/([A-Za-z0-9._-]+))", [media](const httplib::Request& req,
                                                          httplib::Response& res) {
        auto it = media->find(req.matches[1].str());
        if (it == media->end() || it->second.first.empty()) {
            res.status = 404;
            return;
        }
        const Bytes& b = it->second.first;
        res.set_content(reinterpret_cast<const char*>(b.data()), b.size(), it->second.second);
    });
    return true;
}

}  // namespace adhost
