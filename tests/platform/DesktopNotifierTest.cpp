// A reminder reaches a notification service over a session bus: a private bus started here, with
// a small service that answers the way a desktop's notification daemon does.
#include <dbus/dbus.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/javabridge/DesktopNotifier.h"
#include "support/ScopedEnv.h"

extern char** environ;

namespace platform_test {
namespace {

// A session bus of its own, ended with the test.
class PrivateBus {
  public:
    PrivateBus() {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        // Its complaints about limits it may not raise here are of no interest.
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
        if (posix_spawnp(&pid_, "dbus-daemon", &fa, nullptr, const_cast<char* const*>(argv),
                         environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        char buf[512];
        ssize_t n = pid_ ? read(out[0], buf, sizeof buf - 1) : -1;
        close(out[0]);
        if (n > 0) {
            address_.assign(buf, static_cast<std::size_t>(n));
            while (!address_.empty() && address_.back() == '\n') address_.pop_back();
        }
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& address() const { return address_; }

  private:
    pid_t pid_ = 0;
    std::string address_;
};

// Owns the notification service's name and answers Notify with an id, keeping what it was sent.
class FakeNotificationService {
  public:
    explicit FakeNotificationService(const std::string& address) {
        DBusError err;
        dbus_error_init(&err);
        bus_ = dbus_connection_open_private(address.c_str(), &err);
        if (!bus_ || !dbus_bus_register(bus_, &err) ||
            dbus_bus_request_name(bus_, "org.freedesktop.Notifications",
                                  DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                  &err) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            dbus_error_free(&err);
            return;
        }
        ready_ = true;
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeNotificationService() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (bus_) {
            dbus_connection_close(bus_);
            dbus_connection_unref(bus_);
        }
    }
    bool ready() const { return ready_; }
    std::vector<std::string> received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

  private:
    void Serve() {
        while (!stop_) {
            dbus_connection_read_write(bus_, 50);
            while (DBusMessage* m = dbus_connection_pop_message(bus_)) {
                if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) {
                    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
                    dbus_uint32_t replaces = 0;
                    DBusError err;
                    dbus_error_init(&err);
                    if (dbus_message_get_args(m, &err, DBUS_TYPE_STRING, &app, DBUS_TYPE_UINT32,
                                              &replaces, DBUS_TYPE_STRING, &icon, DBUS_TYPE_STRING,
                                              &summary, DBUS_TYPE_STRING, &body,
                                              DBUS_TYPE_INVALID)) {
                        std::lock_guard<std::mutex> lock(mutex_);
                        received_.push_back(std::string(app) + "|" + summary + "|" + body);
                    }
                    dbus_error_free(&err);
                    DBusMessage* reply = dbus_message_new_method_return(m);
                    dbus_uint32_t id = 7;
                    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
                    dbus_connection_send(bus_, reply, nullptr);
                    dbus_connection_flush(bus_);
                    dbus_message_unref(reply);
                }
                dbus_message_unref(m);
            }
        }
    }

    DBusConnection* bus_ = nullptr;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> received_;
};

TEST(DesktopNotifierTest, AReminderReachesTheSessionBusNotificationService) {
    PrivateBus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon to start a session bus";
    testsupport::ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS", bus.address());

    std::string why;
    // Nobody owns the service's name yet: the bus says so.
    EXPECT_FALSE(platform::DesktopNotifier::Notify("Skypaw Bounce", "Come back", why));
    EXPECT_FALSE(why.empty());

    FakeNotificationService service(bus.address());
    ASSERT_TRUE(service.ready());
    why.clear();
    EXPECT_TRUE(platform::DesktopNotifier::Notify("Skypaw Bounce", "Your pets miss you", why))
        << why;
    EXPECT_EQ(service.received(),
              std::vector<std::string>{"Skypaw Bounce|Skypaw Bounce|Your pets miss you"});
    // Text that is not UTF-8 is refused before it reaches the bus, which would drop the connection.
    EXPECT_FALSE(platform::DesktopNotifier::Notify("t", "\xff\xfe", why));
    EXPECT_EQ(service.received().size(), 1u);
}

}  // namespace
}  // namespace platform_test
