#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/DownloadRequest.h"

namespace engine {

// Runs downloads on libcurl's multi interface. Nothing here waits on the network:
// the engine calls Poll once a frame and finished requests complete inside it.
class Downloader {
  public:
    explicit Downloader(
        bool offline = false);  // offline: every request fails at once with "offline"
    ~Downloader();              // aborts what is still running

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
        void* easy;  // CURL*, kept opaque so curl.h stays out of engine headers
        std::shared_ptr<DownloadRequest> request;
    };

    void* multi_ = nullptr;  // CURLM*
    bool offline_;
    std::vector<Transfer> active_;
};

}  // namespace engine
