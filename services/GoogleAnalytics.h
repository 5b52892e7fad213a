#pragma once
#include <cstdint>
#include <string>

#include "engine/Component.h"

namespace services {

// Event and page-view analytics. The base sends nothing; the platform variant does.
class GoogleAnalytics : public engine::Component {
  public:
    void Create() {}
    virtual void LogEvent(const std::string& category, const std::string& action,
                          const std::string& opt_label, std::int64_t opt_value);
    virtual void LogPageView(const std::string& page);
    virtual void Dispatch();
};

}  // namespace services
