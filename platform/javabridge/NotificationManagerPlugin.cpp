/*
 * Turns bridged calls, picked by method name, into edits of the reminder file or store links to
 * open. Arguments are checked before anything is changed, and bad ones surface as a JavaException
 * carrying a Java exception's name. Scheduling and clearing both go through Change, which edits
 * the list freshly read from the file and leaves the result in schedule_. DeliverDue relies on
 * that copy to tell cheaply whether the file needs reading at all.
 */
#include "platform/javabridge/NotificationManagerPlugin.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/EngineLog.h"
#include "platform/javabridge/JavaArgs.h"
#include "platform/javabridge/ReminderDelivery.h"

namespace platform {

using engine::EngineLog;
using engine::JavaException;
using Kind = JavaArgs::Kind;

namespace {

// A Java Long.parseLong: optional minus sign and decimal digits, nothing else.
std::int64_t ParseLong(const std::string& text, const char* what) {
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character it can't use, so "12x" yields 12 with p short of
    // end; the p check is what rejects it. A number too big for 64 bits is caught through ec.
    if (text.empty() || ec != std::errc() || p != end)
        throw JavaException(std::string("java.lang.NumberFormatException: ") + what + " \"" + text +
                            "\"");
    return v;
}

// A repeat longer than a hundred years is no reminder; it also keeps the arithmetic in range.
constexpr std::int64_t kMaxRepeatHours = ReminderSchedule::kMaxRepeatHours;

}  // namespace

// file_ is built from options_, not from the moved-from parameter, so options_ must stay declared
// before file_ in the class. options_.files is dereferenced here and must not be null.
NotificationManagerPlugin::NotificationManagerPlugin(Options options)
    : options_(std::move(options)), file_(*options_.files, options_.dataDir) {
    std::string problem;
    auto read = file_.Read(problem);
    if (!read)
        EngineLog::LogWarning("Notifications: " + problem + "; starting with none");
    else
        schedule_ = std::move(*read);
}

engine::JavaValue NotificationManagerPlugin::Call(const std::string& method,
                                                  const std::vector<engine::JavaValue>& args) {
    if (method == "clearNotifications") {
        // Built only for its check: the empty signature rejects a call that brings arguments.
        JavaArgs a(method, args, {});
        Change([](std::vector<Reminder>& list) {
            list.clear();
            return true;
        });
        return {};
    }
    if (method == "startNotification") {
        JavaArgs a(method, args, {Kind::Int, Kind::String, Kind::String, Kind::String});
        Schedule({a.Int(0), ParseLong(a.String(1), "trigger time"), 0, a.String(2), a.String(3)});
        return {};
    }
    if (method == "StartRepeatingNotification") {
        JavaArgs a(method, args,
                   {Kind::Int, Kind::String, Kind::String, Kind::String, Kind::String});
        const std::int64_t hours = ParseLong(a.String(2), "repeat frequency");
        // Zero would be stored as a one-off, since repeatHours 0 means once, and Parse would turn
        // a value above the limit into 0 as well. The limit of 878400 hours is 3162240000 seconds,
        // far inside 64 bits.
        if (hours <= 0 || hours > kMaxRepeatHours)
            throw JavaException("java.lang.IllegalArgumentException: repeat frequency " +
                                a.String(2));
        Schedule(
            {a.Int(0), ParseLong(a.String(1), "trigger time"), hours, a.String(3), a.String(4)});
        return {};
    }
    if (method == "openStoreToRate") {
        JavaArgs a(method, args, {});
        options_.openLink(AppPage(options_.packageId));
        return {};
    }
    if (method == "openStoreToApp") {
        JavaArgs a(method, args, {Kind::String});
        // A store link names an app by its package; elsewhere the link is opened as it is.
        const std::string& link = a.String(0);
        const std::string market = "market://details?id=";
        options_.openLink(link.rfind(market, 0) == 0 ? AppPage(link.substr(market.size())) : link);
        return {};
    }
    throw JavaException("java.lang.NoSuchMethodError: " + std::string(kClass) + "." + method);
}

std::string NotificationManagerPlugin::AppPage(const std::string& package) const {
    return options_.storeSite + "/store/apps/details?id=" + package;
}

// Can block the caller for about two seconds while another process holds the lock.
void NotificationManagerPlugin::Change(const std::function<bool(std::vector<Reminder>&)>& change) {
    std::string problem;
    if (!file_.Update(schedule_, change, problem))
        throw JavaException("java.io.IOException: " + problem);
}

void NotificationManagerPlugin::Schedule(Reminder r) {
    // Parse leaves out entries beyond this range, so one accepted here would vanish at the next
    // read.
    if (r.trigger < -ReminderSchedule::kMaxTimeMagnitude ||
        r.trigger > ReminderSchedule::kMaxTimeMagnitude)
        throw JavaException("java.lang.IllegalArgumentException: trigger time " +
                            std::to_string(r.trigger));
    Change([&](std::vector<Reminder>& list) {
        // A reminder with the id of an earlier one replaces it.
        std::erase_if(list, [&](const Reminder& o) { return o.id == r.id; });
        list.push_back(r);
        return true;
    });
}

void NotificationManagerPlugin::DeliverDue() {
    if (!options_.localNow) return;
    // The count includes reminders that were only logged because notify was empty or failed.
    delivered_ += DeliverDueReminders(file_, schedule_, options_.localNow(), options_.notify);
}

}  // namespace platform
