#include "platform/javabridge/DesktopNotifier.h"

#include <dbus/dbus.h>

#include <cstdlib>

namespace platform {

namespace {
constexpr int kReplyTimeoutMs = 1000;

bool AppendString(DBusMessageIter* it, const std::string& s) {
    const char* p = s.c_str();
    return dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &p);
}
}  // namespace

bool DesktopNotifier::Notify(const std::string& title, const std::string& body, std::string& why) {
    // Without an address libdbus would try to launch a bus; a missing one just means "none".
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        why = "no session bus";
        return false;
    }
    if (!dbus_validate_utf8(title.c_str(), nullptr) || !dbus_validate_utf8(body.c_str(), nullptr)) {
        why = "the text is not UTF-8";
        return false;
    }
    DBusError err;
    dbus_error_init(&err);
    // Opened on the address read just now: libdbus's own session-bus lookup keeps the first
    // address it saw for the life of the process.
    DBusConnection* bus = dbus_connection_open_private(address, &err);
    if (bus && !dbus_bus_register(bus, &err)) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        bus = nullptr;
    }
    if (!bus) {
        why = err.message ? err.message : "cannot connect to the session bus";
        dbus_error_free(&err);
        return false;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);

    bool ok = false;
    DBusMessage* call = dbus_message_new_method_call("org.freedesktop.Notifications",
                                                     "/org/freedesktop/Notifications",
                                                     "org.freedesktop.Notifications", "Notify");
    if (call) {
        DBusMessageIter it, actions, hints;
        dbus_message_iter_init_append(call, &it);
        dbus_uint32_t replaces = 0;
        dbus_int32_t timeout = -1;
        bool built = AppendString(&it, kAppName) &&
                     dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces) &&
                     AppendString(&it, "") && AppendString(&it, title) && AppendString(&it, body) &&
                     dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &actions) &&
                     dbus_message_iter_close_container(&it, &actions) &&
                     dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
                     dbus_message_iter_close_container(&it, &hints) &&
                     dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &timeout);
        if (built) {
            DBusMessage* reply =
                dbus_connection_send_with_reply_and_block(bus, call, kReplyTimeoutMs, &err);
            if (reply) {
                ok = true;
                dbus_message_unref(reply);
            } else {
                why = err.message ? err.message : "no reply from the notification service";
                dbus_error_free(&err);
            }
        } else {
            why = "out of memory";
        }
        dbus_message_unref(call);
    } else {
        why = "out of memory";
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return ok;
}

}  // namespace platform
