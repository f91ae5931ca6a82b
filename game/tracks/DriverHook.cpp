// SPDX-License-Identifier: GPL-3.0-or-later
// Harness driving commands.
#include "game/tracks/DriverHook.h"

#include <string>

#include "game/tracks/Autopilot.h"
#include "game/tracks/TrackBuilder.h"
#include "platform/vehicle.h"
#include "platform/world.h"

namespace skyramp {

namespace {

// Result of FindCar. Check `error` first: when it is set, `object` may be filled in while
// `controller` and `input` are still null.
struct Car {
  sky::GameObject* object = nullptr;
  sky::VehicleController* controller = nullptr;
  sky::VehicleInput* input = nullptr;
  std::string error;
};

Car FindCar(sky::World& world) {
  Car c;
  c.object = world.FindWithTag("Player");
  if (!c.object) {
    c.error = "no car in this scene (no active object tagged \"Player\")";
    return c;
  }
  c.controller = c.object->GetComponent<sky::VehicleController>();
  if (!c.controller) {
    c.error = "the car '" + c.object->Path() + "' has no VehicleController";
    return c;
  }
  // Same order as Autopilot::driverInput(): the controller's own input, then the world's live one,
  // then a new component on the car.
  c.input = c.controller->input ? c.controller->input.get() : world.physics().vehicleInput();
  if (!c.input) c.input = c.object->AddComponent<sky::VehicleInput>();
  return c;
}

// Taking the controls by hand takes them from the autopilot.
void TakeOver(const Car& c) {
  if (auto* a = c.object->GetComponent<Autopilot>(); a && a->enabled()) a->SetEnabled(false);
}

}  // namespace

// The commands hold `world` by reference, so it must outlive the hook. Each looks the car up anew,
// so no pointer is kept across a scene change, and returns an empty string on success or the
// reason it failed.
sky::DriverHook MakeDriverHook(sky::World& world) {
  sky::DriverHook hook;
  hook.throttle = [&world](float v) {
    Car c = FindCar(world);
    if (!c.error.empty()) return c.error;
    // Comes before the write because Autopilot::OnDisable zeroes gas, brake and steer, which could
    // wipe a value set first.
    TakeOver(c);
    c.input->gas = v;
    return std::string();
  };
  hook.brake = [&world](float v) {
    Car c = FindCar(world);
    if (!c.error.empty()) return c.error;
    TakeOver(c);
    c.input->brake = v;
    return std::string();
  };
  hook.steer = [&world](float v) {
    Car c = FindCar(world);
    if (!c.error.empty()) return c.error;
    TakeOver(c);
    c.input->steer = v;
    return std::string();
  };
  hook.boost = [&world](bool on) {
    Car c = FindCar(world);
    if (!c.error.empty()) return c.error;
    // Boost does not take over: a running autopilot keeps driving.
    PressBoost(world, *c.input, on);
    return std::string();
  };
  hook.autopilot = [&world](bool on) {
    Car c = FindCar(world);
    if (!c.error.empty()) return c.error;
    auto* pilot = c.object->GetComponent<Autopilot>();
    if (!on) {
      // Switching off a car that has no autopilot counts as success.
      if (pilot) pilot->SetEnabled(false);
      return std::string();
    }
    const TrackBuilder* track = world.FindObjectOfType<TrackBuilder>();
    // Checked before the component is added, so a refused command leaves no idle Autopilot on the
    // car.
    if (!track || !track->built()) return std::string("no built track in this scene for the autopilot to follow");
    if (!pilot) pilot = c.object->AddComponent<Autopilot>();
    // Also wakes an existing pilot that a throttle, brake or steer command had disabled.
    pilot->SetEnabled(true);
    return std::string();
  };
  return hook;
}

}  // namespace skyramp
