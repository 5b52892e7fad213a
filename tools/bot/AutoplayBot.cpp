#include "tools/bot/AutoplayBot.h"

namespace tools {

void AutoplayBot::Tick() {}

}  // namespace tools
