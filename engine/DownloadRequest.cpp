/*
 * Holds the state of one GET, from its settings to its result, while the downloader drives the
 * transfer. Send hands the request to the current downloader, which calls Begin, then Deliver and
 * Finish once the response is in; without a downloader, or offline, Finish alone ends it. Nothing
 * here returns the state to idle, so an object serves for a single send.
 */
#include "engine/DownloadRequest.h"

#include <algorithm>
#include <cctype>

#include "engine/Downloader.h"
#include "engine/EngineLog.h"
#include "engine/Printable.h"

namespace engine {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void AddHeader(std::map<std::string, std::string>& headers, const std::string& name,
               const std::string& value) {
    auto [it, inserted] = headers.emplace(name, value);
    if (!inserted) it->second += ", " + value;  // repeated fields combine as HTTP allows
}

}  // namespace

DownloadRequest::DownloadRequest(std::string url) : url_(std::move(url)) {}

DownloadRequest::~DownloadRequest() = default;

std::shared_ptr<DownloadRequest> DownloadRequest::Get(const std::string& url) {
    return std::shared_ptr<DownloadRequest>(new DownloadRequest(url));
}

void DownloadRequest::SetConnectTimeout(double seconds) {
    // Negative values become 0, and so does NaN, because std::max returns its first argument when
    // the comparison is false.
    connectTimeout_ = std::max(0.0, seconds);
}

void DownloadRequest::SetTotalTimeout(double seconds) { totalTimeout_ = std::max(0.0, seconds); }

void DownloadRequest::SetMaxBytes(std::size_t bytes) { maxBytes_ = bytes; }

void DownloadRequest::Send() {
    if (isStarted()) {
        EngineLog::LogWarning("Download of " + Printable(url_, 300) + " was already sent");
        return;
    }
    Downloader* downloader = Downloader::Current();
    if (!downloader) {
        Finish("no downloader to send with", 0);
        return;
    }
    downloader->Start(shared_from_this());
}

std::string DownloadRequest::GetResponseHeader(const std::string& name) const {
    auto it = headersLower_.find(Lower(name));
    return it == headersLower_.end() ? std::string() : it->second;
}

// A request that was never sent also ends as done here, so a later Send only logs a warning.
void DownloadRequest::Abort() {
    if (isDone()) return;
    std::shared_ptr<DownloadRequest> keepAlive;
    // The downloader's list may hold the last reference; without this one, Detach could free the
    // object before Finish writes to it.
    if (owner_) keepAlive = owner_->Detach(this);
    Finish("aborted", responseCode_);
}

void DownloadRequest::Begin(Downloader* owner) {
    state_ = State::Running;
    owner_ = owner;
    error_.clear();
    responseCode_ = 0;
    body_.clear();
    headers_.clear();
    headersLower_.clear();
}

void DownloadRequest::Finish(std::string error, long responseCode) {
    state_ = State::Done;
    owner_ = nullptr;
    error_ = std::move(error);
    responseCode_ = responseCode;
}

void DownloadRequest::Deliver(std::vector<std::uint8_t> body,
                              const std::vector<std::pair<std::string, std::string>>& headers) {
    body_ = std::move(body);
    headers_.clear();
    headersLower_.clear();
    for (const auto& [name, value] : headers) {
        AddHeader(headers_, name, value);
        // Fields "Vary: a" and "vary: b" stay two entries in headers_ but join here as "a, b"
        // under "vary".
        AddHeader(headersLower_, Lower(name), value);
    }
}

}  // namespace engine
