// SPDX-License-Identifier: GPL-3.0-or-later
// The car body generator.
#include "game/cars/CarBody.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/cars/CarShapes.h"
#include "game/tracks/LowPoly.h"
#include "platform/color_text.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "platform/vehicle.h"

namespace skyramp {

using sky::HexColor;

// The text names are separate from the member names, so renaming a member here does not rename its
// field.
void CarBody::Describe(sky::ClassInfo<CarBody>& c) {
  c.field("shape", &CarBody::shape)
      .field("bodyLength", &CarBody::bodyLength)
      .field("bodyWidth", &CarBody::bodyWidth)
      .field("bodyHeight", &CarBody::bodyHeight)
      .field("clearance", &CarBody::clearance)
      .field("cabinLength", &CarBody::cabinLength)
      .field("cabinHeight", &CarBody::cabinHeight)
      .field("cabinOffset", &CarBody::cabinOffset)
      .field("spoiler", &CarBody::spoiler)
      .field("spoilerHeight", &CarBody::spoilerHeight)
      .field("wheelRadius", &CarBody::wheelRadius)
      .field("wheelWidth", &CarBody::wheelWidth)
      .field("wheelBase", &CarBody::wheelBase)
      .field("body", &CarBody::body)
      .field("trim", &CarBody::trim)
      .field("glass", &CarBody::glass);
}

namespace {

// A null object or one without a MeshRenderer is skipped, so every part of the car is optional. A
// null mesh is stored like any other and takes away the one shown before.
void SetMesh(sky::GameObject* o, std::shared_ptr<const sky::Mesh> mesh) {
  if (!o) return;
  if (auto* r = o->GetComponent<sky::MeshRenderer>()) r->mesh = std::move(mesh);
}

// The wheel turns about x and is centred on its origin. Whatever is added before BeginSubMesh
// belongs to the first sub-mesh, so the tyre and spokes must come before the rim.
std::shared_ptr<sky::Mesh> WheelMesh(float radius, float width) {
  auto m = std::make_shared<sky::Mesh>();
  lowpoly::Cylinder(*m, glm::vec3(0.0f), 0, radius, width, 10, HexColor("#1E1F22"),
                    HexColor("#2A2B2F"));
  // Spokes on both faces of the hub, a little proud of the rim, so the wheel is seen to turn.
  for (int k = 0; k < 3; ++k) {
    // Steps of 60 degrees: each bar crosses the whole hub, so three bars make six arms.
    const glm::quat rot = glm::angleAxis(1.0471976f * float(k), glm::vec3(1, 0, 0));
    const glm::vec3 u = rot * glm::vec3(0, radius * 0.45f, 0), v = rot * glm::vec3(0, 0, 0.035f);
    for (float side : {-1.0f, 1.0f}) {
      // With a width of 0.28 the tyre's face is at 0.14, the rim's at 0.15 and the spokes at
      // 0.155, so none of them share a plane.
      const glm::vec3 c(side * (width * 0.5f + 0.015f), 0, 0);
      lowpoly::Face(*m, {c - u - v, c + u - v, c + u + v, c - u + v}, {side, 0, 0},
                    HexColor("#7C838C"));
    }
  }
  // The rim is sub-mesh 1: material slot 1 of the wheel gives its colour.
  m->BeginSubMesh();
  lowpoly::Cylinder(*m, glm::vec3(0.0f), 0, radius * 0.55f, width + 0.02f, 8, HexColor("#E4E7EB"),
                    glm::vec4(1.0f));
  return m;
}

std::shared_ptr<sky::Mesh> SteeringWheelMesh() {
  auto m = std::make_shared<sky::Mesh>();
  const glm::vec4 black = HexColor("#1B1C1F");
  constexpr int kParts = 8;
  constexpr float kRadius = 0.17f;
  for (int i = 0; i < kParts; ++i) {
    const float a = 6.2831853f * float(i) / float(kParts);
    const glm::quat rot = glm::angleAxis(a, glm::vec3(0, 0, 1));
    lowpoly::Box(*m, rot * glm::vec3(0, kRadius, 0), {0.14f, 0.035f, 0.035f}, black, rot);
  }
  // The crossbar is twice kRadius long, so the two must change together.
  lowpoly::Box(*m, glm::vec3(0.0f), {0.34f, 0.03f, 0.03f}, black);
  lowpoly::Box(*m, glm::vec3(0.0f), {0.08f, 0.08f, 0.05f}, HexColor("#3A3D44"));
  return m;
}

}  // namespace

// Safe to repeat only in this order: the shape name is settled first, then BuildCarShape fills the
// meshes and the steering wheel's place, which the layout below reads.
void CarBody::Generate() {
  // The Builder in CarShapes.cpp applies the same minimums, which keeps the collider as wide and
  // long as the shell.
  const float hw = std::max(0.5f, bodyWidth) * 0.5f, L = std::max(1.0f, bodyLength), y0 = clearance;
  if (!IsCarShape(shape)) {
    sky::Log::Error(gameObject().Path() + ": CarBody: unknown shape \"" + shape +
                    "\"; drawn as a saloon");
    // Written back to the field, so another Generate does not log the error again.
    shape = "saloon";
  }
  CarMeshes made;
  // Must be set before BuildCarShape, which picks the mesh for the glass by it.
  made.glassInTrim = !glass;
  BuildCarShape(*this, made);
  auto shell = std::make_shared<sky::Mesh>(std::move(made.shell));
  auto trimMesh = std::make_shared<sky::Mesh>(std::move(made.trim));
  std::shared_ptr<sky::Mesh> glassMesh;
  // No glass was made for an open shape, or it went into the trim; the null mesh then clears the
  // glass object.
  if (!made.glass.indices.empty()) glassMesh = std::make_shared<sky::Mesh>(std::move(made.glass));
  SetMesh(body.get(), shell);
  SetMesh(trim.get(), trimMesh);
  SetMesh(glass.get(), glassMesh);

  // Lay out the car: wheels, steering wheel and the chassis collider.
  if (auto* vc = GetComponent<sky::VehicleController>()) {
    vc->wheelRadius = wheelRadius;
    const auto wheel = WheelMesh(wheelRadius, wheelWidth);
    // The tyre's outer face sits 0.02 inside the body's side. By default x is 0.925 - 0.14 - 0.02
    // = 0.765 and z is 1.3.
    const float x = hw - wheelWidth * 0.5f - 0.02f, z = wheelBase * 0.5f;
    // Same order as wheels[] below: front left, front right, rear left, rear right.
    const glm::vec3 at[4] = {
        {-x, wheelRadius, z}, {x, wheelRadius, z}, {-x, wheelRadius, -z}, {x, wheelRadius, -z}};
    sky::GameObject* wheels[4] = {vc->wheelFrontLeft.get(), vc->wheelFrontRight.get(),
                                  vc->wheelRearLeft.get(), vc->wheelRearRight.get()};
    for (int i = 0; i < 4; ++i) {
      if (!wheels[i]) continue;
      // The positions are in the car's own space, so they fit only a direct child; a wheel under
      // another parent stays put but still gets its mesh.
      if (wheels[i]->transform().parent() == &transform())
        wheels[i]->transform().localPosition = at[i];
      SetMesh(wheels[i], wheel);
    }
    if (sky::GameObject* sw = vc->steeringWheel.get()) {
      if (sw->transform().parent() == &transform()) {
        sw->transform().localPosition = made.steeringWheel;
        sw->transform().localRotation = sky::EulerToQuat({25.0f, 0.0f, 0.0f});
      }
      SetMesh(sw, SteeringWheelMesh());
    }
  }
  // The first box that is not a trigger is taken as the chassis; later ones are left alone.
  for (auto* box : gameObject().GetComponents<sky::BoxCollider>()) {
    if (box->isTrigger) continue;
    box->size = {2.0f * hw, bodyHeight, L};
    // The box spans the lower body only: by default from 0.42 up to the waist at 1.02, without the
    // cabin.
    box->center = {0.0f, y0 + bodyHeight * 0.5f, 0.0f};
    break;
  }
}

}  // namespace skyramp
