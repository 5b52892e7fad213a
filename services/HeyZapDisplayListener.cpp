/*
 * Passes an SDK state string to the manager's handler for the format this listener was created
 * with.
 */
#include "services/HeyZapDisplayListener.h"

#include "services/HeyZapManager.h"

namespace services {

HeyZapDisplayListener::HeyZapDisplayListener(HeyZapManager* owner, engine::AdFormat format)
    : owner_(owner), format_(format) {}

void HeyZapDisplayListener::OnAdState(const std::string& state, const std::string& tag) {
    // Null once the manager is gone; the SDK may still hold this listener then, so the state is
    // dropped.
    HeyZapManager* owner = owner_.get();
    if (!owner) return;
    switch (format_) {
        case engine::AdFormat::Interstitial:
            owner->InterstitialState(state, tag);
            break;
        case engine::AdFormat::Video:
            owner->VideoState(state, tag);
            break;
        case engine::AdFormat::Incentivized:
            owner->IncentivizedState(state, tag);
            break;
    }
}

}  // namespace services
