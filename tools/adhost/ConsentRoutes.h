#pragma once

namespace httplib {
class Server;
}

namespace adhost {

struct AdHostOptions;

// The consent-configuration route: whether the request comes from the consent region.
void RegisterConsentRoutes(httplib::Server& server, const AdHostOptions& options);

}  // namespace adhost
