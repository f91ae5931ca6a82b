// SPDX-License-Identifier: GPL-3.0-or-later
// Builds an open map from a map file when it wakes: solid slabs (island
// tiles, bridges, ramps, kickers, banked curves, half-pipe walls), drawn
// pieces with no collider (road markings, rock under the islands), the spots
// a fallen car is put back on, and one fall volume under everything.
//
//   { "name": "Sky Park",
//     "pieces": [ {"group": "Hub", "center": [x, y, z], "size": [w, h, l],
//                  "heading": 0, "pitch": 0, "bank": 0, "color": "#RRGGBB" (any colour text),
//                  "kind": "solid" | "deco" | "rock", "shadow": false},
//                 {"group": "Ring", "kind": "strip", "rows": [[[x, y, z], ...], ...],
//                  "depth": 1.5, "color": "#RRGGBB"} ],
//     "roads": [ [x, y, z, heading], ... ] }
//
// Angles in degrees: heading about the vertical (0 along +Z, 90 along +X),
// pitch nose up, bank right side up. A "rock" hangs below `center` as an
// eight-sided point `size.y` deep under a `size.x` by `size.z` top. A
// "strip" is a drivable surface through rows of points (banked turns,
// half-pipes, kickers): row by row along the way, each row left to right;
// every row has the same number of points. `depth` hangs side walls under
// its two edges and its last row.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/class_info.h"
#include "platform/object.h"

namespace sky {
class Image;
}

namespace skyramp {

struct MapPiece {
  enum class Kind { Solid, Deco, Rock, Strip };
  std::string group;
  Kind kind = Kind::Solid;
  glm::vec3 center{0.0f}, size{1.0f};
  float heading = 0.0f, pitch = 0.0f, bank = 0.0f;
  glm::vec4 color{1.0f};
  bool shadow = false;  // casts a shadow (kickers, rails, walls); ground and rock do not
  std::vector<std::vector<glm::vec3>> rows;  // strips
  float depth = 0.0f;                        // strips
  glm::quat rotation() const;
};

struct MapRoadPoint {
  glm::vec3 position{0.0f};
  float heading = 0.0f;  // degrees
};

struct MapDescription {
  std::string name;
  std::vector<MapPiece> pieces;
  std::vector<MapRoadPoint> roads;
};

// Reads the map file at `path` (named `name` in messages).
bool LoadMapFile(const std::string& path, const std::string& name, MapDescription& out, std::string& error);

class FreeRoamMap : public sky::Behaviour {
 public:
  std::string map;             // "maps/skypark.json"
  sky::Ref<sky::Image> fade;   // the full-screen fade a fall goes through
  float fallDepth = 12.0f;     // the fall volume's top, this far below the lowest piece
  // How far the park can be seen: the fog's start and end while the map is
  // loaded (0: leave the fog as it is); the old values come back with the scene's end.
  float fogStart = 0.0f, fogEnd = 0.0f;

  void Awake() override;
  void OnDestroy() override;
  bool built() const { return built_; }
  const MapDescription& description() const { return desc_; }
  // The road spot nearest to `position` (over the ground plane); null when the map has none.
  const MapRoadPoint* NearestRoad(const glm::vec3& position) const;

  static void Describe(sky::ClassInfo<FreeRoamMap>& c);

 private:
  MapDescription desc_;
  bool built_ = false;
  bool fogSet_ = false;
  float oldFogStart_ = 0.0f, oldFogEnd_ = 0.0f;
};

}  // namespace skyramp
