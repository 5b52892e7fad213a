/*
 * Runs the publisher's routes, and optionally a folder of web files, on one httplib server bound
 * to 127.0.0.1. The constructor sets up the workers, routes and logger; after that Bind must
 * succeed before Listen, which blocks its caller until Stop is called from elsewhere. The
 * destructor stops the server too.
 */
#include "tools/adhost/AdHost.h"

#include <httplib.h>

#include <algorithm>

#include "engine/Printable.h"
#include "tools/adhost/ConsentRoutes.h"
#include "tools/adhost/HouseAdRoutes.h"
#include "tools/adhost/MoreGamesRoutes.h"
#include "tools/adhost/WebPageRoutes.h"

namespace adhost {

namespace {
constexpr std::size_t kMaxLoggedPath = 200;
}

AdHost::AdHost(AdHostOptions options, LogLine log)
    : options_(options), server_(std::make_unique<httplib::Server>()) {
    // A zero or negative setting becomes 1, as a pool without workers would answer nothing.
    const auto threads = static_cast<std::size_t>(std::max(1, options_.threads));
    // The server calls this when it starts listening, after the constructor has returned, so the
    // count is captured by value.
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_->set_keep_alive_timeout(options_.keepAliveSeconds);
    server_->set_keep_alive_max_count(
        static_cast<std::size_t>(std::max(1, options_.keepAliveRequests)));
    RegisterConsentRoutes(*server_, options_);
    RegisterWebPageRoutes(*server_);
    std::string error;
    if (!RegisterHouseAdRoutes(*server_, options_.feedFile, error) ||
        !RegisterMoreGamesRoutes(*server_, options_.moreGamesFile, error))
        if (log) log("skypaw-adhost: " + error);
    // The page's files: httplib refuses paths that climb out of the folder.
    if (!options_.webDir.empty()) {
        // Browsers compile WebAssembly as it streams in only when it is labelled as such.
        server_->set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
        server_->set_file_extension_and_mimetype_mapping("js", "text/javascript");
        if (!server_->set_mount_point("/", options_.webDir) && log)
            log("skypaw-adhost: cannot serve " + options_.webDir);
    }
    // log is moved into the logger here, so any use of it in this constructor has to come earlier.
    server_->set_logger(
        [log = std::move(log)](const httplib::Request& req, const httplib::Response& res) {
            if (log) log(Describe(req.method, req.path, res.status, res.body.size()));
        });
}

AdHost::~AdHost() { Stop(); }

int AdHost::Bind() {
    // Only the bind knows which port was picked for 0; a fixed port is returned as given once it
    // is bound.
    if (options_.port == 0) return server_->bind_to_any_port("127.0.0.1");
    return server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
}

bool AdHost::Listen() { return server_->listen_after_bind(); }

void AdHost::Stop() { server_->stop(); }

bool AdHost::running() const { return server_->is_running(); }

std::string AdHost::Describe(const std::string& method, const std::string& path, int status,
                             std::size_t bytes) {
    // A GET of /index.html answered with 200 and 512 bytes reads "GET /index.html 200 512".
    return engine::Printable(method, 16) + " " + engine::Printable(path, kMaxLoggedPath) + " " +
           std::to_string(status) + " " + std::to_string(bytes);
}

}  // namespace adhost
