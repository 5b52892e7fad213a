#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "app/stats/PlayObserver.h"
#include "app/stats/PlayTally.h"

namespace engine {
class Engine;
}

namespace app {

// Shows a due reminder (title, text), or says why not.
using ReminderNotifier = std::function<bool(const std::string&, const std::string&, std::string&)>;

// The advert networks in test mode and the device bridge with its plug-ins, as every front end
// has them. autoClose: with no one at a screen, adverts close by themselves after their time.
// Returns what they count, for the summary.
tools::PlayObserver::Sources InstallGameServices(engine::Engine& e, bool autoClose,
                                                 std::uint64_t seed, ReminderNotifier notify);

// The one-line JSON summary of a run, as the headless runner and the page print it.
std::string RunSummary(long frames, double gameSeconds, double wallSeconds,
                       const tools::PlayTally& g);

}  // namespace app
