#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/ports/HttpClient.h"

namespace platform {

class CurlLibrary;

// GETs on libcurl's multi interface, made only over http and https. libcurl is loaded and set up
// at the first request, so a run that makes none never maps it.
class CurlHttpClient : public engine::HttpClient {
  public:
    using Loader = std::function<std::shared_ptr<const CurlLibrary>()>;
    // load runs once, at the first request; by default the library this program was built with.
    explicit CurlHttpClient(Loader load = nullptr);
    ~CurlHttpClient() override;  // drops what still runs; no done is called
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    Id Start(const Get& get, Done done, std::string& error) override;
    void Cancel(Id id) override;
    void Poll() override;

  private:
    struct Transfer;

    Loader load_;
    std::shared_ptr<const CurlLibrary> curl_;  // once loaded and set up
    void* multi_ = nullptr;                    // CURLM*, kept opaque so curl.h stays out of headers
    bool unavailable_ = false;
    Id nextId_ = 1;
    std::vector<std::unique_ptr<Transfer>> active_;
};

}  // namespace platform
