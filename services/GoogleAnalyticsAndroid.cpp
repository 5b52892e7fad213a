#include "services/GoogleAnalyticsAndroid.h"

#include <utility>

namespace services {

void GoogleAnalyticsAndroid::LogEvent(const std::string& category, const std::string& action,
                                      const std::string& opt_label, std::int64_t opt_value) {
    Hit h;
    h.kind = Hit::Kind::Event;
    h.category = category;
    h.action = action;
    h.label = opt_label;
    h.value = opt_value;
    Keep(std::move(h));
}

void GoogleAnalyticsAndroid::LogPageView(const std::string& page) {
    Hit h;
    h.kind = Hit::Kind::PageView;
    h.page = page;
    Keep(std::move(h));
}

// Nothing is queued on our side, so there is nothing to send early.
void GoogleAnalyticsAndroid::Dispatch() {}

void GoogleAnalyticsAndroid::Keep(Hit hit) {
    recent_.push_back(std::move(hit));
    while (recent_.size() > kKeptHits) recent_.pop_front();
}

}  // namespace services
