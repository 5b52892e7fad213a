#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "services/GoogleAnalytics.h"

namespace services {

// Analytics for the Android plug-in. The plug-in is not bridged yet, so the hits it would be sent
// are kept in memory, the newest last, and nothing else happens to them.
class GoogleAnalyticsAndroid : public GoogleAnalytics {
  public:
    struct Hit {
        enum class Kind { Event, PageView };
        Kind kind = Kind::Event;
        std::string category, action, label;  // an event's
        std::int64_t value = 0;
        std::string page;  // a page view's
    };
    static constexpr std::size_t kKeptHits = 64;

    void LogEvent(const std::string& category, const std::string& action,
                  const std::string& opt_label, std::int64_t opt_value) override;
    void LogPageView(const std::string& page) override;
    void Dispatch() override;

    const std::deque<Hit>& recentHits() const { return recent_; }

  private:
    void Keep(Hit hit);
    std::deque<Hit> recent_;
};

}  // namespace services
