// SPDX-License-Identifier: GPL-3.0-or-later
// The body shapes a CarBody can take. Each builds the painted shell, the
// unpainted trim (lights, grille, bumpers, driver, cage) and the glass from the
// car's numbers, inside the box the chassis collider and the wheels were laid
// out for: a shape changes the look, never the handling.
#pragma once

#include <string_view>

#include <glm/glm.hpp>

#include "platform/render_model.h"

namespace skyramp {

class CarBody;

struct CarMeshes {
  sky::Mesh shell;  // takes the paint
  sky::Mesh trim;
  sky::Mesh glass;                // drawn see-through when the car has a glass renderer
  bool glassInTrim = false;       // no glass renderer: the glass goes in the trim
  glm::vec3 steeringWheel{0.0f};  // in the car's frame, in front of the driver
};

// "hatchback", "saloon", "muscle", "sports", "pickup", "buggy", "suv".
bool IsCarShape(std::string_view name);
// Builds `car.shape`; the caller has checked the name (an unknown one builds a saloon).
void BuildCarShape(const CarBody& car, CarMeshes& out);

}  // namespace skyramp
