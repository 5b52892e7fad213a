/*
 * Runs GET transfers on one curl multi handle, with no thread of its own: Start sets up an easy
 * handle and adds it, Poll moves the transfers on and passes each finished one to its callback,
 * and Cancel drops one without a callback. Nothing is sent or received between calls to Poll, so
 * it has to be called regularly. curl holds raw pointers into each Transfer, which therefore stays
 * at one heap address and leaves the multi handle before it is destroyed. The shared state has no
 * lock, so calls must not overlap across threads.
 */
#include "platform/posix/CurlHttpClient.h"

#include <algorithm>
#include <limits>

#include "engine/EngineLog.h"
#include "platform/posix/CurlLibrary.h"

namespace platform {

using engine::EngineLog;

// One request and everything curl writes into while it runs. The library reference stays valid
// because the client's curl_ outlives its transfers.
struct CurlHttpClient::Transfer {
    explicit Transfer(const CurlLibrary& lib) : curl(lib) {}
    const CurlLibrary& curl;
    Id id = 0;
    CURL* easy = nullptr;
    Get get;
    Done done;
    Response response;
    std::size_t headerBytes = 0;
    bool bodyOver = false;
    bool headersOver = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // An easy handle that was added to the multi handle must be removed from it before this runs.
    // On the early returns of Start it was never added.
    ~Transfer() {
        if (easy) curl.curl_easy_cleanup(easy);
    }

    // curl calls this from within curl_multi_perform, any number of times per body, with size *
    // count bytes that are not null-terminated.
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const std::size_t length = size * count;
        auto& body = t->response.body;
        // Compares with the room left instead of adding, so a huge length cannot wrap around. With
        // a limit of 100 and 90 bytes held, 10 more are taken and 11 are refused whole.
        if (length > t->get.maxBodyBytes - std::min(t->get.maxBodyBytes, body.size())) {
            t->bodyOver = true;
            return 0;  // anything but length makes curl end the transfer
        }
        body.insert(body.end(), data, data + length);
        return length;
    }

    // curl passes one complete header line per call, the status line and the closing blank line
    // included.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const std::size_t length = size * count;
        // Not reset at a new status line, unlike the headers, so the limit covers all responses of
        // a redirect chain together.
        t->headerBytes += length;
        if (t->headerBytes > t->get.maxHeaderBytes) {
            t->headersOver = true;
            return 0;
        }
        const std::string line(data, length);
        auto& headers = t->response.headers;
        if (line.rfind("HTTP/", 0) == 0) {
            // A new status line: redirects and interim responses must not leak their headers.
            headers.clear();
            return length;
        }
        const auto colon = line.find(':');
        // The blank line that ends the headers has no colon and is passed over here; returning
        // length tells curl to carry on.
        if (colon == std::string::npos || colon == 0) return length;
        const std::string name = Trim(line.substr(0, colon));
        // "Content-Type: text/html\r\n" is stored as "Content-Type" and "text/html". Repeated
        // names are kept as separate entries in order of arrival.
        if (!name.empty()) headers.emplace_back(name, Trim(line.substr(colon + 1)));
        return length;
    }

    static std::string Trim(const std::string& text) {
        const auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) return {};
        const auto last = text.find_last_not_of(" \t\r\n");
        return text.substr(first, last - first + 1);
    }
};

namespace {

// 2.5 becomes 2500 and a negative time becomes 0, which curl takes as its default for the connect
// timeout and as no limit for the total one. The cap is needed because casting a double beyond the
// range of long is undefined.
long Milliseconds(double seconds) {
    const double ms = std::max(0.0, seconds) * 1000.0;
    if (ms >= static_cast<double>(std::numeric_limits<long>::max()))
        return std::numeric_limits<long>::max();
    return static_cast<long>(ms);
}

// Collects option failures so a request that cannot be configured never goes out half-configured.
struct Options {
    const CurlLibrary& curl;
    CURL* easy;
    CURLcode first = CURLE_OK;
    template <class T>
    void Set(CURLoption option, T value) {
        // The value goes through a variadic call with no conversion, so each caller passes the
        // very type curl expects: long, curl_off_t or a pointer. Later options are still set after
        // a failure, but the first code is the one kept.
        const CURLcode rc = curl.curl_easy_setopt(easy, option, value);
        if (first == CURLE_OK) first = rc;
    }
};

}  // namespace

CurlHttpClient::CurlHttpClient(Loader load) : load_(std::move(load)) {}

// Handles leave the multi handle first, then the transfers free them, and the multi handle goes
// last. With no multi handle there are no transfers either, so curl_ is not touched while null.
CurlHttpClient::~CurlHttpClient() {
    for (auto& t : active_) curl_->curl_multi_remove_handle(multi_, t->easy);
    active_.clear();
    if (multi_) curl_->curl_multi_cleanup(multi_);
}

// Returns 0 with a reason when the request could not be started, and done is then never called.
// Otherwise the outcome arrives through done from a later Poll.
CurlHttpClient::Id CurlHttpClient::Start(const Get& get, Done done, std::string& error) {
    if (!multi_ && !unavailable_) {
        unavailable_ = true;  // until it works: this runs once either way
        std::shared_ptr<const CurlLibrary> lib = load_ ? load_() : CurlLibrary::Shared();
        if (!lib || !lib->ok()) {
            EngineLog::LogError("Downloads: " + (lib ? lib->error() : std::string("no libcurl")) +
                                "; every request will fail");
        } else if (!(multi_ = lib->curl_multi_init())) {
            EngineLog::LogError(
                "Downloads: cannot create a curl multi handle; every request will fail");
        } else {
            // curl_ and multi_ are set together, so a test of multi_ alone tells the other methods
            // that both can be used.
            curl_ = std::move(lib);
            unavailable_ = false;
        }
    }
    if (!multi_) {
        error = "downloads are unavailable";
        return 0;
    }
    const CurlLibrary& curl = *curl_;
    auto t = std::make_unique<Transfer>(curl);
    t->easy = curl.curl_easy_init();
    if (!t->easy) {
        error = "cannot create a transfer";
        return 0;
    }
    t->get = get;
    t->done = std::move(done);
    // curl_off_t is signed: a larger size_t limit would turn negative in the cast, so it is capped
    // first.
    const curl_off_t maxBytes = static_cast<curl_off_t>(
        std::min<std::size_t>(get.maxBodyBytes, std::numeric_limits<curl_off_t>::max()));

    Options options{curl, t->easy};
    options.Set(CURLOPT_URL, get.url.c_str());
    options.Set(CURLOPT_PROTOCOLS_STR, "http,https");
    options.Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    options.Set(CURLOPT_FOLLOWLOCATION, 1L);
    options.Set(CURLOPT_MAXREDIRS, static_cast<long>(get.maxRedirects));
    options.Set(CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(get.connectTimeout));
    options.Set(CURLOPT_TIMEOUT_MS, Milliseconds(get.totalTimeout));
    options.Set(CURLOPT_NOSIGNAL, 1L);  // signals would hit whatever the game thread is doing
    options.Set(CURLOPT_MAXFILESIZE_LARGE, maxBytes);  // refuses early when Content-Length is known
    options.Set(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    options.Set(CURLOPT_WRITEDATA, static_cast<void*>(t.get()));
    options.Set(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    options.Set(CURLOPT_HEADERDATA, static_cast<void*>(t.get()));
    // curl keeps this pointer instead of copying, so the buffer is a member that lives as long as
    // the easy handle.
    options.Set(CURLOPT_ERRORBUFFER, t->errorBuffer);
    options.Set(CURLOPT_USERAGENT, "SkypawBounce");
    if (options.first != CURLE_OK) {
        error =
            std::string("cannot set up the transfer: ") + curl.curl_easy_strerror(options.first);
        return 0;
    }
    const CURLMcode added = curl.curl_multi_add_handle(multi_, t->easy);
    if (added != CURLM_OK) {
        error = std::string("cannot start the transfer: ") + curl.curl_multi_strerror(added);
        return 0;
    }
    // Numbered only once curl has accepted the transfer; ids start at 1, which leaves 0 to mean
    // failure.
    t->id = nextId_++;
    active_.push_back(std::move(t));
    return active_.back()->id;
}

// An unknown id is ignored, and so is that of a transfer whose callback is running or has run,
// since Poll takes it out of the list first.
void CurlHttpClient::Cancel(Id id) {
    auto it = std::find_if(active_.begin(), active_.end(),
                           [id](const std::unique_ptr<Transfer>& t) { return t->id == id; });
    if (it == active_.end()) return;
    curl_->curl_multi_remove_handle(multi_, (*it)->easy);
    active_.erase(it);
}

void CurlHttpClient::Poll() {
    if (!multi_ || active_.empty()) return;
    const CurlLibrary& curl = *curl_;
    int running = 0;
    const CURLMcode rc = curl.curl_multi_perform(multi_, &running);
    // An error here does not end the call: transfers that have already finished are still
    // collected below.
    if (rc != CURLM_OK)
        EngineLog::LogWarning(std::string("Downloads: ") + curl.curl_multi_strerror(rc));

    int queued = 0;
    while (CURLMsg* message = curl.curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;  // invalid once the handle is removed
        auto it =
            std::find_if(active_.begin(), active_.end(),
                         [easy](const std::unique_ptr<Transfer>& t) { return t->easy == easy; });
        if (it == active_.end()) continue;
        // Taken out of active_ before its callback runs, because a Start or Cancel made there
        // changes the vector and would invalidate the iterator.
        std::unique_ptr<Transfer> t = std::move(*it);
        active_.erase(it);
        curl.curl_multi_remove_handle(multi_, easy);

        Response& r = t->response;
        // An HTTP status such as 404 does not count as a failure: the outcome is still Complete,
        // and the caller has to look at status.
        curl.curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
        // The size flags are tested before the result, because a callback that returns 0 makes
        // curl report a write error, which would otherwise end up as Failed.
        if (t->bodyOver || result == CURLE_FILESIZE_EXCEEDED) {
            r.outcome = Outcome::BodyTooLarge;
        } else if (t->headersOver) {
            r.outcome = Outcome::HeadersTooLarge;
        } else if (result != CURLE_OK) {
            r.outcome = Outcome::Failed;
            r.error = curl.curl_easy_strerror(result);
            if (t->errorBuffer[0]) r.error += std::string(": ") + t->errorBuffer;
        } else {
            r.outcome = Outcome::Complete;
        }
        // Last: done may start or cancel other transfers.
        if (t->done) t->done(std::move(r));
    }
}

}  // namespace platform
