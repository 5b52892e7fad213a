/*
 * Logs a line when an advert network reports that it showed an advert or failed to, and ignores
 * other callbacks.
 */
#include "services/HeyZapNetworkListener.h"

#include "engine/EngineLog.h"

namespace services {

void HeyZapNetworkListener::OnNetworkCallback(const std::string& network,
                                              const std::string& callback) {
    if (callback == "show")
        engine::EngineLog::Log("The network: " + network + " showed an ad");
    else if (callback == "failed")
        engine::EngineLog::Log("The network: " + network + " failed to show an ad");
}

}  // namespace services
