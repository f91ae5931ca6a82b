// SPDX-License-Identifier: GPL-3.0-or-later
// A track file (assets/tracks/*.json) read into pieces and the pick-ups
// placed on them. Reading checks every field; a bad file is refused with the
// file, the piece index and the field.
//
//   { "name": "Sample", "width": 10, "start": [0, 40, 0], "heading": 0, "cruise": 160,
//     "pieces": [ { "type": "straight", "length": 40, "barriers": true,
//                   "coins": {"count": 5, "from": 0.2, "to": 0.8, "lane": 0},
//                   "nos": 0.5, "checkpoint": 0.9, "speed": 90 }, ... ] }
//
// Piece types: straight, ramp_up, ramp_down, gap, turn_left, turn_right,
// beam, rise, fall. Positions along a piece are fractions 0..1; lanes run
// from -1 (left edge) to 1 (right edge). An obstacle slot may carry a moving
// prop: {"name": "Hurdle1", "at": 0.5, "lane": 1, "prop": "HurdleMover", "speed": 2, "size": 4}.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace skyramp {

enum class PieceType { Straight, RampUp, RampDown, Gap, TurnLeft, TurnRight, Beam, Rise, Fall };

const char* PieceTypeName(PieceType t);

struct CoinRow {
  int count = 0;
  float from = 0.2f;
  float to = 0.8f;
  float lane = 0.0f;
};

struct ObstacleSlot {
  std::string name;
  float at = 0.5f;
  float lane = 0.0f;
  // A moving obstacle the builder puts on the slot ("" leaves the slot bare):
  // "HurdleMover", a bar `size` metres long turning about a post, or
  // "Rotator", a ring of blades `size` metres in radius spinning about the
  // road with a clear hub the car drives through. `speed`: degrees per frame.
  std::string prop;
  float speed = 1.0f;
  float size = 4.0f;
};

struct TrackPiece {
  PieceType type = PieceType::Straight;
  float length = 0.0f;   // along the ground, metres (turns: from radius and angle)
  float radius = 0.0f;   // turns
  float angle = 90.0f;   // turns, degrees
  float height = 0.0f;   // ramps, rise, fall: metres up or down
  float drop = 0.0f;     // gaps: how much lower the far side is
  float width = 0.0f;    // metres; 0: the track's width (a beam's own default)
  bool barriers = false;
  float speed = 0.0f;    // autopilot's speed cap here, km/h; 0: none
  std::vector<CoinRow> coins;
  std::vector<float> nos;
  std::optional<float> checkpoint, finish, speedEnter, speedExit, enabler;
  std::vector<ObstacleSlot> obstacles;
};

struct TrackDescription {
  std::string name;
  std::string file;      // where it was read from, for messages
  float width = 10.0f;
  glm::vec3 start{0.0f, 40.0f, 0.0f};
  float heading = 0.0f;  // degrees; 0 runs along +Z, 90 along +X
  float cruise = 160.0f; // autopilot's speed on plain road, km/h
  std::vector<TrackPiece> pieces;
};

// What a track may hold. The largest track within them loads in well under a
// second (bench/track_bench.cpp); the shipped levels use a small part of each.
constexpr size_t kMaxPieces = 200;
constexpr float kMaxTrackLength = 10000.0f;  // metres of road, gaps included
constexpr int kMaxCoins = 2000;              // on the whole track
constexpr float kMaxCoinsPerMetre = 1.0f;    // on one piece (at least one coin)
constexpr size_t kMaxNos = 100, kMaxObstacles = 100;
constexpr float kMaxReach = 4000.0f;         // metres from the origin on any axis

// The size limits a reader holds a track to: the built-in levels' above, or
// a player's track, which may have more and shorter pieces.
struct TrackLimits {
  size_t pieces = kMaxPieces;
  float length = kMaxTrackLength;
  bool needsFinish = true;  // false: a track being built may have none yet (never two)
};

// Reads a parsed track document. On a fault returns false with `error` as
// "FILE: piece N (type), field 'F': what is wrong".
bool ParseTrack(const nlohmann::json& doc, const std::string& file, TrackDescription& out,
                std::string& error, const TrackLimits& limits = {});
// The document ParseTrack reads back into the same description (the file
// and the derived turn lengths left out), keys in reading order, numbers in
// their shortest form.
nlohmann::ordered_json TrackJson(const TrackDescription& d);
// `v` as the shortest decimal that reads back as the same float (0.2, not 0.20000000298).
nlohmann::ordered_json ShortNumber(float v);
// Reads and parses the file at `path` (shown as `name` in messages).
bool LoadTrackFile(const std::string& path, const std::string& name, TrackDescription& out,
                   std::string& error);

}  // namespace skyramp
