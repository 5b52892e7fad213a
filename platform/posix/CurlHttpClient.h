#pragma once
#include <memory>
#include <vector>

#include "engine/ports/HttpClient.h"

namespace platform {

// GETs on libcurl's multi interface, made only over http and https. libcurl is set up at the
// first request, so a run that makes none never touches it.
class CurlHttpClient : public engine::HttpClient {
  public:
    CurlHttpClient();
    ~CurlHttpClient() override;  // drops what still runs; no done is called
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    Id Start(const Get& get, Done done, std::string& error) override;
    void Cancel(Id id) override;
    void Poll() override;

  private:
    struct Transfer;

    void* multi_ = nullptr;  // CURLM*, kept opaque so curl.h stays out of headers
    bool unavailable_ = false;
    Id nextId_ = 1;
    std::vector<std::unique_ptr<Transfer>> active_;
};

}  // namespace platform
