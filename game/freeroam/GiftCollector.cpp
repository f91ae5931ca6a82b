/*
 * Turns the player car's contact with the gift box into slow motion and a delayed call to
 * GiftReward, which discards repeat contacts; RewardOK later restores normal speed.
 */
#include "game/freeroam/GiftCollector.h"

#include "game/freeroam/freeMode.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace skyramp {

void GiftCollector::OnTriggerEnter(sky::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  sky::Log::Debug("Triger Enter");
  world().time().timeScale = 0.3f;
  Invoke(&GiftCollector::Pay, 0.2f);
}

void GiftCollector::Pay() {
  if (freeMode* fm = freeMode::instance.get()) fm->GiftReward();
}

void GiftCollector::Describe(sky::ClassInfo<GiftCollector>&) {}

}  // namespace skyramp
