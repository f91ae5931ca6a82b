// SPDX-License-Identifier: GPL-3.0-or-later
// The harness's driving commands (input throttle|brake|steer, boost,
// autopilot) for the car in the running scene: the object tagged "Player".
#pragma once

#include "platform/harness.h"

namespace sky {
class World;
}

namespace skyramp {

// Manual input takes the wheel back from the autopilot.
sky::DriverHook MakeDriverHook(sky::World& world);

}  // namespace skyramp
