/*
 * Moves on from its scene to "Main" after a real-time delay, which a paused time scale does not
 * hold up.
 */
#include "game/startup/TransitScript.h"

#include "platform/scene.h"
#include "platform/world.h"

namespace skyramp {

void TransitScript::Start() { StartCoroutine(Play()); }

sky::Routine TransitScript::Play() {
  co_await sky::WaitForSecondsRealtime(1.2f);
  world().scenes().LoadAsync("Main");
}

}  // namespace skyramp
