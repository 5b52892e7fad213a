#pragma once
#include <string>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

// Facts about the app and the device, and opening links.
class AppFacts {
public:
    std::string version = "1.0.0";
    std::string identifier = "com.skypaw.bounce";
    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    // When set, links are opened with the desktop's opener (no shell); otherwise only recorded.
    bool openLinksOnDesktop = false;

    bool online() const { return internetReachability != NetworkReachability::NotReachable; }
    // Only http, https and market links are opened; returns whether it was.
    bool OpenURL(const std::string& url);
    const std::vector<std::string>& openedLinks() const { return opened_; }

    static AppFacts& Current();

    AppFacts() = default;
    ~AppFacts();
    AppFacts(const AppFacts&) = delete;
    AppFacts& operator=(const AppFacts&) = delete;

private:
    void ReapOpeners();

    std::vector<std::string> opened_;
    std::vector<int> openers_;  // process ids of openers not yet waited for
};

}  // namespace engine
