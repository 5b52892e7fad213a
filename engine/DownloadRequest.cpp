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

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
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

void DownloadRequest::Abort() {
    if (isDone()) return;
    std::shared_ptr<DownloadRequest> keepAlive;
    if (owner_) keepAlive = owner_->Detach(this);
    Finish("aborted", responseCode_);
}

void DownloadRequest::Begin(Downloader* owner) {
    state_ = State::Running;
    owner_ = owner;
    error_.clear();
    responseCode_ = 0;
    overLimit_ = false;
    body_.clear();
    headers_.clear();
    headersLower_.clear();
    errorBuffer_[0] = '\0';
}

void DownloadRequest::Finish(std::string error, long responseCode) {
    state_ = State::Done;
    owner_ = nullptr;
    error_ = std::move(error);
    responseCode_ = responseCode;
}

std::size_t DownloadRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<DownloadRequest*>(self);
    const std::size_t length = size * count;
    if (length > request->maxBytes_ - std::min(request->maxBytes_, request->body_.size())) {
        request->overLimit_ = true;
        return 0;  // anything but length makes curl end the transfer
    }
    request->body_.insert(request->body_.end(), data, data + length);
    return length;
}

std::size_t DownloadRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<DownloadRequest*>(self);
    const std::size_t length = size * count;
    const std::string line(data, length);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line: redirects and interim responses must not leak their headers.
        request->headers_.clear();
        request->headersLower_.clear();
        return length;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return length;
    const std::string name = Trim(line.substr(0, colon));
    const std::string value = Trim(line.substr(colon + 1));
    if (name.empty()) return length;
    AddHeader(request->headers_, name, value);
    AddHeader(request->headersLower_, Lower(name), value);
    return length;
}

}  // namespace engine
