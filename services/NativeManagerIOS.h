#pragma once
#include "services/NativeManager.h"

namespace services {

// Device services on iOS; nothing selects them in this build.
class NativeManagerIOS : public NativeManager {};

}  // namespace services
