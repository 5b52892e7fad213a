#pragma once
#include "engine/Signal.h"

namespace services {

// An advert event without arguments.
using AdEvent = engine::Signal<>;

}  // namespace services
