#pragma once

namespace httplib {
class Server;
}

namespace adhost {

// The publisher's web pages the game links to, as small HTML pages: the terms at "/tos", the
// privacy notice at "/privacy", and the store's pages of an app ("/store/apps/details?id=") and
// of the publisher ("/store/apps/developer?id=").
void RegisterWebPageRoutes(httplib::Server& server);

}  // namespace adhost
