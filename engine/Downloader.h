#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/DownloadRequest.h"
#include "engine/ports/HttpClient.h"

namespace engine {

// Runs downloads on the platform's HTTP client. Nothing here waits on the network: the engine
// calls Poll once a frame and finished requests complete inside it.
class Downloader {
  public:
    // offline: every request fails at once with "offline".
    explicit Downloader(HttpClient& http, bool offline = false);
    ~Downloader();  // aborts what is still running

    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    static Downloader* Current();
    static void SetCurrent(Downloader* downloader);

    void Start(std::shared_ptr<DownloadRequest> request);
    void Poll();
    std::size_t ActiveCount() const { return active_.size(); }
    bool offline() const { return offline_; }

    // Used by DownloadRequest::Abort; returns the request so it outlives its removal.
    std::shared_ptr<DownloadRequest> Detach(DownloadRequest* request);

  private:
    struct Transfer {
        HttpClient::Id id;
        std::shared_ptr<DownloadRequest> request;
    };

    void Complete(DownloadRequest* request, HttpClient::Response response);

    HttpClient& http_;
    bool offline_;
    std::vector<Transfer> active_;
};

}  // namespace engine
