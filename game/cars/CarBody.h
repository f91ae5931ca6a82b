// SPDX-License-Identifier: GPL-3.0-or-later
// Generates a car's low-poly look from a few numbers and a body shape (see
// CarShapes.h): the painted shell, the unpainted trim (lights, grille, driver),
// the glass, the wheels and the steering wheel. It also lays out the car it sits on: wheel
// positions and radius for the vehicle controller, and the chassis collider.
#pragma once

#include <string>

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class CarBody : public sky::Component {
 public:
  std::string shape = "saloon";  // the look only: the numbers below lay the car out
  float bodyLength = 4.2f;
  float bodyWidth = 1.85f;
  float bodyHeight = 0.6f;  // the lower body, from its underside to the waist
  float clearance = 0.42f;  // underside above the ground, suspension at full stretch
  float cabinLength = 2.0f;
  float cabinHeight = 0.6f;
  float cabinOffset = -0.2f;  // cabin centre behind (-) or ahead of the car's centre
  bool spoiler = false;
  float spoilerHeight = 0.35f;
  float wheelRadius = 0.36f;
  float wheelWidth = 0.28f;
  float wheelBase = 2.6f;
  sky::Ref<sky::GameObject> body;   // MeshRenderer with the paint material
  sky::Ref<sky::GameObject> trim;   // MeshRenderer, unpainted
  sky::Ref<sky::GameObject> glass;  // MeshRenderer, see-through; null: the glass goes in the trim

  static void Describe(sky::ClassInfo<CarBody>& c);

  // Builds the meshes and lays out the car (done when the component is attached).
  void Generate();
  // The waist height: top of the lower body.
  float waist() const { return clearance + bodyHeight; }

 protected:
  void OnAttach() override { Generate(); }
};

}  // namespace skyramp
