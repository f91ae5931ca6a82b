// SPDX-License-Identifier: GPL-3.0-or-later
// A driver for the car it sits on: follows the level's centre line at its
// target speeds by writing the same driver input a player's controls write
// (gas, brake, steering and boost). Harness scripts and the content tests
// hand the wheel to it.
#pragma once

#include "game/tracks/TrackBuilder.h"
#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/vehicle.h"

namespace skyramp {

class Autopilot : public sky::Behaviour {
 public:
  float lookAhead = 0.45f;  // seconds of travel to aim ahead (at least minLookAhead metres)
  float minLookAhead = 7.0f;
  bool useBoost = true;

  // Where it is on the centre line (-1 before it has found the line).
  int progress() const { return index_; }
  // The input it writes: the controller's, else the world's live one, else one of its own.
  sky::VehicleInput* driverInput();

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  static void Describe(sky::ClassInfo<Autopilot>& c);

 private:
  void SetBoost(bool on);
  sky::Ref<TrackBuilder> track_;
  int index_ = -1;
  bool boosting_ = false;
};

// Presses or releases boost the way a player does: the on-screen nitro
// button ("NOS") when it is shown, else the input's boost directly.
void PressBoost(sky::World& world, sky::VehicleInput& input, bool down);

}  // namespace skyramp
