/*
 * Answers the consent-configuration request with one of a few fixed replies, chosen by the region
 * in the host's options when the route is registered.
 */
#include "tools/adhost/ConsentRoutes.h"

#include <httplib.h>

#include "tools/adhost/AdHostOptions.h"

namespace adhost {

namespace {
constexpr const char* kJson = "application/json";
}

void RegisterConsentRoutes(httplib::Server& server, const AdHostOptions& options) {
    // Copied so that the handler, which runs after this function has returned, holds no reference
    // to options.
    const Region region = options.region;
    server.Get("/getconfig/pubvendors", [region](const httplib::Request&, httplib::Response& res) {
        switch (region) {
            case Region::Inside:
            case Region::Unknown:  // a region the service cannot place is treated as inside
                res.set_content(R"({"is_request_in_eea_or_unknown":true})", kJson);
                return;
            case Region::Outside:
                res.set_content(R"({"is_request_in_eea_or_unknown":false})", kJson);
                return;
            // Still a successful reply with valid JSON, but without the
            // is_request_in_eea_or_unknown field.
            case Region::NoKey:
                res.set_content(R"({"company_ids":[]})", kJson);
                return;
            case Region::Fail:
                res.status = 503;
                res.set_content("service unavailable\n", "text/plain");
                return;
        }
    });
}

}  // namespace adhost
