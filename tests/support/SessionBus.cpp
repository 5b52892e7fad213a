#include "support/SessionBus.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

PrivateBus::PrivateBus(const std::string& socketPath) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The daemon prints its address to descriptor 1, which is the pipe's write end in the child.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    // Its complaints about limits it may not raise here are of no interest.
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const std::string address = "--address=unix:path=" + socketPath;
    // The list ends at its first null, so without a socket path the address argument is simply
    // absent and the daemon uses its configured address.
    const char* argv[] = {"dbus-daemon",
                          "--session",
                          "--nofork",
                          "--print-address=1",
                          socketPath.empty() ? nullptr : address.c_str(),
                          nullptr};
    if (posix_spawnp(&pid_, "dbus-daemon", &fa, nullptr, const_cast<char* const*>(argv), environ) !=
        0)
        pid_ = 0;
    posix_spawn_file_actions_destroy(&fa);
    // The parent's copy of the write end has to go before the read: while it is open, a daemon
    // that exits without printing would never produce an end of file, and the read would block for
    // good.
    close(out[1]);
    char buf[512];
    // Blocks until the daemon has printed, so a non-empty address means the bus already exists
    // when the constructor returns.
    ssize_t n = pid_ ? read(out[0], buf, sizeof buf - 1) : -1;
    close(out[0]);
    if (n > 0) {
        address_.assign(buf, static_cast<std::size_t>(n));
        while (!address_.empty() && address_.back() == '\n') address_.pop_back();
    }
}

// With --nofork the spawned process is the daemon itself, so the signal reaches it, and the wait
// both reaps it and holds the test until it has gone.
PrivateBus::~PrivateBus() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

FakeNotificationService::FakeNotificationService(const std::string& address, bool actions,
                                                 bool markup)
    : actions_(actions), markup_(markup) {
    DBusError err;
    dbus_error_init(&err);
    // A private connection is shared with no other libdbus user in the process, and its owner must
    // close it before dropping the last reference.
    bus_ = dbus_connection_open_private(address.c_str(), &err);
    // Without queueing, a name that already has an owner fails here at once. On any failure ready_
    // stays false and no thread starts, but the destructor still closes a connection that was
    // opened.
    if (!bus_ || !dbus_bus_register(bus_, &err) ||
        dbus_bus_request_name(bus_, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                              &err) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        dbus_error_free(&err);
        return;
    }
    ready_ = true;
    thread_ = std::thread([this] { Serve(); });
}

// The join comes before the close because Serve uses the connection until it sees stop_, which it
// checks between rounds.
FakeNotificationService::~FakeNotificationService() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (bus_) {
        dbus_connection_close(bus_);
        dbus_connection_unref(bus_);
    }
}

std::vector<FakeNotificationService::Shown> FakeNotificationService::shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
}

// Takes no lock itself: shown() does, and the mutex is not recursive.
std::vector<std::string> FakeNotificationService::received() {
    std::vector<std::string> r;
    for (const auto& s : shown()) r.push_back(s.app + "|" + s.summary + "|" + s.body);
    return r;
}

// Only queues the id. Serve sends the signals on its next round, so the connection stays in one
// thread's hands.
void FakeNotificationService::Click(std::uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    clicks_.push_back(id);
}

void FakeNotificationService::Close(std::uint32_t id, std::uint32_t reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    closes_.emplace_back(id, reason);
}

namespace {
// The action decides the signal's shape: with one, id and string; without, id and reason number. A
// reason passed along with an action is ignored.
void Emit(DBusConnection* bus, const char* member, std::uint32_t id, const char* action,
          dbus_uint32_t reason = 2) {
    DBusMessage* s = dbus_message_new_signal("/org/freedesktop/Notifications",
                                             "org.freedesktop.Notifications", member);
    dbus_uint32_t v = id;
    if (action)
        dbus_message_append_args(s, DBUS_TYPE_UINT32, &v, DBUS_TYPE_STRING, &action,
                                 DBUS_TYPE_INVALID);
    else {
        dbus_message_append_args(s, DBUS_TYPE_UINT32, &v, DBUS_TYPE_UINT32, &reason,
                                 DBUS_TYPE_INVALID);
    }
    dbus_connection_send(bus, s, nullptr);
    dbus_message_unref(s);
}
}  // namespace

void FakeNotificationService::Serve() {
    while (!stop_) {
        // Waits at most 20 ms for traffic, which bounds how long a queued click or a stop request
        // goes unnoticed on a quiet bus.
        dbus_connection_read_write(bus_, 20);
        std::vector<std::uint32_t> clicks;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> closes;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Swapping empties the queues in one step, so the signals go out without holding the
            // lock.
            clicks.swap(clicks_);
            closes.swap(closes_);
        }
        for (std::uint32_t id : clicks) {
            Emit(bus_, "ActionInvoked", id, "default");
            Emit(bus_, "NotificationClosed", id, nullptr);  // dismissed, as a click leaves it
        }
        for (auto [id, reason] : closes) Emit(bus_, "NotificationClosed", id, nullptr, reason);
        if (!clicks.empty() || !closes.empty()) dbus_connection_flush(bus_);
        while (DBusMessage* m = dbus_connection_pop_message(bus_)) {
            DBusMessage* reply = nullptr;
            if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) {
                Shown s;
                DBusMessageIter it;
                dbus_message_iter_init(m, &it);
                // Steps past the argument whatever its type; one that is not a string reads as
                // empty and those after it keep their places.
                auto next = [&]() -> std::string {
                    std::string v;
                    if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
                        const char* p = nullptr;
                        dbus_message_iter_get_basic(&it, &p);
                        v = p;
                    }
                    dbus_message_iter_next(&it);
                    return v;
                };
                s.app = next();
                dbus_message_iter_next(&it);  // replaces id
                next();                       // icon
                s.summary = next();
                s.body = next();
                if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY) {
                    DBusMessageIter list;
                    dbus_message_iter_recurse(&it, &list);
                    for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRING;
                         dbus_message_iter_next(&list)) {
                        const char* p = nullptr;
                        dbus_message_iter_get_basic(&list, &p);
                        s.actions.push_back(p);
                    }
                }
                dbus_uint32_t id = 0;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Numbering and storing share one lock, so shown_ is in id order: 7, then 8. A
                    // test can learn an id only from here on, so its click waits for the next
                    // round and the signal follows the reply below.
                    id = s.id = nextId_++;
                    shown_.push_back(s);
                }
                reply = dbus_message_new_method_return(m);
                dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
            } else if (dbus_message_is_method_call(m, "org.freedesktop.Notifications",
                                                   "GetCapabilities")) {
                reply = dbus_message_new_method_return(m);
                std::vector<const char*> caps = {"body"};
                if (actions_) caps.push_back("actions");
                if (markup_) caps.push_back("body-markup");
                // libdbus takes an array of strings as the address of a pointer to its first
                // element, hence the extra variable.
                const char** p = caps.data();
                dbus_message_append_args(reply, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &p,
                                         static_cast<int>(caps.size()), DBUS_TYPE_INVALID);
            }
            if (reply) {
                dbus_connection_send(bus_, reply, nullptr);
                dbus_connection_flush(bus_);
                dbus_message_unref(reply);
            }
            dbus_message_unref(m);
        }
    }
}

}  // namespace testsupport
