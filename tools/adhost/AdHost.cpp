#include "tools/adhost/AdHost.h"

#include <httplib.h>

#include <algorithm>

#include "engine/Printable.h"
#include "tools/adhost/ConsentRoutes.h"
#include "tools/adhost/HostServer.h"
#include "tools/adhost/HouseAdRoutes.h"
#include "tools/adhost/MoreGamesRoutes.h"
#include "tools/adhost/PageFiles.h"
#include "tools/adhost/WebPageRoutes.h"

namespace adhost {

namespace {
constexpr std::size_t kMaxLoggedPath = 200;
}

AdHost::AdHost(AdHostOptions options, LogLine log) : options_(options) {
    ConnectionLimits limits;
    limits.workers = std::max(1, options_.threads);
    limits.keepAliveSeconds = options_.keepAliveSeconds;
    limits.keepAliveRequests = std::max(1, options_.keepAliveRequests);
    limits.headerSeconds = options_.headerSeconds;
    limits.readSeconds = options_.readSeconds;
    limits.perClient = std::max(1, options_.connectionsPerClient);
    limits.backlog = std::max(1, options_.backlog);
    server_ = std::make_unique<HostServer>(limits);
    RegisterConsentRoutes(*server_, options_);
    RegisterWebPageRoutes(*server_);
    std::string error;
    if (!RegisterHouseAdRoutes(*server_, options_.feedFile, error) ||
        !RegisterMoreGamesRoutes(*server_, options_.moreGamesFile, error))
        if (log) log("skypaw-adhost: " + error);
    // The page's files, after every other route: what no route takes is looked for there.
    if (!options_.webDir.empty()) {
        pageFiles_ = std::make_unique<PageFiles>(options_.webDir);
        pageFiles_->Register(*server_);
    }
    // A page of another site whose name was made to resolve to this machine would otherwise
    // read every route; it is told to go away before any route sees it.
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (names_.Allows(req.get_header_value("Host")))
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = 421;
        res.set_content("This host answers only to its own address.\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    server_->set_logger([log = std::move(log)](const httplib::Request& req,
                                               const httplib::Response& res) {
        // Files are sent from a provider, which leaves the body empty.
        const std::size_t bytes = res.body.empty() ? res.content_length_ : res.body.size();
        // The path as it was read, and the query as it came.
        const auto query = req.target.find('?');
        if (log)
            log(Describe(req.method,
                         req.path + (query == std::string::npos ? "" : req.target.substr(query)),
                         res.status, bytes));
    });
}

AdHost::~AdHost() { Stop(); }

int AdHost::Bind() {
    const int port = options_.port == 0 ? server_->bind_to_any_port(options_.listen.c_str())
                     : server_->bind_to_port(options_.listen.c_str(), options_.port) ? options_.port
                                                                                     : -1;
    if (port > 0) names_ = HostNames(options_.listen, port);
    return port;
}

bool AdHost::Listen() { return server_->ListenAfterBind(); }

void AdHost::Stop() { server_->stop(); }

bool AdHost::running() const { return server_->is_running(); }

std::string AdHost::Describe(const std::string& method, const std::string& path, int status,
                             std::size_t bytes) {
    // A GET of /index.html answered with 200 and 512 bytes reads "GET /index.html 200 512".
    return engine::Printable(method, 16) + " " + engine::Printable(path, kMaxLoggedPath) + " " +
           std::to_string(status) + " " + std::to_string(bytes);
}

}  // namespace adhost
