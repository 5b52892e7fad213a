/*
 * Answers analytics calls by writing events and page views as JSON lines to a local file. Call
 * picks the fields by method name and hands the finished line to Append, which rotates the file
 * when needed and writes. Unknown methods and file errors come back as JavaException.
 */
#include "platform/javabridge/AnalyticsManagerPlugin.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/javabridge/JavaArgs.h"

namespace platform {

using engine::JavaException;
using Kind = JavaArgs::Kind;

AnalyticsManagerPlugin::AnalyticsManagerPlugin(engine::FileSystem& files, std::string dataDir,
                                               std::function<std::string()> wallTime)
    : files_(files), dataDir_(std::move(dataDir)), wallTime_(std::move(wallTime)) {}

engine::JavaValue AnalyticsManagerPlugin::Call(const std::string& method,
                                               const std::vector<engine::JavaValue>& args) {
    // The ordered kind keeps keys as inserted, so each line starts with its time.
    nlohmann::ordered_json line;
    line["time"] = wallTime_ ? wallTime_() : "";
    if (method == "logEvent") {
        JavaArgs a(method, args, {Kind::String, Kind::String, Kind::String, Kind::Long});
        line["type"] = "event";
        line["category"] = a.String(0);
        line["action"] = a.String(1);
        line["label"] = a.String(2);
        line["value"] = a.Long(3);
    } else if (method == "logPageView") {
        JavaArgs a(method, args, {Kind::String});
        line["type"] = "page_view";
        line["page"] = a.String(0);
    } else if (method == "dispatch") {
        // Every line is on disk as soon as it is logged; nothing waits to be sent.
        JavaArgs a(method, args, {});
        return {};
    } else {
        throw JavaException("java.lang.NoSuchMethodError: " + std::string(kClass) + "." + method);
    }
    // Labels carry item names and such; bytes that are not UTF-8 become U+FFFD rather than fail.
    Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    return {};
}

void AnalyticsManagerPlugin::Append(const std::string& line) {
    const std::string path = dataDir_ + "/" + kFile;
    std::string error;
    auto out = files_.OpenAppend(path, error);
    // Checked before writing: 1,048,500 bytes plus a line of 100 would pass 1,048,576, so the file
    // moves first and the line opens a new one. An empty file is not rotated, so a line longer
    // than the limit is still written whole.
    if (out && out->size() > 0 && out->size() + line.size() > kRotateBytes) {
        // Closes the file before it is renamed.
        out.reset();
        if (!files_.Rename(path, dataDir_ + "/" + kRotatedFile, error))
            throw JavaException("java.io.IOException: cannot rotate " + error);
        out = files_.OpenAppend(path, error);
    }
    if (!out) throw JavaException("java.io.IOException: " + error);
    if (!out->Append(line)) throw JavaException("java.io.IOException: cannot write " + path);
    // Reached only after a successful write, so failed lines are not counted.
    ++lines_;
}

}  // namespace platform
