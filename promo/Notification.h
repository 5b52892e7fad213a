#pragma once
#include "engine/Signal.h"

namespace promo {

// The house-advert manager's notifications are plain engine events.
template <typename... Args>
using Notification = engine::Signal<Args...>;

}  // namespace promo
