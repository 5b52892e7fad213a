#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ports/FileSystem.h"
#include "engine/ports/JavaBridge.h"

namespace platform {

// The desktop's analytics manager: one JSON line per event or page view, appended to
// analytics.jsonl in the data folder; past 1 MiB the file moves to analytics.1.jsonl.
class AnalyticsManagerPlugin : public engine::JavaObject {
  public:
    static constexpr const char* kClass =
        "com.brightquill.gameplugins.googleanalytics.GoogleAnalyticsManager";
    static constexpr const char* kFile = "analytics.jsonl";
    static constexpr const char* kRotatedFile = "analytics.1.jsonl";
    static constexpr std::uintmax_t kRotateBytes = 1024 * 1024;

    // wallTime gives the line's time as text. The files go through files, so a link or a pipe
    // planted under their names is refused, not followed or waited on.
    AnalyticsManagerPlugin(engine::FileSystem& files, std::string dataDir,
                           std::function<std::string()> wallTime);

    std::string ClassName() const override { return kClass; }
    engine::JavaValue Call(const std::string& method,
                           const std::vector<engine::JavaValue>& args) override;

    int linesWritten() const { return lines_; }

    // Appends text to path; when the file holds something and would grow past rotateBytes, it
    // first moves to rotatedPath (replacing what was there). False, with the reason, when the
    // text could not be written.
    static bool AppendRotating(engine::FileSystem& files, const std::string& path,
                               const std::string& rotatedPath, std::uintmax_t rotateBytes,
                               const std::string& text, std::string& error);

  private:
    void Append(const std::string& line);

    engine::FileSystem& files_;
    std::string dataDir_;
    std::function<std::string()> wallTime_;
    int lines_ = 0;
};

}  // namespace platform
