#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// HTTP(S) GETs that never block a frame: Start only queues, Poll (once a frame) moves every
// transfer on without waiting and calls the finished ones back, on the polling thread.
class HttpClient {
  public:
    struct Get {
        std::string url;
        double connectTimeout = 10.0;  // seconds
        double totalTimeout = 30.0;
        std::size_t maxBodyBytes = 32u << 20;
        std::size_t maxHeaderBytes = 64u << 10;  // all header lines of all responses, redirects too
        int maxRedirects = 5;
    };
    enum class Outcome { Complete, BodyTooLarge, HeadersTooLarge, Failed };
    struct Response {
        Outcome outcome = Outcome::Failed;
        std::string error;  // why, when Failed
        long status = 0;    // of the last response; 0 when none arrived
        std::vector<std::uint8_t> body;
        // The last response's header fields, in order, as the server sent them.
        std::vector<std::pair<std::string, std::string>> headers;
    };
    using Done = std::function<void(Response)>;
    using Id = std::uint64_t;

    virtual ~HttpClient() = default;

    // Queues a GET; done runs inside a later Poll. 0, with the reason, when it cannot start.
    virtual Id Start(const Get& get, Done done, std::string& error) = 0;
    // Ends a transfer at once; its done never runs.
    virtual void Cancel(Id id) = 0;
    virtual void Poll() = 0;
};

}  // namespace engine
