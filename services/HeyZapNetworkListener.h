#pragma once
#include <string>

#include "engine/ports/AdMediationSdk.h"

namespace services {

// Logs what the networks behind the mediation report. Stateless; one serves the whole process.
class HeyZapNetworkListener : public engine::AdNetworkListener {
  public:
    void OnNetworkCallback(const std::string& network, const std::string& callback) override;
};

}  // namespace services
