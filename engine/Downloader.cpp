/*
 * Runs requests on the HTTP client and turns its responses into finished requests. Start copies
 * the request's limits into a client call and keeps the request in the active list, whose shared
 * pointer holds it alive while the callback carries only a raw one. Poll drives the client, whose
 * callback leads to Complete; Detach and the destructor cancel instead.
 */
#include "engine/Downloader.h"

#include <algorithm>

#include "engine/EngineLog.h"
#include "engine/Printable.h"

namespace engine {

namespace {

Downloader* g_current = nullptr;

// An empty result means success: a complete response with status 404 gives "HTTP 404", one with
// 204 or 302 gives nothing.
std::string Describe(const HttpClient::Response& r, const DownloadRequest& request) {
    switch (r.outcome) {
        case HttpClient::Outcome::BodyTooLarge:
            return "response larger than " + std::to_string(request.maxBytes()) + " bytes";
        case HttpClient::Outcome::HeadersTooLarge:
            return "response headers larger than " +
                   std::to_string(DownloadRequest::kMaxHeaderBytes) + " bytes";
        case HttpClient::Outcome::Failed:
            return r.error;
        case HttpClient::Outcome::Complete:
            break;
    }
    return r.status >= 400 ? "HTTP " + std::to_string(r.status) : std::string();
}

}  // namespace

Downloader::Downloader(HttpClient& http, bool offline) : http_(http), offline_(offline) {}

Downloader::~Downloader() {
    // Another downloader may have become current since; that one stays.
    if (g_current == this) g_current = nullptr;
    std::vector<Transfer> transfers;
    // Emptied before the cancels, so a completion arriving during Cancel would find no entry and
    // return.
    transfers.swap(active_);
    for (Transfer& transfer : transfers) {
        http_.Cancel(transfer.id);
        transfer.request->Finish("aborted", transfer.request->responseCode());
    }
}

Downloader* Downloader::Current() { return g_current; }

void Downloader::SetCurrent(Downloader* downloader) { g_current = downloader; }

void Downloader::Start(std::shared_ptr<DownloadRequest> request) {
    if (!request) return;
    if (request->isStarted()) {
        EngineLog::LogWarning("Download of " + Printable(request->url(), 300) +
                              " was already started");
        return;
    }
    if (offline_) {
        request->Finish("offline", 0);
        return;
    }
    HttpClient::Get get;
    get.url = request->url();
    get.connectTimeout = request->connectTimeout();
    get.totalTimeout = request->totalTimeout();
    get.maxBodyBytes = request->maxBytes();
    get.maxHeaderBytes = DownloadRequest::kMaxHeaderBytes;
    DownloadRequest* raw = request.get();
    // Begin wipes error and response, so it has to come before the client can report anything.
    request->Begin(this);
    std::string error;
    const HttpClient::Id id = http_.Start(
        get, [this, raw](HttpClient::Response r) { Complete(raw, std::move(r)); }, error);
    if (id == 0) {
        request->Finish(std::move(error), 0);
        return;
    }
    active_.push_back({id, std::move(request)});
}

void Downloader::Poll() {
    if (!active_.empty()) http_.Poll();
}

void Downloader::Complete(DownloadRequest* request, HttpClient::Response response) {
    auto it = std::find_if(active_.begin(), active_.end(),
                           [request](const Transfer& t) { return t.request.get() == request; });
    if (it == active_.end()) return;
    // Taken out of the list before the erase, which would otherwise drop what may be the last
    // reference while Deliver and Finish still need it.
    std::shared_ptr<DownloadRequest> kept = std::move(it->request);
    active_.erase(it);
    std::string error = Describe(response, *kept);
    // Delivered for failures too, so the body of a 404 page can still be read beside the error.
    kept->Deliver(std::move(response.body), response.headers);
    kept->Finish(std::move(error), response.status);
}

std::shared_ptr<DownloadRequest> Downloader::Detach(DownloadRequest* request) {
    auto it = std::find_if(active_.begin(), active_.end(),
                           [request](const Transfer& t) { return t.request.get() == request; });
    if (it == active_.end()) return nullptr;
    std::shared_ptr<DownloadRequest> kept = std::move(it->request);
    // The id is read from the entry, so the cancel precedes the erase.
    http_.Cancel(it->id);
    active_.erase(it);
    return kept;
}

}  // namespace engine
