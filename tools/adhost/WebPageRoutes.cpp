/*
 * Serves the terms, the privacy notice and a small imitation of a store as HTML. The handlers
 * compose a body and wrap it in one shared page template, while game names and taglines come from
 * PublisherGames. Text taken from the query passes through Escape before it enters a page. The
 * developer page links to the app pages, and each app page links back to it.
 */
#include "tools/adhost/WebPageRoutes.h"

#include <httplib.h>

#include <string>

#include "tools/adhost/PublisherGames.h"

namespace adhost {

namespace {
constexpr const char* kHtml = "text/html; charset=utf-8";

// What a caller sent is only ever shown escaped.
std::string Escape(const std::string& text) {
    // Works on one input character at a time, so the ampersands it adds are not escaped again:
    // "<b>" becomes "&lt;b&gt;". Covering both kinds of quote makes the result fit for quoted
    // attributes too.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Neither argument is escaped here, because the body is meant to carry markup. Callers must escape
// request text themselves, in the title as well as in the body.
std::string Page(const std::string& title, const std::string& body) {
    return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           title +
           "</title><style>body{font-family:sans-serif;max-width:40em;margin:2em auto;"
           "padding:0 1em;color:#222}h1{color:#5b3cc4}.game{margin:1em 0}</style></head><body>" +
           body + "</body></html>\n";
}

// The relative address leads to the app page on this same host, whose handler looks the id up
// again.
std::string GameLink(const PublisherGames::Game& g) {
    return "<div class=\"game\"><a href=\"/store/apps/details?id=" + std::string(g.store) +
           "\"><b>" + g.name + "</b></a> - " + g.tagline + "</div>";
}
}  // namespace

void RegisterWebPageRoutes(httplib::Server& server) {
    server.Get("/tos", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Page("Terms of service - Skypaw Games",
                             "<h1>Terms of service</h1><p>Our games are free to play and carry "
                             "adverts. Play fair, and enjoy them.</p><p>This page is served by "
                             "the local publisher host, for testing.</p>"),
                        kHtml);
    });
    server.Get("/privacy", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            Page("Privacy - Skypaw Games",
                 "<h1>Privacy</h1><p>Our games keep your progress on your device. Adverts may be "
                 "<b>personalised</b>: chosen from what the advert network knows of your "
                 "interests. You choose whether they are, and you can change your answer in the "
                 "game's settings.</p><p>This page is served by the local publisher host, for "
                 "testing.</p>"),
            kHtml);
    });
    server.Get("/store/apps/details", [](const httplib::Request& req, httplib::Response& res) {
        // A missing id parameter reads as an empty string, which matches no game and so ends in
        // the 404 below.
        const PublisherGames::Game* g = PublisherGames::Find(req.get_param_value("id"));
        if (!g) {
            // The id is shown back to the caller on this page, hence the escaping. The page for a
            // known game uses only text from the table.
            res.status = 404;
            res.set_content(Page("Not found", "<h1>No such app</h1><p>" +
                                                  Escape(req.get_param_value("id")) + "</p>"),
                            kHtml);
            return;
        }
        res.set_content(Page(std::string(g->name) + " - Store",
                             "<h1>" + std::string(g->name) + "</h1><p>" + g->tagline +
                                 "</p><p>By <a href=\"/store/apps/developer?id=Skypaw+Games\">"
                                 "Skypaw Games</a>. Free, with adverts.</p>"),
                        kHtml);
    });
    // The id affects only the title and heading. Whatever it says, the list holds all games in the
    // table, in table order, including the retired one.
    server.Get("/store/apps/developer", [](const httplib::Request& req, httplib::Response& res) {
        std::string list;
        for (const auto& g : PublisherGames::All()) list += GameLink(g);
        res.set_content(Page(Escape(req.get_param_value("id")) + " - Store",
                             "<h1>" + Escape(req.get_param_value("id")) + "</h1>" + list),
                        kHtml);
    });
}

}  // namespace adhost
