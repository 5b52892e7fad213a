#pragma once
#include <string>
#include <vector>

namespace adhost {

// The names a request may give in its Host header: the address the host listens on (each of the
// machine's own addresses when it listens on all of them), and "localhost" when loopback hears
// it, each with the port. A page of another site that made its own name resolve to this machine
// (rebinding) sends that name, and is refused.
class HostNames {
  public:
    HostNames() = default;
    HostNames(const std::string& listenAddress, int port);

    bool Allows(const std::string& hostHeader) const;
    const std::vector<std::string>& names() const { return names_; }

    // Whether an address literal is one of this machine's loopback ones (127.0.0.0/8, ::1).
    static bool IsLoopback(const std::string& address);
    // Whether the text is an IPv4 or IPv6 address literal (with no brackets).
    static bool IsAddress(const std::string& text);
    // The address as it goes in a URL: an IPv6 one in brackets.
    static std::string InUrl(const std::string& address);

  private:
    void Add(const std::string& address);
    int port_ = 0;
    std::vector<std::string> names_;  // lowercase, IPv6 in brackets, without the port
};

}  // namespace adhost
