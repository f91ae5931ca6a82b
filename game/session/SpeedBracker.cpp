#include "game/session/SpeedBracker.h"

#include "platform/log.h"
#include "platform/physics.h"

namespace skyramp {

void SpeedBracker::OnTriggerEnter(sky::Collider& other) {
  // The car's colliders may sit on children of the object tagged "Player".
  const sky::Rigidbody* rb = other.attachedRigidbody();
  if (other.gameObject().CompareTag("Player") || (rb && rb->gameObject().CompareTag("Player")))
    sky::Log::Debug("entered");
}

}  // namespace skyramp
