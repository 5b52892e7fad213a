#pragma once
#include <functional>
#include <memory>
#include <string>

#include "tools/adhost/AdHostOptions.h"
#include "tools/adhost/HostNames.h"

namespace adhost {

class PageFiles;
class HostServer;

// The local publisher host: every route the game calls, on 127.0.0.1 unless told another address.
// It answers only requests that name it as it is reached (see HostNames). Each answered request
// is reported as one line to the log callback (which may be called from the server's threads).
class AdHost {
  public:
    using LogLine = std::function<void(const std::string&)>;

    AdHost(AdHostOptions options, LogLine log);
    ~AdHost();
    AdHost(const AdHost&) = delete;
    AdHost& operator=(const AdHost&) = delete;

    // Binds the address and port of the options (0: a free one); returns the port, or -1 when
    // it cannot.
    int Bind();
    // Serves until Stop; false when it could not.
    bool Listen();
    void Stop();
    bool running() const;
    // The names requests may give as their Host, once bound.
    const HostNames& names() const { return names_; }

    // A request line as it is logged: the path (with its query) with control characters
    // escaped, so a caller cannot forge lines of its own.
    static std::string Describe(const std::string& method, const std::string& path, int status,
                                std::size_t bytes);

  private:
    AdHostOptions options_;
    HostNames names_;  // set by Bind, before any request is read
    std::unique_ptr<PageFiles> pageFiles_;
    std::unique_ptr<HostServer> server_;
};

}  // namespace adhost
