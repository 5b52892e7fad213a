#pragma once
#include <string>

#include "engine/Ref.h"
#include "engine/ports/AdMediationSdk.h"

namespace services {

class HeyZapManager;

// One format's display listener, bound to the adapter that registered it; once the adapter is
// gone it does nothing.
class HeyZapDisplayListener : public engine::AdDisplayListener {
  public:
    HeyZapDisplayListener(HeyZapManager* owner, engine::AdFormat format);
    void OnAdState(const std::string& state, const std::string& tag) override;
    engine::AdFormat format() const { return format_; }

  private:
    engine::Ref<HeyZapManager> owner_;
    engine::AdFormat format_;
};

}  // namespace services
