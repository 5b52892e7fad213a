/*
 * Gives the analytics base class empty bodies, so calls that are not overridden do nothing.
 */
#include "services/GoogleAnalytics.h"

namespace services {

void GoogleAnalytics::LogEvent(const std::string&, const std::string&, const std::string&,
                               std::int64_t) {}
void GoogleAnalytics::LogPageView(const std::string&) {}
void GoogleAnalytics::Dispatch() {}

}  // namespace services
