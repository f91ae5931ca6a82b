// SPDX-License-Identifier: GPL-3.0-or-later
// A car's paint in the profile: the key each car and section is stored
// under, reading a stored colour back, and the renderer of a car model the
// paint goes on. Shared by the garage's paint behaviours and the driving cars.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/render_model.h"

namespace sky {
class World;
}

namespace skyramp {

// The profile key of a car's paint: "CarColor" and the car index; sections
// after the first (the rims) add "_" and the section.
std::string CarColorKey(int car, int section = 0);
// The first renderer of an object or, failing that, of its children in tree order.
sky::MeshRenderer* ModelRenderer(sky::GameObject& o);
// Reads a stored paint text; false for a missing or malformed one.
bool StoredCarColor(sky::World& world, const std::string& key, glm::vec4& out);

}  // namespace skyramp
