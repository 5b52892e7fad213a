#pragma once
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct DBusConnection;

namespace testsupport {

// A session bus of its own, started by the test and ended with it; with a socket path, it
// listens there (a bus that comes back at the same address).
class PrivateBus {
  public:
    explicit PrivateBus(const std::string& socketPath = "");
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    // Empty when no bus could be started.
    const std::string& address() const { return address_; }

  private:
    pid_t pid_ = 0;
    std::string address_;
};

// Owns the notification service's name on a bus and answers the way a desktop's notification
// daemon does, keeping what it was sent. With actions it says it offers clickable actions, with
// markup that it reads markup in bodies.
class FakeNotificationService {
  public:
    struct Shown {
        std::uint32_t id = 0;
        std::string app, summary, body;
        std::vector<std::string> actions;  // key, label, key, label...
    };

    FakeNotificationService(const std::string& address, bool actions, bool markup = false);
    ~FakeNotificationService();
    FakeNotificationService(const FakeNotificationService&) = delete;
    FakeNotificationService& operator=(const FakeNotificationService&) = delete;

    bool ready() const { return ready_; }
    std::vector<Shown> shown();
    // "app|summary|body" of each notification shown, in order.
    std::vector<std::string> received();
    // As a click on a notification's body would: ActionInvoked, then NotificationClosed.
    void Click(std::uint32_t id);
    // NotificationClosed alone, with its reason (1: it expired, 2: the user closed it).
    void Close(std::uint32_t id, std::uint32_t reason);

  private:
    void Serve();

    DBusConnection* bus_ = nullptr;
    bool ready_ = false;
    bool actions_ = false;
    bool markup_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Shown> shown_;
    std::vector<std::uint32_t> clicks_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> closes_;  // id and reason
    std::uint32_t nextId_ = 7;
};

}  // namespace testsupport
