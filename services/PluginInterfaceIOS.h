#pragma once
#include "services/PluginInterface.h"

namespace services {

// The registry's platform object on iOS; nothing selects it in this build.
class PluginInterfaceIOS : public PluginInterface {};

}  // namespace services
