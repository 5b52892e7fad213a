#pragma once
#include <functional>
#include <memory>
#include <string>

#include "tools/adhost/AdHostOptions.h"

namespace httplib {
class Server;
}

namespace adhost {

// The local publisher host: every route the game calls, on 127.0.0.1 only. Each answered request
// is reported as one line to the log callback (which may be called from the server's threads).
class AdHost {
  public:
    using LogLine = std::function<void(const std::string&)>;

    AdHost(AdHostOptions options, LogLine log);
    ~AdHost();
    AdHost(const AdHost&) = delete;
    AdHost& operator=(const AdHost&) = delete;

    // Binds the port of the options (0: a free one); returns the port, or -1 when it cannot.
    int Bind();
    // Serves until Stop; false when it could not.
    bool Listen();
    void Stop();
    bool running() const;

    // A request line as it is logged: the path's control characters escaped, so a caller cannot
    // forge lines of its own.
    static std::string Describe(const std::string& method, const std::string& path, int status,
                                std::size_t bytes);

  private:
    AdHostOptions options_;
    std::unique_ptr<httplib::Server> server_;
};

}  // namespace adhost
