/*
 * Runs GET requests through emscripten_fetch and reports their results from Poll. Start checks the
 * scheme, opens the fetch and files a Transfer under a new id; the browser's callbacks find that
 * Transfer through userData and fill it in. Poll then picks the outcome, closes the fetch and
 * calls the caller's Done function. Cancel and the destructor close a transfer without calling
 * Done.
 */
#include "platform/web/WebHttpClient.h"

#include <emscripten/fetch.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using Clock = std::chrono::steady_clock;

// The fetch holds this object's address in userData, so it lives behind a unique_ptr and does not
// move when the map changes.
struct WebHttpClient::Transfer {
    engine::HttpClient::Get get;
    engine::HttpClient::Done done;
    emscripten_fetch_t* fetch = nullptr;
    Clock::time_point started = Clock::now();
    bool headers = false;  // the status line and headers have arrived
    bool finished = false;
    bool closing = false;  // we closed it: the error callback that follows is ours
    std::string failure;   // the network's error, when it failed
    long status = 0;
    std::uint64_t expected = 0;  // the body length the server announced, or 0
    std::uint64_t received = 0;
    std::vector<std::uint8_t> body;
    std::string rawHeaders;
};

namespace {

WebHttpClient::Transfer& Of(emscripten_fetch_t* fetch) {
    return *static_cast<WebHttpClient::Transfer*>(fetch->userData);
}

void ReadHeaders(emscripten_fetch_t* fetch, WebHttpClient::Transfer& t) {
    // State 2 means the headers have arrived. The flag keeps the first copy and tells Poll that
    // the connect time-out no longer applies.
    if (t.headers || fetch->readyState < 2) return;
    t.headers = true;
    t.status = fetch->status;
    const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
    // One extra byte holds the terminating zero; the resize below cuts the string there.
    std::string raw(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size());
    raw.resize(std::strlen(raw.c_str()));
    t.rawHeaders = std::move(raw);
}

void OnState(emscripten_fetch_t* fetch) {
    WebHttpClient::Transfer& t = Of(fetch);
    if (t.closing) return;
    ReadHeaders(fetch, t);
}

void OnProgress(emscripten_fetch_t* fetch) {
    WebHttpClient::Transfer& t = Of(fetch);
    if (t.closing) return;
    ReadHeaders(fetch, t);
    t.expected = fetch->totalBytes;
    // The chunk's offset plus its size is the total so far: 500 bytes at offset 3000 make 3500.
    t.received = fetch->dataOffset + fetch->numBytes;
}

void OnSuccess(emscripten_fetch_t* fetch) {
    WebHttpClient::Transfer& t = Of(fetch);
    if (t.closing) return;
    ReadHeaders(fetch, t);
    t.finished = true;
    t.status = fetch->status;
    t.received = fetch->numBytes;
    t.body.assign(fetch->data, fetch->data + fetch->numBytes);
}

void OnError(emscripten_fetch_t* fetch) {
    WebHttpClient::Transfer& t = Of(fetch);
    if (t.closing) return;
    t.finished = true;
    t.status = fetch->status;
    // A 404 therefore leaves failure empty, and Poll reports it as Complete with its status,
    // headers and body. With status 0 there was no HTTP answer at all.
    if (fetch->status > 0) {
        // An HTTP error status is a complete response; the caller judges it.
        ReadHeaders(fetch, t);
        if (fetch->data) t.body.assign(fetch->data, fetch->data + fetch->numBytes);
        t.received = fetch->numBytes;
    } else {
        t.failure = "Couldn't connect to server";
    }
}

bool HttpUrl(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        const std::size_t n = std::strlen(scheme);
        bool match = url.size() > n;
        for (std::size_t i = 0; match && i < n; ++i)
            match = std::tolower(static_cast<unsigned char>(url[i])) == scheme[i];
        if (match) return true;
    }
    return false;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::pair<std::string, std::string>> ParseHeaders(const std::string& raw) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find('\n', start);
        if (end == std::string::npos) end = raw.size();
        const std::string line = raw.substr(start, end - start);
        start = end + 1;
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        std::string name = Trim(line.substr(0, colon));
        if (!name.empty()) out.emplace_back(std::move(name), Trim(line.substr(colon + 1)));
    }
    return out;
}

std::string Milliseconds(double seconds) {
    return std::to_string(static_cast<long long>(seconds * 1000.0)) + " milliseconds";
}

}  // namespace

WebHttpClient::WebHttpClient() = default;

WebHttpClient::~WebHttpClient() {
    // Each fetch must be closed while its Transfer still exists, since the error callback raised
    // by closing reads it.
    for (auto& [id, t] : active_) Close(*t);
}

// Sets the flag before closing, so the callback leaves the record alone. A second call finds a
// null fetch and does nothing.
void WebHttpClient::Close(Transfer& t) {
    if (!t.fetch) return;
    t.closing = true;
    emscripten_fetch_close(t.fetch);  // calls the error callback at once while it runs
    t.fetch = nullptr;
}

// Returns 0 with an error text when the transfer cannot begin. Done is not called in that case, so
// the caller must check the id.
engine::HttpClient::Id WebHttpClient::Start(const Get& get, Done done, std::string& error) {
    if (!HttpUrl(get.url)) {
        error = "Unsupported protocol";
        return 0;
    }
    auto t = std::make_unique<Transfer>();
    t->get = get;
    t->done = std::move(done);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.onprogress = OnProgress;
    attr.onreadystatechange = OnState;
    attr.userData = t.get();
    t->fetch = emscripten_fetch(&attr, get.url.c_str());
    if (!t->fetch) {
        error = "cannot start the transfer";
        return 0;
    }
    // Ids count up from 1, which leaves 0 free to mean failure.
    const Id id = next_++;
    active_.emplace(id, std::move(t));
    return id;
}

// An id that is unknown or already finished is ignored.
void WebHttpClient::Cancel(Id id) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Close(*it->second);
    active_.erase(it);
}

// Judges each transfer by the first rule that applies: headers too large, body too large, connect
// time-out, total time-out, network failure, complete. Caps come before completion, so a finished
// body that is too large is still refused. Time-outs and network failures set only the error text
// and leave the outcome as Response starts it.
void WebHttpClient::Poll() {
    const auto now = Clock::now();
    std::vector<std::pair<Done, Response>> finished;
    for (auto it = active_.begin(); it != active_.end();) {
        Transfer& t = *it->second;
        const double elapsed = std::chrono::duration<double>(now - t.started).count();
        Response r;
        // Stays 0 until the headers have arrived, so a connect time-out carries no status.
        r.status = t.headers ? t.status : 0;
        // A size equal to its cap still passes; one byte more ends the transfer.
        if (t.rawHeaders.size() > t.get.maxHeaderBytes) {
            r.outcome = Outcome::HeadersTooLarge;
        } else if (t.expected > t.get.maxBodyBytes || t.received > t.get.maxBodyBytes) {
            // An announced length over the cap refuses early, as on the desktop.
            r.outcome = Outcome::BodyTooLarge;
        } else if (!t.finished && !t.headers && elapsed >= t.get.connectTimeout) {
            r.error = "Connection timed out after " + Milliseconds(elapsed);
        } else if (!t.finished && elapsed >= t.get.totalTimeout) {
            r.error = "Operation timed out after " + Milliseconds(elapsed);
        } else if (t.finished && !t.failure.empty()) {
            r.error = t.failure;
        } else if (t.finished) {
            r.outcome = Outcome::Complete;
            r.status = t.status;
            r.body = std::move(t.body);
            r.headers = ParseHeaders(t.rawHeaders);
        } else {
            ++it;
            continue;
        }
        Close(t);
        // The callback and the response are moved out before the erase destroys the Transfer they
        // came from.
        finished.emplace_back(std::move(t.done), std::move(r));
        it = active_.erase(it);
    }
    // Callbacks last: one may start or cancel transfers.
    for (auto& [done, response] : finished)
        if (done) done(std::move(response));
}

}  // namespace platform
