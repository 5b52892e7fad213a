/*
 * Builds the list of names accepted in a Host header and checks headers against it. The
 * constructor fills the list once, from the listen address or the machine's interfaces, and Allows
 * then compares in the same form: lowercase, with IPv6 in brackets. A default-made object has no
 * names and allows nothing.
 */
#include "tools/adhost/HostNames.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

namespace adhost {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Every address of the machine's interfaces, as text.
std::vector<std::string> MachineAddresses() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    // On failure the list is empty, so a host listening on all addresses then accepts no name.
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may have no address at all.
        if (!i->ifa_addr) continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (i->ifa_addr->sa_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text,
                      sizeof text);
        else if (i->ifa_addr->sa_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr, text,
                      sizeof text);
        // The text stays empty for address families other than IPv4 and IPv6, which are skipped.
        if (text[0]) out.emplace_back(text);
    }
    freeifaddrs(list);
    return out;
}

}  // namespace

bool HostNames::IsAddress(const std::string& text) {
    in6_addr v6;
    in_addr v4;
    return inet_pton(AF_INET, text.c_str(), &v4) == 1 ||
           inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

bool HostNames::IsLoopback(const std::string& address) {
    in_addr v4;
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6;
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string HostNames::InUrl(const std::string& address) {
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

void HostNames::Add(const std::string& address) {
    // Link-local IPv6 addresses need a zone a browser's address cannot carry.
    if (address.rfind("fe80:", 0) == 0) return;
    // Stored in the form Allows looks up, so "::1" is kept as "[::1]".
    const std::string name = Lower(InUrl(address));
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
    if (IsLoopback(address) && std::find(names_.begin(), names_.end(), "localhost") == names_.end())
        names_.push_back("localhost");
}

HostNames::HostNames(const std::string& listenAddress, int port) : port_(port) {
    if (listenAddress == "0.0.0.0" || listenAddress == "::") {
        for (const std::string& a : MachineAddresses())
            if (listenAddress == "::" || a.find(':') == std::string::npos) Add(a);
    } else {
        Add(listenAddress);
    }
}

bool HostNames::Allows(const std::string& hostHeader) const {
    std::string host = Lower(hostHeader);
    // "name:port", "[v6]:port", or the name alone for the scheme's own port.
    int port = 80;
    const std::size_t colon = host.rfind(':');
    // A colon with a bracket after it belongs to the IPv6 address. "[::1]:8765" splits into
    // "[::1]" and 8765, while "[::1]" stays whole with port 80.
    if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
        const std::string digits = host.substr(colon + 1);
        // Five digits at most keep stoi from overflowing, and the digit check keeps it from
        // throwing.
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        port = std::stoi(digits);
        host.resize(colon);
    }
    // A name may end in a dot (fully qualified).
    if (!host.empty() && host.back() == '.') host.pop_back();
    return port == port_ && std::find(names_.begin(), names_.end(), host) != names_.end();
}

}  // namespace adhost
