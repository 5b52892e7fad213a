#include "platform/javabridge/NotificationManagerPlugin.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "engine/EngineLog.h"
#include "engine/Printable.h"
#include "platform/javabridge/JavaArgs.h"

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
    if (text.empty() || ec != std::errc() || p != end)
        throw JavaException(std::string("java.lang.NumberFormatException: ") + what + " \"" + text +
                            "\"");
    return v;
}

constexpr std::int64_t kSecondsPerHour = 3600;
// A repeat longer than a hundred years is no reminder; it also keeps the arithmetic in range.
constexpr std::int64_t kMaxRepeatHours = 24 * 366 * 100;

}  // namespace

NotificationManagerPlugin::NotificationManagerPlugin(Options options)
    : options_(std::move(options)) {
    Load();
}

engine::JavaValue NotificationManagerPlugin::Call(const std::string& method,
                                                  const std::vector<engine::JavaValue>& args) {
    if (method == "clearNotifications") {
        JavaArgs a(method, args, {});
        schedule_.clear();
        Save();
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

void NotificationManagerPlugin::Schedule(Reminder r) {
    // A reminder with the id of an earlier one replaces it.
    std::erase_if(schedule_, [&](const Reminder& o) { return o.id == r.id; });
    schedule_.push_back(std::move(r));
    Save();
}

void NotificationManagerPlugin::DeliverDue() {
    if (schedule_.empty() || !options_.localNow) return;
    const std::int64_t now = options_.localNow();
    bool changed = false;
    for (auto it = schedule_.begin(); it != schedule_.end();) {
        if (it->trigger > now) {
            ++it;
            continue;
        }
        std::string why;
        if (!options_.notify || !options_.notify(it->title, it->contents, why))
            EngineLog::Log("Reminder due: " + engine::Printable(it->title, 200) + ": " +
                           engine::Printable(it->contents, 500) +
                           (why.empty() ? "" : " (not shown: " + why + ")"));
        ++delivered_;
        changed = true;
        if (it->repeatHours > 0) {
            // Missed repeats are skipped: one notice, then the next time still ahead.
            const std::int64_t step = it->repeatHours * kSecondsPerHour;
            it->trigger += ((now - it->trigger) / step + 1) * step;
            ++it;
        } else {
            it = schedule_.erase(it);
        }
    }
    if (changed) Save();
}

void NotificationManagerPlugin::Load() {
    const std::string path = options_.dataDir + "/" + kScheduleFile;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_array()) {
        EngineLog::LogWarning("Notifications: " + path + " is not a schedule; starting with none");
        return;
    }
    for (const auto& e : j) {
        Reminder r;
        try {
            r.id = e.at("id").get<int>();
            r.trigger = e.at("trigger").get<std::int64_t>();
            r.repeatHours = e.value("repeatHours", std::int64_t{0});
            r.title = e.at("title").get<std::string>();
            r.contents = e.at("contents").get<std::string>();
        } catch (const nlohmann::json::exception&) {
            EngineLog::LogWarning("Notifications: a damaged entry in " + path + " was left out");
            continue;
        }
        if (r.repeatHours < 0 || r.repeatHours > kMaxRepeatHours) r.repeatHours = 0;
        std::erase_if(schedule_, [&](const Reminder& o) { return o.id == r.id; });
        schedule_.push_back(std::move(r));
    }
}

// The whole schedule goes to a temporary file that then replaces the old one, so a crash in
// between leaves either the old schedule or the new, never half of one.
void NotificationManagerPlugin::Save() {
    nlohmann::json j = nlohmann::json::array();
    for (const auto& r : schedule_)
        j.push_back({{"id", r.id},
                     {"trigger", r.trigger},
                     {"repeatHours", r.repeatHours},
                     {"title", r.title},
                     {"contents", r.contents}});
    const std::string path = options_.dataDir + "/" + kScheduleFile;
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        out.flush();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            throw JavaException("java.io.IOException: cannot write " + temp);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec)
        throw JavaException("java.io.IOException: cannot replace " + path + ": " + ec.message());
}

}  // namespace platform
