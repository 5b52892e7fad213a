#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ports/JavaBridge.h"
#include "services/GoogleAnalytics.h"

namespace services {

// Analytics through the analytics-manager plug-in.
class GoogleAnalyticsAndroid : public GoogleAnalytics {
  public:
    static constexpr const char* kJavaClass =
        "com.brightquill.gameplugins.googleanalytics.GoogleAnalyticsManager";

    std::shared_ptr<engine::JavaObject> googleAnalyticsJava;

    void Awake() override;
    void LogEvent(const std::string& category, const std::string& action,
                  const std::string& opt_label, std::int64_t opt_value) override;
    void LogPageView(const std::string& page) override;
    void Dispatch() override;

  private:
    // Analytics never stop the game: a failed call is dropped. Only the first of a run of
    // failures is logged (a file that cannot be written fails every event), and the call that
    // works again after them.
    void Send(const char* method, const std::vector<engine::JavaValue>& args);
    int failures_ = 0;
};

}  // namespace services
