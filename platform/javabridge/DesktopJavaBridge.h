#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ports/JavaBridge.h"
#include "platform/javabridge/AnalyticsManagerPlugin.h"
#include "platform/javabridge/DeviceBridgeOptions.h"
#include "platform/javabridge/NotificationManagerPlugin.h"

namespace platform {

// The Java bridge on the desktop: the class names resolve to C++ stand-ins of the Android
// plug-ins. Unknown classes, methods and fields raise the bridge's exception, as a JVM would.
class DesktopJavaBridge : public engine::JavaBridge {
  public:
    using Options = DeviceBridgeOptions;
    static constexpr double kDueCheckSeconds = 1.0;

    explicit DesktopJavaBridge(Options options);

    engine::JavaValue CallStatic(const std::string& javaClass, const std::string& method,
                                 const std::vector<engine::JavaValue>& args) override;
    engine::JavaValue GetStatic(const std::string& javaClass, const std::string& field) override;
    // Shows reminders that have fallen due, about once a second of game time.
    void Pump() override;

    // Made on first use, as the Java classes would make their single instances.
    NotificationManagerPlugin& notifications();
    AnalyticsManagerPlugin& analytics();

  private:
    Options options_;
    std::shared_ptr<engine::JavaObject> activity_;
    std::shared_ptr<NotificationManagerPlugin> notifications_;
    std::shared_ptr<AnalyticsManagerPlugin> analytics_;
    double nextDueCheck_ = 0;
};

}  // namespace platform
