#include "platform/web/WebHttpClient.h"

#include <emscripten.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using Clock = std::chrono::steady_clock;

namespace {

// What a transfer's page side has reached (Module.skypawHttp's entries keep the same numbers).
enum State : int {
    kConnecting = 0,  // no answer yet
    kReceiving = 1,   // the status and headers are in; the body streams
    kComplete = 2,
    kBodyTooLarge = 3,
    kHeadersTooLarge = 4,
    kFailed = 5,
    kGone = 6,  // the page knows no such transfer
};

// clang-format off
// Transfers live in Module.skypawHttp by number, and hold no pointer into the game's memory: the
// browser's promises write only into their own entry, which the game copies from in Poll. Ending
// a transfer takes its entry out and aborts the request, so nothing that arrives later is kept.
// The body is read as it streams and counted after the browser's decoding, so a compressed or
// endless answer is cut at the cap and never held beyond it; an announced length over the cap
// ends the transfer before any of the body is read.
EM_JS(void, skypaw_http_start, (double id, const char* url, double maxBody, double maxHeaders), {
    const transfers = Module.skypawHttp || (Module.skypawHttp = new Map());
    const controller = new AbortController();
    const t = {controller : controller, state : 0, status : 0, headers : "", chunks : [],
               received : 0, error : ""};
    transfers.set(id, t);
    const newline = String.fromCharCode(10);  // an escape would reach the page as a line break
    const live = () => transfers.get(id) === t && t.state < 2;
    const end = (state, error) => {
        if (!live()) return;
        t.state = state;
        t.error = error || "";
        if (state === 2) return;
        t.chunks = [];
        controller.abort();
    };
    const pump = (reader) => reader.read().then((part) => {
        if (!live()) return;
        if (part.done) return end(2);
        t.received += part.value.length;
        if (t.received > maxBody) return end(3);
        t.chunks.push(part.value);
        return pump(reader);
    });
    fetch(UTF8ToString(url), {signal : controller.signal, credentials : "omit"})
        .then((response) => {
            if (!live()) return;
            let headers = "";
            response.headers.forEach((value, name) => { headers += name + ": " + value + newline; });
            t.status = response.status;
            t.headers = headers;
            t.state = 1;
            if (headers.length > maxHeaders) return end(4);
            const announced = Number(response.headers.get("content-length") || "0");
            if (announced > maxBody) return end(3);
            if (!response.body) return end(2);
            return pump(response.body.getReader()).catch(() => {
                end(5, "Failure when receiving data from the peer");
            });
        })
        .catch(() => end(5, "Couldn't connect to server"));
});

EM_JS(int, skypaw_http_state, (double id, double* received), {
    const t = Module.skypawHttp && Module.skypawHttp.get(id);
    if (!t) return 6;
    HEAPF64[received >> 3] = t.received;
    return t.state;
});

EM_JS(int, skypaw_http_status, (double id), {
    const t = Module.skypawHttp && Module.skypawHttp.get(id);
    return t ? t.status : 0;
});

EM_JS(char*, skypaw_http_headers, (double id), {
    const t = Module.skypawHttp && Module.skypawHttp.get(id);
    return allocateUTF8(t ? t.headers : "");
});

EM_JS(char*, skypaw_http_error, (double id), {
    const t = Module.skypawHttp && Module.skypawHttp.get(id);
    return allocateUTF8(t ? t.error : "");
});

// Copies a complete body into size bytes at out (the game sized it from the count).
EM_JS(void, skypaw_http_body, (double id, unsigned char* out, double size), {
    const t = Module.skypawHttp && Module.skypawHttp.get(id);
    if (!t) return;
    let at = 0;
    for (const chunk of t.chunks) {
        const n = Math.min(chunk.length, size - at);
        HEAPU8.set(n === chunk.length ? chunk : chunk.subarray(0, n), out + at);
        at += n;
    }
    t.chunks = [];
});

EM_JS(void, skypaw_http_end, (double id), {
    const t = Module.skypawHttp && Module.skypawHttp.get(id);
    if (!t) return;
    Module.skypawHttp.delete(id);
    t.chunks = [];
    if (t.state < 2) t.controller.abort();
});
// clang-format on

std::string Take(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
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

double PageId(engine::HttpClient::Id id) { return static_cast<double>(id); }

}  // namespace

struct WebHttpClient::Transfer {
    engine::HttpClient::Get get;
    engine::HttpClient::Done done;
    Clock::time_point started = Clock::now();
};

WebHttpClient::WebHttpClient() = default;

WebHttpClient::~WebHttpClient() {
    for (auto& [id, t] : active_) skypaw_http_end(PageId(id));
}

engine::HttpClient::Id WebHttpClient::Start(const Get& get, Done done, std::string& error) {
    if (!HttpUrl(get.url)) {
        error = "Unsupported protocol";
        return 0;
    }
    auto t = std::make_unique<Transfer>();
    t->get = get;
    t->done = std::move(done);
    const Id id = next_++;
    skypaw_http_start(PageId(id), get.url.c_str(), static_cast<double>(get.maxBodyBytes),
                      static_cast<double>(get.maxHeaderBytes));
    active_.emplace(id, std::move(t));
    return id;
}

void WebHttpClient::Cancel(Id id) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    skypaw_http_end(PageId(id));
    active_.erase(it);
}

void WebHttpClient::Poll() {
    const auto now = Clock::now();
    std::vector<std::pair<Done, Response>> finished;
    for (auto it = active_.begin(); it != active_.end();) {
        Transfer& t = *it->second;
        const double page = PageId(it->first);
        const double elapsed = std::chrono::duration<double>(now - t.started).count();
        double received = 0;
        const int state = skypaw_http_state(page, &received);
        Response r;
        r.status = state == kConnecting || state == kGone ? 0 : skypaw_http_status(page);
        if (state == kHeadersTooLarge) {
            r.outcome = Outcome::HeadersTooLarge;
        } else if (state == kBodyTooLarge) {
            r.outcome = Outcome::BodyTooLarge;
        } else if (state == kFailed) {
            r.error = Take(skypaw_http_error(page));
        } else if (state == kGone) {
            r.error = "the transfer was lost";
        } else if (state == kComplete) {
            r.outcome = Outcome::Complete;
            r.body.resize(static_cast<std::size_t>(received));
            skypaw_http_body(page, r.body.data(), received);
            r.headers = ParseHeaders(Take(skypaw_http_headers(page)));
        } else if (state == kConnecting && elapsed >= t.get.connectTimeout) {
            r.error = "Connection timed out after " + Milliseconds(elapsed);
        } else if (elapsed >= t.get.totalTimeout) {
            r.error = "Operation timed out after " + Milliseconds(elapsed);
        } else {
            ++it;
            continue;
        }
        skypaw_http_end(page);
        finished.emplace_back(std::move(t.done), std::move(r));
        it = active_.erase(it);
    }
    // Callbacks last: one may start or cancel transfers.
    for (auto& [done, response] : finished)
        if (done) done(std::move(response));
}

}  // namespace platform
