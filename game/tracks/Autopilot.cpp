// SPDX-License-Identifier: GPL-3.0-or-later
// The autopilot: pure-pursuit steering along the centre line, speed held to
// the line's targets, boost on long fast stretches.
#include "game/tracks/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace skyramp {

void PressBoost(sky::World& world, sky::VehicleInput& input, bool down) {
  if (sky::GameObject* button = world.Find("NOS")) {
    if (auto* p = button->GetComponent<sky::PointerEvents>()) {
      if (down)
        p->PointerDown();
      else
        p->PointerUp();
      return;
    }
  }
  if (down)
    input.BoostDown();
  else
    input.BoostUp();
}

void Autopilot::Describe(sky::ClassInfo<Autopilot>& c) {
  c.field("lookAhead", &Autopilot::lookAhead)
      .field("minLookAhead", &Autopilot::minLookAhead)
      .field("useBoost", &Autopilot::useBoost);
}

sky::VehicleInput* Autopilot::driverInput() {
  auto* vc = GetComponent<sky::VehicleController>();
  if (vc && vc->input) return vc->input.get();
  if (sky::VehicleInput* live = world().physics().vehicleInput()) return live;
  return gameObject().AddComponent<sky::VehicleInput>();
}

void Autopilot::OnEnable() {
  // Each enable starts afresh: the next FixedUpdate looks the track up again and searches the line
  // without an earlier index.
  index_ = -1;
  track_ = nullptr;
}

void Autopilot::OnDisable() {
  SetBoost(false);
  auto* vc = GetComponent<sky::VehicleController>();
  // Unlike driverInput(), this lookup adds no component. The zeros matter because the input would
  // otherwise keep the last values the autopilot wrote.
  sky::VehicleInput* in = vc && vc->input ? vc->input.get() : world().physics().vehicleInput();
  if (!in) return;
  in->gas = 0.0f;
  in->brake = 0.0f;
  in->steer = 0.0f;
}

void Autopilot::SetBoost(bool on) {
  // FixedUpdate calls this on each step, so only a change is passed on as a press or release.
  if (on == boosting_) return;
  boosting_ = on;
  if (sky::VehicleInput* in = driverInput()) PressBoost(world(), *in, on);
}

void Autopilot::FixedUpdate() {
  auto* vc = GetComponent<sky::VehicleController>();
  if (!vc) return;
  sky::VehicleInput* in = driverInput();
  if (!track_) track_ = world().FindObjectOfType<TrackBuilder>();
  if (!track_ || track_->centreLine().size() < 2 || !in) {
    if (in) in->gas = in->steer = 0.0f;
    return;
  }
  const std::vector<CentrePoint>& line = track_->centreLine();
  const glm::vec3 pos = transform().position();
  const glm::quat toCar = glm::inverse(glm::normalize(transform().rotation()));
  index_ = NearestCentrePoint(line, pos, index_);
  const size_t here = size_t(index_);
  // Speed in m/s; a negative reading counts as standing still.
  const float v = std::max(0.0f, vc->speedKmh() / 3.6f);

  // Steer for the point a little way ahead (pure pursuit).
  const float aim = std::max(minLookAhead, v * lookAhead);
  // Stops at the first point at least `aim` metres along the line, or at its last point. With the
  // defaults, 20 m/s gives max(7, 9) = 9 m.
  size_t k = here;
  while (k + 1 < line.size() && line[k].distance - line[here].distance < aim) ++k;
  const glm::vec3 local = toCar * (line[k].position - pos);
  // The floor of 1 keeps the division below finite when the aim point lies almost at the car.
  const float reach2 = std::max(1.0f, local.x * local.x + local.z * local.z);
  // Curvature of the arc through the car and the aim point: 2 m sideways and 10 m ahead give 4 /
  // 104, about 0.038, a radius of 26 m.
  const float curvature = 2.0f * local.x / reach2;
  // Wheel angle that drives this arc for the car's wheelbase. atan returns radians, so
  // maxWheelAngle() must use them too for the ratio to land in -1..1.
  const float wheel = std::atan(vc->wheelBase() * curvature);
  float steer = std::clamp(wheel / std::max(0.01f, vc->maxWheelAngle()), -1.0f, 1.0f);
  const int grounded = vc->wheelsOnGround();
  if (grounded == 0) steer = 0.0f;

  // Hold the line's speed: it already slows down in time for turns and jumps.
  float target = line[here].targetSpeed;
  // Taking the lower of this target and the one two points on starts the slowdown early but never
  // speeds up early.
  if (here + 2 < line.size()) target = std::min(target, line[here + 2].targetSpeed);
  const float err = target / 3.6f - v;
  float gas = 0.0f, brake = 0.0f;
  // err is in m/s. Gas is 0.35 at the target speed, full from about 1.6 below it and zero from
  // about 0.9 above. Between there and 1.5 above the car coasts; beyond that the brake grows, so 3
  // m/s too fast gives 0.45.
  if (err > -1.5f)
    gas = std::clamp(0.35f + 0.4f * err, 0.0f, 1.0f);
  else
    brake = std::clamp(-(err + 1.5f) * 0.3f, 0.0f, 1.0f);

  // Boost where the next stretch is much faster than the car.
  bool boost = false;
  if (useBoost && grounded >= 3 && std::abs(steer) < 0.3f && v > vc->topSpeed / 3.6f * 0.7f) {
    boost = true;
    // One slower point within 60 m rules boost out. With a topSpeed of 100, each point there needs
    // a target of at least 125 km/h.
    for (size_t j = here; j < line.size() && line[j].distance - line[here].distance < 60.0f; ++j)
      if (line[j].targetSpeed < vc->topSpeed * 1.25f) boost = false;
  }
  in->gas = gas;
  in->brake = brake;
  in->steer = steer;
  SetBoost(boost);
}

}  // namespace skyramp
