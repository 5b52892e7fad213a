#include "engine/Downloader.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>

#include "engine/EngineLog.h"
#include "engine/Printable.h"

namespace engine {

namespace {

Downloader* g_current = nullptr;

bool InitCurlOnce() {
    static const bool ok = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            EngineLog::LogError("Downloads: curl_global_init failed");
            return false;
        }
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        if (info && !(info->features & CURL_VERSION_ASYNCHDNS))
            EngineLog::LogWarning(
                "Downloads: libcurl resolves names synchronously; a slow DNS lookup stalls a "
                "frame");
        return true;
    }();
    return ok;
}

long Milliseconds(double seconds) {
    const double ms = seconds * 1000.0;
    if (ms >= static_cast<double>(std::numeric_limits<long>::max()))
        return std::numeric_limits<long>::max();
    return static_cast<long>(ms);
}

// Collects option failures so a request that cannot be configured never goes out half-configured.
struct Options {
    CURL* easy;
    CURLcode first = CURLE_OK;
    template <class T>
    void Set(CURLoption option, T value) {
        const CURLcode rc = curl_easy_setopt(easy, option, value);
        if (first == CURLE_OK) first = rc;
    }
};

std::string DescribeFailure(CURLcode result, const DownloadRequest& request, const char* detail) {
    if (request.overLimit() || result == CURLE_FILESIZE_EXCEEDED)
        return "response larger than " + std::to_string(request.maxBytes()) + " bytes";
    std::string text = curl_easy_strerror(result);
    if (detail && *detail) text += std::string(": ") + detail;
    return text;
}

}  // namespace

Downloader::Downloader(bool offline) : offline_(offline) {
    if (offline_) return;
    if (InitCurlOnce()) multi_ = curl_multi_init();
    if (!multi_)
        EngineLog::LogError(
            "Downloads: cannot create a curl multi handle; every request will fail");
}

Downloader::~Downloader() {
    if (g_current == this) g_current = nullptr;
    std::vector<Transfer> transfers;
    transfers.swap(active_);
    for (Transfer& transfer : transfers) {
        curl_multi_remove_handle(multi_, transfer.easy);
        curl_easy_cleanup(transfer.easy);
        transfer.request->Finish("aborted", transfer.request->responseCode());
    }
    if (multi_) curl_multi_cleanup(multi_);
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
    if (!multi_) {
        request->Finish("downloads are unavailable", 0);
        return;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        request->Finish("cannot create a transfer", 0);
        return;
    }
    request->Begin(this);
    const curl_off_t maxBytes = static_cast<curl_off_t>(
        std::min<std::size_t>(request->maxBytes(), std::numeric_limits<curl_off_t>::max()));

    Options options{easy};
    options.Set(CURLOPT_URL, request->url().c_str());
    options.Set(CURLOPT_PROTOCOLS_STR, "http,https");
    options.Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    options.Set(CURLOPT_FOLLOWLOCATION, 1L);
    options.Set(CURLOPT_MAXREDIRS, 5L);
    options.Set(CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(request->connectTimeout()));
    options.Set(CURLOPT_TIMEOUT_MS, Milliseconds(request->totalTimeout()));
    options.Set(CURLOPT_NOSIGNAL, 1L);  // signals would hit whatever the game thread is doing
    options.Set(CURLOPT_MAXFILESIZE_LARGE, maxBytes);  // refuses early when Content-Length is known
    options.Set(CURLOPT_WRITEFUNCTION, &DownloadRequest::OnBody);
    options.Set(CURLOPT_WRITEDATA, static_cast<void*>(request.get()));
    options.Set(CURLOPT_HEADERFUNCTION, &DownloadRequest::OnHeader);
    options.Set(CURLOPT_HEADERDATA, static_cast<void*>(request.get()));
    options.Set(CURLOPT_ERRORBUFFER, request->errorBuffer());
    options.Set(CURLOPT_USERAGENT, "SkypawBounce");
    if (options.first != CURLE_OK) {
        curl_easy_cleanup(easy);
        request->Finish(
            std::string("cannot set up the transfer: ") + curl_easy_strerror(options.first), 0);
        return;
    }
    const CURLMcode added = curl_multi_add_handle(multi_, easy);
    if (added != CURLM_OK) {
        curl_easy_cleanup(easy);
        request->Finish(std::string("cannot start the transfer: ") + curl_multi_strerror(added), 0);
        return;
    }
    active_.push_back({easy, std::move(request)});
}

void Downloader::Poll() {
    if (!multi_ || active_.empty()) return;
    int running = 0;
    const CURLMcode rc = curl_multi_perform(multi_, &running);
    if (rc != CURLM_OK) EngineLog::LogWarning(std::string("Downloads: ") + curl_multi_strerror(rc));

    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode result =
            message->data.result;  // message is invalid once the handle is removed
        auto it = std::find_if(active_.begin(), active_.end(),
                               [easy](const Transfer& t) { return t.easy == easy; });
        if (it == active_.end()) continue;
        std::shared_ptr<DownloadRequest> request = std::move(it->request);
        active_.erase(it);

        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        std::string error;
        if (result != CURLE_OK)
            error = DescribeFailure(result, *request, request->errorBuffer());
        else if (code >= 400)
            error = "HTTP " + std::to_string(code);
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        request->Finish(std::move(error), code);
    }
}

std::shared_ptr<DownloadRequest> Downloader::Detach(DownloadRequest* request) {
    auto it = std::find_if(active_.begin(), active_.end(),
                           [request](const Transfer& t) { return t.request.get() == request; });
    if (it == active_.end()) return nullptr;
    std::shared_ptr<DownloadRequest> kept = std::move(it->request);
    curl_multi_remove_handle(multi_, it->easy);
    curl_easy_cleanup(it->easy);
    active_.erase(it);
    return kept;
}

}  // namespace engine
