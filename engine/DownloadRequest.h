#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Downloader;

// One HTTP(S) GET. Progresses only inside Downloader::Poll, so results appear on the polling
// thread.
class DownloadRequest : public std::enable_shared_from_this<DownloadRequest> {
  public:
    static std::shared_ptr<DownloadRequest> Get(const std::string& url);
    ~DownloadRequest();

    DownloadRequest(const DownloadRequest&) = delete;
    DownloadRequest& operator=(const DownloadRequest&) = delete;

    void SetConnectTimeout(double seconds);
    void SetTotalTimeout(double seconds);
    void SetMaxBytes(std::size_t bytes);  // a longer body ends the request with an error
    void Send();                          // via Downloader::Current(); fails at once without one

    bool isDone() const { return state_ == State::Done; }
    const std::string& error() const { return error_; }  // empty on success
    std::string text() const { return std::string(body_.begin(), body_.end()); }
    const std::vector<std::uint8_t>& bytes() const { return body_; }
    long responseCode() const { return responseCode_; }
    std::string GetResponseHeader(
        const std::string& name) const;  // case-insensitive; "" when absent
    const std::map<std::string, std::string>& responseHeaders() const { return headers_; }
    const std::string& url() const { return url_; }
    void Abort();  // ends with error "aborted"

    // Used by Downloader.
    double connectTimeout() const { return connectTimeout_; }
    double totalTimeout() const { return totalTimeout_; }
    std::size_t maxBytes() const { return maxBytes_; }
    bool isStarted() const { return state_ != State::Idle; }
    void Begin(Downloader* owner);
    void Finish(std::string error, long responseCode);
    // The body and the header fields of the response, before Finish.
    void Deliver(std::vector<std::uint8_t> body,
                 const std::vector<std::pair<std::string, std::string>>& headers);
    // All header lines of a response and its redirects; more ends the request with an error.
    static constexpr std::size_t kMaxHeaderBytes = 64u * 1024u;

  private:
    explicit DownloadRequest(std::string url);

    enum class State { Idle, Running, Done };

    std::string url_;
    double connectTimeout_ = 10.0;
    double totalTimeout_ = 30.0;
    std::size_t maxBytes_ = 32u * 1024u * 1024u;
    State state_ = State::Idle;
    Downloader* owner_ = nullptr;
    std::string error_;
    long responseCode_ = 0;
    std::vector<std::uint8_t> body_;
    std::map<std::string, std::string> headers_;       // names as the server sent them
    std::map<std::string, std::string> headersLower_;  // lower-case name -> value, for lookup
};

}  // namespace engine
