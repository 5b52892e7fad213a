#pragma once

namespace engine {

// A service a backend provides from outside the game (an advert network, the device bridge).
// The engine pumps each installed one once per frame, after timed tasks and delayed calls, so
// whatever it reports back arrives on the main thread between frames.
class PlatformService {
  public:
    virtual ~PlatformService() = default;
    virtual void Pump() {}
};

}  // namespace engine
