#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "engine/ports/HttpClient.h"

namespace platform {

// GETs through the browser's fetch (XMLHttpRequest under emscripten_fetch). The browser's
// callbacks only record what arrived; Poll, once a frame, decides and calls back, so a transfer
// finishes on the main thread between frames as on the desktop, with the same caps and time-outs:
// http and https only, a body or headers over their limit end the transfer. The browser follows
// redirects itself and tells the page nothing about a failed connection but that it failed.
class WebHttpClient : public engine::HttpClient {
  public:
    WebHttpClient();
    ~WebHttpClient() override;
    WebHttpClient(const WebHttpClient&) = delete;
    WebHttpClient& operator=(const WebHttpClient&) = delete;

    Id Start(const Get& get, Done done, std::string& error) override;
    void Cancel(Id id) override;
    void Poll() override;

    struct Transfer;  // what the browser's callbacks fill in

  private:
    void Close(Transfer& t);
    std::map<Id, std::unique_ptr<Transfer>> active_;
    Id next_ = 1;
};

}  // namespace platform
