#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DBusConnection;

namespace platform {

// Shows desktop notifications through the session bus's notification service. An object keeps
// its connection, so that it hears which of its notifications were clicked or closed.
class DesktopNotifier {
  public:
    static constexpr const char* kAppName = "Skypaw Bounce";
    // The action a click on the notification's body invokes.
    static constexpr const char* kDefaultAction = "default";

    // One notification on a connection of its own. False, with the reason, when there is no
    // session bus or no service answered.
    static bool Notify(const std::string& title, const std::string& body, std::string& why);

    DesktopNotifier() = default;
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;
    ~DesktopNotifier();

    bool Connect(std::string& why);
    void Disconnect();
    bool connected() const { return bus_ != nullptr; }
    // Whether the service offers clickable actions.
    bool SupportsActions() { return Offers("actions"); }
    // The service's id of the notification shown; with an actionLabel, a click on it invokes
    // kDefaultAction (labelled so where the service shows labels). The texts are shown as they
    // are: where the service reads markup in the body, it is escaped.
    std::optional<std::uint32_t> Show(const std::string& title, const std::string& body,
                                      const std::string& actionLabel, std::string& why);

    // What the service said since the last call, about notifications of this connection.
    struct Events {
        std::vector<std::uint32_t> clicked, closed;
        std::vector<std::uint32_t> expired;  // of those closed, the ones the service let expire
        bool disconnected = false;
    };
    Events ReadEvents();
    // To wait on for events; -1 when not connected.
    int fd() const;

  private:
    // What the service says it can do, asked once a connection.
    bool Offers(const std::string& capability);
    DBusConnection* bus_ = nullptr;
    std::optional<std::vector<std::string>> capabilities_;
};

}  // namespace platform
