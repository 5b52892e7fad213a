#pragma once
#include <string>

namespace httplib {
class Server;
}

namespace adhost {

// The more-games feed at "/ad/68.json" (or the document of moreGamesFile when given) and its
// tile pictures under "/ad/tiles/".
bool RegisterMoreGamesRoutes(httplib::Server& server, const std::string& moreGamesFile,
                             std::string& error);

}  // namespace adhost
