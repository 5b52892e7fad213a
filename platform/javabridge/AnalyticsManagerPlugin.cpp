/*
 * Turns analytics calls into JSON lines in a local file. Call checks the arguments against the
 * method's signature, builds one object and passes its text to Append, which writes through
 * AppendRotating and turns a failure into a Java exception. The file is opened anew for each line,
 * so no handle is kept between calls.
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
    // The ordered type keeps insertion order, so time comes first in each line.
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
        // Returns before Append, so a dispatch writes no line and is not counted.
        return {};
    } else {
        throw JavaException("java.lang.NoSuchMethodError: " + std::string(kClass) + "." + method);
    }
    // Labels carry item names and such; bytes that are not UTF-8 become U+FFFD rather than fail.
    Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    return {};
}

bool AnalyticsManagerPlugin::AppendRotating(engine::FileSystem& files, const std::string& path,
                                            const std::string& rotatedPath,
                                            std::uintmax_t rotateBytes, const std::string& text,
                                            std::string& error) {
    auto out = files.OpenAppend(path, error);
    // With a limit of 1048576, a file of 1048000 bytes takes 576 more; a text of 600 moves it
    // first. An empty file is never moved, so a text longer than the limit is still written whole.
    if (out && out->size() > 0 && out->size() + text.size() > rotateBytes) {
        // The handle must go before the rename, and the path is then opened again: an open handle
        // would follow the moved file and append there.
        out.reset();
        if (!files.Rename(path, rotatedPath, error)) {
            error = "cannot rotate " + error;
            return false;
        }
        out = files.OpenAppend(path, error);
    }
    // The reason is the one OpenAppend left in error, from whichever of the two opens came last.
    if (!out) return false;
    if (!out->Append(text)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

void AnalyticsManagerPlugin::Append(const std::string& line) {
    std::string error;
    if (!AppendRotating(files_, dataDir_ + "/" + kFile, dataDir_ + "/" + kRotatedFile, kRotateBytes,
                        line, error))
        throw JavaException("java.io.IOException: " + error);
    // Reached only after a successful write, so failed lines are not counted.
    ++lines_;
}

}  // namespace platform
