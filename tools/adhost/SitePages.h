#pragma once

namespace httplib {
class Server;
}

namespace adhost {

// The publisher's web site pages the game links to from its settings: terms and privacy.
void RegisterSitePages(httplib::Server& server);

}  // namespace adhost
