#include "game/session/freeMode.h"

namespace skyramp {

// The free-roam work fills this in (a random coin, star or score reward).
void freeMode::GiftReward() {}

}  // namespace skyramp
