// SPDX-License-Identifier: GPL-3.0-or-later
// The shape of a track worked out from its description: the road meshes
// (drawn and solid), where each pick-up and volume goes, the spawn point and
// the centre line with the autopilot's target speeds. No world objects: the
// TrackBuilder turns this into a level.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/tracks/TrackDescription.h"
#include "platform/render_model.h"

namespace skyramp {

// A point on the road's centre: position on the surface, heading (radians,
// 0 along +Z, growing to the right) and slope (radians, up positive).
struct TrackFrame {
  glm::vec3 position{0.0f};
  float heading = 0.0f;
  float slope = 0.0f;
  glm::vec3 forward() const;  // along the road, slope included
  glm::vec3 right() const;    // level, to the right
  glm::quat rotation() const;
};

struct RoadPiece {
  int piece = 0;
  PieceType type = PieceType::Straight;
  std::shared_ptr<sky::Mesh> visual;
  std::shared_ptr<sky::Mesh> solid;  // what the car drives on and bumps into
};

enum class PickupKind { Coin, Nos, Checkpoint, Finish, SpeedEnter, SpeedExit, Enabler, Obstacle };

struct Pickup {
  PickupKind kind = PickupKind::Coin;
  int piece = 0;
  TrackFrame frame;        // on the road surface, lane offset applied
  float width = 10.0f;     // the road's width there
  std::string name;        // obstacle slots
  ObstacleSlot slot;       // obstacle slots: the slot as described (its prop)
};

struct CentrePoint {
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  float distance = 0.0f;     // along the line from the start, metres
  float targetSpeed = 0.0f;  // km/h
  float halfWidth = 5.0f;
  int piece = 0;
  bool onRoad = true;  // false over gaps
};

struct TrackGeometry {
  std::vector<RoadPiece> roads;
  std::vector<Pickup> pickups;
  std::vector<CentrePoint> centreLine;
  TrackFrame spawn;
  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
  float length = 0.0f;
};

// Works the description out. Faults the reader cannot see (a gap too long to
// jump) come back as "FILE: piece N (type), field 'F': ...".
bool BuildTrackGeometry(const TrackDescription& d, TrackGeometry& out, std::string& error);

// What keeps a track from being laid out, found without building meshes
// (quick enough for an editor to ask after every piece).
struct ShapeFault {
  size_t piece = 0;
  std::string error;  // "FILE: piece N (type), field 'F': ..."
};
// A gap too long to jump, road more than kMaxReach from the origin, or road
// that runs into itself; nothing when the track lays out.
std::optional<ShapeFault> CheckTrackShape(const TrackDescription& d);
// The first piece whose road runs into an earlier stretch of the same track
// (the check the reader makes), or nothing. Works on an unfinished track.
std::optional<size_t> FirstCrossingPiece(const TrackDescription& d);

// The centre point nearest to `position`, searching around `hint` (-1: everywhere).
int NearestCentrePoint(const std::vector<CentrePoint>& line, const glm::vec3& position, int hint);

// Speed (m/s) a car leaving a kicker at `slope` needs to clear `gap` metres
// and land `drop` metres lower, with a car's length to spare; 0 if it cannot.
float JumpSpeed(float slope, float gap, float drop);

}  // namespace skyramp
