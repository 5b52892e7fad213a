/*
 * Registers two fixed HTML pages, terms and privacy, both built from one small template on each
 * request.
 */
#include "tools/adhost/SitePages.h"

#include <httplib.h>

#include <string>

namespace adhost {

namespace {

// The title is used twice, in the head and as the heading. Both arguments go into the markup as
// they are, so they must already be valid HTML; the callers here pass literals.
std::string Page(const char* title, const char* text) {
    return std::string(
               "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>") +
           title + "</title></head><body><h1>" + title + "</h1><p>" + text + "</p></body></html>";
}

}  // namespace

void RegisterSitePages(httplib::Server& server) {
    server.Get("/tos", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Page("Terms of service",
                             "The local publisher host serves test content for Skypaw Bounce."),
                        "text/html; charset=utf-8");
    });
    server.Get("/privacy", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            Page("Privacy policy", "The local publisher host keeps nothing about the player."),
            "text/html; charset=utf-8");
    });
}

}  // namespace adhost
