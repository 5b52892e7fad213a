#pragma once
#include <string>

namespace httplib {
class Server;
}

namespace adhost {

// The house-advert feed at "/ads/true" (or the document of feedFile when given), its pictures and
// its video under "/ads/media/", all made at start.
// Returns false with the reason in error when the feed file cannot be read.
bool RegisterHouseAdRoutes(httplib::Server& server, const std::string& feedFile,
                           std::string& error);

}  // namespace adhost
