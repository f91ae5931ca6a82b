/*
 * Adds a fixed yaw step per Update call, without scaling by elapsed time.
 */
#include "game/session/HurdleMover.h"

namespace skyramp {

void HurdleMover::Update() { transform().Rotate({0.0f, speed, 0.0f}); }

void HurdleMover::Describe(sky::ClassInfo<HurdleMover>& c) { c.field("speed", &HurdleMover::speed); }

}  // namespace skyramp
