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

// Which device bridge carries the plug-in calls: the C++ plug-ins, the Java ones on the embedded
// virtual machine (the run fails when it cannot start), or those when they start and the C++
// ones otherwise.
enum class BridgeKind { Cpp, Jvm, JvmIfAvailable };

// The advert networks in test mode and the device bridge with its plug-ins, as every front end
// has them. autoClose: with no one at a screen, adverts close by themselves after their time.
// Logs which bridge runs. Returns what they count, for the summary.
tools::PlayObserver::Sources InstallGameServices(engine::Engine& e, bool autoClose,
                                                 std::uint64_t seed, ReminderNotifier notify,
                                                 BridgeKind bridge = BridgeKind::Cpp);

// Whether this build has the bridge over a Java virtual machine.
bool HaveJvmBridge();

// The one-line JSON summary of a run, as the headless runner and the page print it.
std::string RunSummary(long frames, double gameSeconds, double wallSeconds,
                       const tools::PlayTally& g);

}  // namespace app
