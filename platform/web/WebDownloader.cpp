// The engine's downloads in the browser: the browser's fetch (XMLHttpRequest under
// emscripten_fetch), polled each frame like the desktop's transfers, with the same caps,
// time-outs and rules: http and https only, a body over its limit ends the request, and
// results arrive inside Poll on the main thread.
#include <emscripten/fetch.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "engine/DownloadRequest.h"
#include "engine/Downloader.h"
#include "engine/EngineLog.h"

namespace engine {

namespace {

Downloader* g_current = nullptr;
using Clock = std::chrono::steady_clock;

// What the browser reported for one transfer; the callbacks only record, Poll decides.
struct Progress {
    // A steady clock, so a change of the system time neither triggers nor delays a time-out.
    Clock::time_point started = Clock::now();
    bool headers = false;
    bool overLimit = false;
    bool done = false;
    bool closing = false;  // we closed it: its error callback is ours, not the network's
    std::string error;
    long status = 0;
    std::vector<std::uint8_t> body;
    std::string rawHeaders;
};

Progress* ProgressOf(emscripten_fetch_t* fetch) { return static_cast<Progress*>(fetch->userData); }

// Copies the header block at most once per transfer, whichever callback gets here first. The
// buffer has one byte more than the reported length for the terminating zero, and the resize then
// cuts the string at that zero.
void ReadHeaders(emscripten_fetch_t* fetch, Progress& p) {
    if (p.headers) return;
    p.headers = true;
    const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
    std::string raw(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size());
    raw.resize(std::strlen(raw.c_str()));
    p.rawHeaders = std::move(raw);
}

void OnReadyState(emscripten_fetch_t* fetch) {
    Progress& p = *ProgressOf(fetch);
    // State 2 of XMLHttpRequest means the headers have arrived; setting the flag earlier would
    // store an empty block and also switch off the connect time-out in Poll.
    if (fetch->readyState >= 2) ReadHeaders(fetch, p);
}

void OnProgress(emscripten_fetch_t* fetch) {
    Progress& p = *ProgressOf(fetch);
    if (fetch->readyState >= 2) ReadHeaders(fetch, p);
}

void OnSuccess(emscripten_fetch_t* fetch) {
    Progress& p = *ProgressOf(fetch);
    // Poll, Detach and the destructor set this flag before they close a fetch, so a callback that
    // comes out of the close changes nothing.
    if (p.closing) return;
    ReadHeaders(fetch, p);
    p.done = true;
    p.status = fetch->status;
    p.body.assign(fetch->data, fetch->data + fetch->numBytes);
}

void OnError(emscripten_fetch_t* fetch) {
    Progress& p = *ProgressOf(fetch);
    if (p.closing) return;
    p.done = true;
    p.status = fetch->status;
    // A status of 400 or more is still an answer from the server, so its headers and body are kept
    // and Poll makes the error text from the status. A lower one here counts as a failed
    // connection.
    if (fetch->status >= 400) {
        ReadHeaders(fetch, p);
        p.body.assign(fetch->data ? fetch->data : "",
                      fetch->data ? fetch->data + fetch->numBytes : "");
    } else {
        // The browser tells a page nothing more about a failed connection than that it failed.
        p.error = fetch->statusText[0] ? std::string("Could not connect: ") + fetch->statusText
                                       : "Could not connect to server";
    }
}

bool HttpUrl(const std::string& url) {
    auto starts = [&](const char* scheme) {
        const std::size_t n = std::strlen(scheme);
        if (url.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

}  // namespace

Downloader::Downloader(bool offline) : offline_(offline) {}

Downloader::~Downloader() {
    if (g_current == this) g_current = nullptr;
    std::vector<Transfer> transfers;
    // Emptying the member first means that code reached from Finish sees no active transfers while
    // this loop is still closing them.
    transfers.swap(active_);
    for (Transfer& transfer : transfers) {
        auto* fetch = static_cast<emscripten_fetch_t*>(transfer.easy);
        Progress* p = ProgressOf(fetch);
        // The order matters: the flag silences the error callback that closing can raise, and that
        // callback still reads the record, so the delete comes after the close.
        p->closing = true;
        emscripten_fetch_close(fetch);
        delete p;
        transfer.request->Finish("aborted", transfer.request->responseCode());
    }
}

Downloader* Downloader::Current() { return g_current; }

void Downloader::SetCurrent(Downloader* downloader) { g_current = downloader; }

// Takes a request through its checks and opens the fetch. A null request is ignored and one
// already started is only logged; offline mode, a foreign scheme or a fetch that will not open
// finishes the request at once with status 0, and it never enters active_.
void Downloader::Start(std::shared_ptr<DownloadRequest> request) {
    if (!request) return;
    if (request->isStarted()) {
        EngineLog::LogWarning("Download of " + request->url() + " was already started");
        return;
    }
    if (offline_) {
        request->Finish("offline", 0);
        return;
    }
    if (!HttpUrl(request->url())) {
        request->Finish("Unsupported protocol", 0);
        return;
    }
    request->Begin(this);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.onprogress = OnProgress;
    attr.onreadystatechange = OnReadyState;
    // The fetch carries this record as a raw pointer. Once the transfer is in active_, whoever
    // removes it, Poll, Detach or the destructor, must also delete the record.
    auto* progress = new Progress;
    attr.userData = progress;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, request->url().c_str());
    if (!fetch) {
        delete progress;
        request->Finish("cannot start the transfer", 0);
        return;
    }
    active_.push_back({fetch, std::move(request)});
}

// Looks at each transfer once and takes the first rule that applies: too large, connect time-out,
// total time-out, done. A transfer that meets none of them stays for the next call. The loop goes
// by index because entries are erased on the way, and an index also survives a Start that appends
// to active_ during Finish.
void Downloader::Poll() {
    const auto now = Clock::now();
    for (std::size_t i = 0; i < active_.size();) {
        auto* fetch = static_cast<emscripten_fetch_t*>(active_[i].easy);
        Progress* p = ProgressOf(fetch);
        DownloadRequest& request = *active_[i].request;
        const double elapsed = std::chrono::duration<double>(now - p->started).count();
        // A Content-Length over the cap refuses early, as on the desktop; so does a body that
        // grows past it.
        const bool tooLarge = fetch->totalBytes > request.maxBytes() ||
                              fetch->dataOffset > request.maxBytes() ||
                              (p->done && p->body.size() > request.maxBytes());
        std::string error;
        // Size is judged before completion, so a body that is finished but over the cap is still
        // refused. The time-outs report the measured time, not the limit: 10.5 seconds elapsed
        // reads as 10500 milliseconds.
        if (tooLarge)
            error = "response larger than " + std::to_string(request.maxBytes()) + " bytes";
        else if (!p->done && !p->headers && elapsed >= request.connectTimeout())
            error = "Connection timed out after " +
                    std::to_string(static_cast<long>(elapsed * 1000)) + " milliseconds";
        else if (!p->done && elapsed >= request.totalTimeout())
            error = "Operation timed out after " +
                    std::to_string(static_cast<long>(elapsed * 1000)) + " milliseconds";
        else if (!p->done) {
            ++i;
            continue;
        }
        // This pointer keeps the request alive after its entry is erased. The index stays put, as
        // the next transfer has moved into its place.
        std::shared_ptr<DownloadRequest> kept = std::move(active_[i].request);
        active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
        // Fixed before the body is handed over, so an HTTP error does not count as failed: a 404
        // ends with "HTTP 404" and status 404, while a time-out ends with status 0.
        const bool failed = !error.empty() || !p->error.empty();
        if (!failed) {
            // The request parses and caps what arrived exactly as it does curl's callbacks.
            std::size_t start = 0;
            // Hands over one line at a time with its newline, as curl does. In "A: 1\r\nB: 2\r\n"
            // the first newline is at 5, so six bytes go out and the next line starts at 6. A last
            // line without a newline runs to the end of the block.
            while (start < p->rawHeaders.size()) {
                std::size_t end = p->rawHeaders.find('\n', start);
                end = end == std::string::npos ? p->rawHeaders.size() : end + 1;
                DownloadRequest::OnHeader(p->rawHeaders.data() + start, 1, end - start, kept.get());
                start = end;
            }
            auto* body = reinterpret_cast<char*>(p->body.data());
            // By curl's convention a write callback that returns less than it was given has
            // refused the data.
            if (DownloadRequest::OnBody(body, 1, p->body.size(), kept.get()) != p->body.size())
                error = "response larger than " + std::to_string(kept->maxBytes()) + " bytes";
            else if (p->status >= 400)
                error = "HTTP " + std::to_string(p->status);
        } else if (error.empty()) {
            error = p->error;
        }
        const long status = failed ? 0 : p->status;
        p->closing = true;
        emscripten_fetch_close(fetch);
        delete p;
        // Finish comes last, when the fetch and its record are gone and the transfer is no longer
        // listed.
        kept->Finish(std::move(error), status);
    }
}

// Stops a transfer and gives its request back to the caller without calling Finish. The result is
// null when the request is not active here.
std::shared_ptr<DownloadRequest> Downloader::Detach(DownloadRequest* request) {
    auto it = std::find_if(active_.begin(), active_.end(),
                           [request](const Transfer& t) { return t.request.get() == request; });
    if (it == active_.end()) return nullptr;
    std::shared_ptr<DownloadRequest> kept = std::move(it->request);
    auto* fetch = static_cast<emscripten_fetch_t*>(it->easy);
    Progress* p = ProgressOf(fetch);
    p->closing = true;
    emscripten_fetch_close(fetch);
    delete p;
    active_.erase(it);
    return kept;
}

}  // namespace engine
