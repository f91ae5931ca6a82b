// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a level from a track file when it wakes: road pieces with meshes and
// solid colliders, and the tagged trigger volumes the car reacts to (coins,
// nitro canisters, checkpoints, the finish with its camera spot, speed zones,
// stunt enablers, the fall zone), the spawn point and obstacle slots with
// their moving props. Keeps the centre line for the autopilot.
#pragma once

#include <memory>
#include <string>

#include "game/tracks/TrackGeometry.h"
#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class TrackBuilder : public sky::Behaviour {
 public:
  std::string track;  // "tracks/sample.json"
  // A track given whole (a player's), built in place of the file when set.
  std::shared_ptr<const TrackDescription> description;

  void Awake() override;
  bool built() const { return geometry_ != nullptr; }
  // Empty until built.
  const std::vector<CentrePoint>& centreLine() const;
  const TrackGeometry* geometry() const { return geometry_.get(); }

  // Builds the track's objects under `parent` (in its local space).
  static void Build(sky::World& world, sky::Transform& parent, const TrackGeometry& geometry);

  static void Describe(sky::ClassInfo<TrackBuilder>& c);

 private:
  std::shared_ptr<const TrackGeometry> geometry_;
};

// The spinning look of coins and canisters.
class CoinSpinner : public sky::Behaviour {
 public:
  float speed = 180.0f;  // degrees per second, about the vertical
  void Update() override;
  static void Describe(sky::ClassInfo<CoinSpinner>& c);
};

}  // namespace skyramp
