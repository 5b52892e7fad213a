#include "platform/javabridge/DesktopNotifier.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {
// Bounds how long one call can block the calling thread. The first Show on a connection makes two
// calls, GetCapabilities and Notify, so it can wait about two seconds in all.
constexpr int kReplyTimeoutMs = 1000;
// Serves both as the bus name the calls go to and as the interface name of the methods and
// signals.
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// The service's signals about the notifications of this connection.
constexpr const char* kSignals = "type='signal',interface='org.freedesktop.Notifications'";

// Decodes the UTF-8 sequence at text[i] (already checked valid) and returns its length.
std::size_t Decode(const std::string& text, std::size_t i, char32_t& code) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, text.size() - i);
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (byte(i + k) & 0x3F);
    return length;
}

// Marks that reorder or hide the text around them, so a reminder could look like something else.
bool IsDirectionMark(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// The length of the terminal escape sequence starting with the ESC at text[i].
std::size_t EscapeSequenceLength(const std::string& text, std::size_t i) {
    std::size_t k = i + 1;
    if (k >= text.size()) return 1;
    const char kind = text[k++];
    if (kind == '[') {  // parameters and intermediates up to a final byte
        while (k < text.size() && text[k] >= 0x20 && text[k] <= 0x3F) ++k;
        return (k < text.size() && text[k] >= 0x40 && text[k] <= 0x7E ? k + 1 : k) - i;
    }
    if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
        // A string up to BEL or ESC backslash.
        while (k < text.size() && text[k] != '\a' && !(text[k] == 0x1B)) ++k;
        if (k < text.size() && text[k] == '\a') return k + 1 - i;
        if (k + 1 < text.size() && text[k + 1] == '\\') return k + 2 - i;
        return k - i;
    }
    // Intermediates, then a final byte.
    --k;
    while (k < text.size() && text[k] >= 0x20 && text[k] <= 0x2F) ++k;
    return (k < text.size() && text[k] >= 0x30 && text[k] <= 0x7E ? k + 1 : k) - i;
}

// Text from a schedule file as the service should get it: without control characters, terminal
// escape sequences and direction marks (a line break stays in a body, a tab becomes a space), and
// escaped where the service reads markup.
std::string ShownText(const std::string& text, bool multiline, bool markup) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = Decode(text, i, c);
        if (c == 0x1B) {
            i += EscapeSequenceLength(text, i);
            continue;
        }
        const std::string_view piece(text.data() + i, length);
        i += length;
        if (c == '\n' && multiline)
            out += '\n';
        else if (c == '\t' || c == '\n')
            out += ' ';
        else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || IsDirectionMark(c))
            continue;
        else if (markup && c == '&')
            out += "&amp;";
        else if (markup && c == '<')
            out += "&lt;";
        else if (markup && c == '>')
            out += "&gt;";
        else
            out += piece;
    }
    return out;
}

// libdbus wants the address of the char pointer, not the pointer itself, and copies the text into
// the message. False means it ran out of memory.
bool AppendString(DBusMessageIter* it, const std::string& s) {
    const char* p = s.c_str();
    return dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &p);
}

// Sends a call and waits a moment for its reply; nothing, with the reason, without one.
DBusMessage* Ask(DBusConnection* bus, DBusMessage* call, std::string& why) {
    // The caller keeps ownership of the call and must unref the reply it gets. An error answer
    // from the service also comes back as null, with its message in why.
    DBusError err;
    dbus_error_init(&err);
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(bus, call, kReplyTimeoutMs, &err);
    if (!reply) {
        why = err.message ? err.message : "no reply from the notification service";
        dbus_error_free(&err);
    }
    return reply;
}
}  // namespace

// The && stops at the first step that fails, so why holds that step's reason. An id of 0 still
// counts as shown, because only the presence of a value is tested. The connection closes when n
// goes out of scope.
bool DesktopNotifier::Notify(const std::string& title, const std::string& body, std::string& why) {
    DesktopNotifier n;
    return n.Connect(why) && n.Show(title, body, "", why).has_value();
}

DesktopNotifier::~DesktopNotifier() { Disconnect(); }

// May be called repeatedly. The capabilities go first, so that a later connection, perhaps to
// another service, is asked afresh. A private connection has to be closed before its last
// reference is dropped.
void DesktopNotifier::Disconnect() {
    capabilities_.reset();
    if (!bus_) return;
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
    bus_ = nullptr;
}

// Drops any earlier connection first, so calling it again reconnects without leaking the old one.
// On failure the object is left unconnected.
bool DesktopNotifier::Connect(std::string& why) {
    Disconnect();
    // Without an address libdbus would try to launch a bus; a missing one just means "none".
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        why = "no session bus";
        return false;
    }
    DBusError err;
    dbus_error_init(&err);
    // Opened by the address as it is now: libdbus would keep the first session address it saw.
    bus_ = dbus_connection_open_private(address, &err);
    // With this flag set, libdbus would end the whole process when the bus goes away.
    if (bus_) dbus_connection_set_exit_on_disconnect(bus_, FALSE);
    // A connection opened by address must register to get its name on the bus before it can send
    // other messages there.
    if (bus_ && dbus_bus_register(bus_, &err)) return true;
    why = err.message ? err.message : "cannot connect to the session bus";
    dbus_error_free(&err);
    Disconnect();
    return false;
}

// The first question on a connection blocks for the service's answer; later ones search the stored
// list.
bool DesktopNotifier::Offers(const std::string& capability) {
    if (!bus_) return false;
    if (!capabilities_) {
        // Filled with an empty list before asking, so a failed or malformed answer is remembered
        // as "offers nothing" and is not asked for again on this connection.
        capabilities_.emplace();
        DBusMessage* call =
            dbus_message_new_method_call(kService, kPath, kService, "GetCapabilities");
        std::string why;
        DBusMessage* reply = call ? Ask(bus_, call, why) : nullptr;
        if (call) dbus_message_unref(call);
        DBusMessageIter it, list;
        if (reply && dbus_message_iter_init(reply, &it) &&
            dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY &&
            dbus_message_iter_get_element_type(&it) == DBUS_TYPE_STRING) {
            dbus_message_iter_recurse(&it, &list);
            for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRING;
                 dbus_message_iter_next(&list)) {
                // The pointer refers to memory inside the reply, so the text is copied into the
                // list before the reply is released.
                const char* s = nullptr;
                dbus_message_iter_get_basic(&list, &s);
                if (s) capabilities_->push_back(s);
            }
        }
        if (reply) dbus_message_unref(reply);
    }
    return std::find(capabilities_->begin(), capabilities_->end(), capability) !=
           capabilities_->end();
}

std::optional<std::uint32_t> DesktopNotifier::Show(const std::string& title,
                                                   const std::string& body,
                                                   const std::string& actionLabel,
                                                   std::string& why) {
    if (!bus_) {
        why = "not connected to the session bus";
        return std::nullopt;
    }
    if (!dbus_validate_utf8(title.c_str(), nullptr) || !dbus_validate_utf8(body.c_str(), nullptr) ||
        !dbus_validate_utf8(actionLabel.c_str(), nullptr)) {
        why = "the text is not UTF-8";  // the bus would drop the connection
        return std::nullopt;
    }
    // A schedule file is outside input: its text reaches the service as plain words, never as
    // markup or as codes a terminal or a text layout would act on.
    const bool markup = Offers("body-markup");
    const std::string shownTitle = ShownText(title, false, markup);
    const std::string shownBody = ShownText(body, true, markup);
    DBusMessage* call = dbus_message_new_method_call(kService, kPath, kService, "Notify");
    if (!call) {
        why = "out of memory";
        return std::nullopt;
    }
    // Signals about the notification may come before the reply is read: listen first.
    if (!actionLabel.empty()) dbus_bus_add_match(bus_, kSignals, nullptr);
    DBusMessageIter it, actions, hints;
    dbus_message_iter_init_append(call, &it);
    dbus_uint32_t replaces = 0;
    dbus_int32_t timeout = -1;
    bool built = AppendString(&it, kAppName) &&
                 dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces) &&
                 AppendString(&it, "") && AppendString(&it, shownTitle) &&
                 AppendString(&it, shownBody) &&
                 dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &actions);
    if (built && !actionLabel.empty())
        built = AppendString(&actions, kDefaultAction) && AppendString(&actions, actionLabel);
    built = built && dbus_message_iter_close_container(&it, &actions) &&
            dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
            dbus_message_iter_close_container(&it, &hints) &&
            dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &timeout);
    std::optional<std::uint32_t> id;
    if (!built) {
        why = "out of memory";
    } else if (DBusMessage* reply = Ask(bus_, call, why)) {
        dbus_uint32_t shown = 0;
        DBusError err;
        dbus_error_init(&err);
        // A service that answers with no id still showed it.
        if (dbus_message_get_args(reply, &err, DBUS_TYPE_UINT32, &shown, DBUS_TYPE_INVALID))
            id = shown;
        else
            id = 0;
        dbus_error_free(&err);
        dbus_message_unref(reply);
    }
    dbus_message_unref(call);
    return id;
}

// The descriptor still belongs to the connection: callers may poll it but must not close it.
int DesktopNotifier::fd() const {
    int fd = -1;
    if (!bus_ || !dbus_connection_get_unix_fd(bus_, &fd)) return -1;
    return fd;
}

DesktopNotifier::Events DesktopNotifier::ReadEvents() {
    Events e;
    if (!bus_) return e;
    dbus_connection_read_write(bus_, 0);
    while (DBusMessage* m = dbus_connection_pop_message(bus_)) {
        dbus_uint32_t id = 0;
        DBusError err;
        dbus_error_init(&err);
        if (dbus_message_is_signal(m, kService, "ActionInvoked")) {
            const char* action = nullptr;
            if (dbus_message_get_args(m, &err, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &action,
                                      DBUS_TYPE_INVALID) &&
                action && std::string(action) == kDefaultAction)
                e.clicked.push_back(id);
        } else if (dbus_message_is_signal(m, kService, "NotificationClosed")) {
            dbus_uint32_t reason = 0;  // 1: expired, 2: dismissed, 3: closed by a call
            bool read = dbus_message_get_args(m, &err, DBUS_TYPE_UINT32, &id, DBUS_TYPE_UINT32,
                                              &reason, DBUS_TYPE_INVALID);
            if (!read) {  // a service that gives no reason
                dbus_error_free(&err);
                dbus_error_init(&err);
                read = dbus_message_get_args(m, &err, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
            }
            if (read) {
                e.closed.push_back(id);
                if (reason == 1) e.expired.push_back(id);
            }
        } else if (dbus_message_is_signal(m, DBUS_INTERFACE_LOCAL, "Disconnected")) {
            e.disconnected = true;
        }
        dbus_error_free(&err);
        dbus_message_unref(m);
    }
    if (!dbus_connection_get_is_connected(bus_)) e.disconnected = true;
    return e;
}

}  // namespace platform
