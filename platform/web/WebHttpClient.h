#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "engine/ports/HttpClient.h"

namespace platform {

// GETs through the browser's fetch, each with an AbortController and its body read as a stream.
// The browser's promises only record what arrived, in the page's own memory; Poll, once a frame,
// decides and calls back, so a transfer finishes on the main thread between frames as on the
// desktop, with the same caps and time-outs: http and https only, a body (counted as it streams,
// after decoding) or headers over their limit end the transfer at once, as do a time-out and a
// cancel, and an ended transfer's request is aborted in the browser. The browser follows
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

    struct Transfer;  // the game's side of one; the page keeps what arrived

  private:
    std::map<Id, std::unique_ptr<Transfer>> active_;
    Id next_ = 1;
};

}  // namespace platform
