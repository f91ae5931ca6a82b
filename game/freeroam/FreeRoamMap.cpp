/*
 * Turns a map file into a drivable scene. LoadMapFile checks the JSON and fills a MapDescription;
 * Awake then walks its pieces once, adding their faces to shared meshes per group, giving slabs
 * and strips colliders, and measuring how far those colliders reach. That extent places the fall
 * volume, whose FallCatcher later calls NearestRoad on the same description. Awake also swaps in
 * the map's fog, and OnDestroy puts the old values back.
 */
#include "game/freeroam/FreeRoamMap.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "game/freeroam/FallCatcher.h"
#include "game/tracks/LowPoly.h"
#include "platform/assets.h"
#include "platform/color_text.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace skyramp {

using nlohmann::json;

// The rightmost turn applies first: bank about Z, then pitch about X, then heading about Y, so
// pitch and bank stay relative to the piece's own direction. A positive turn about X would tip +Z
// downwards, hence the minus that makes a positive pitch raise the nose.
glm::quat MapPiece::rotation() const {
  return glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0)) *
         glm::angleAxis(glm::radians(-pitch), glm::vec3(1, 0, 0)) *
         glm::angleAxis(glm::radians(bank), glm::vec3(0, 0, 1));
}

namespace {

// Returns false for anything but three finite numbers. `v` may already be partly written by then,
// so callers must drop it on failure.
bool ReadVec3(const json& j, glm::vec3& v) {
  if (!j.is_array() || j.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!j[size_t(i)].is_number()) return false;
    v[i] = j[size_t(i)].get<float>();
  }
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A missing key counts as success and leaves `out` at its default; only a value that is present
// but not a finite number fails.
bool ReadAngle(const json& p, const char* key, float& out) {
  if (!p.contains(key)) return true;
  if (!p[key].is_number()) return false;
  out = p[key].get<float>();
  return std::isfinite(out);
}

// Keep within a few km of the origin: Bullet here is single precision.
constexpr float kFarthest = 2000.0f;

// Only centre, size and colour shape a rock; its angles are not applied. No face closes the top.
void Rock(sky::Mesh& m, const MapPiece& p) {
  const glm::vec3 c = p.center;
  const float hx = p.size.x * 0.5f, hz = p.size.z * 0.5f, depth = p.size.y;
  // Eight corners round the top (a rectangle with its corners cut), a ring
  // half way down pulled in, and the point.
  const float cut = 0.3f;
  // With a 10 by 10 top, the half sizes are 5 and the cut corners sit 3.5 along each side, giving
  // points such as (3.5, 5) and (5, 3.5) around the centre.
  const glm::vec3 top[8] = {{c.x - hx * (1 - cut), c.y, c.z + hz}, {c.x + hx * (1 - cut), c.y, c.z + hz},
                            {c.x + hx, c.y, c.z + hz * (1 - cut)}, {c.x + hx, c.y, c.z - hz * (1 - cut)},
                            {c.x + hx * (1 - cut), c.y, c.z - hz}, {c.x - hx * (1 - cut), c.y, c.z - hz},
                            {c.x - hx, c.y, c.z - hz * (1 - cut)}, {c.x - hx, c.y, c.z + hz * (1 - cut)}};
  glm::vec3 mid[8];
  for (int i = 0; i < 8; ++i) {
    // The top ring lies level with the centre, so scaling only pulls the points in sideways; the
    // height is set separately on the next line.
    mid[i] = c + (top[i] - c) * 0.55f;
    mid[i].y = c.y - depth * 0.45f;
  }
  // The point sits slightly off centre: for a size of 10, 20, 10 it is 20 down, 0.4 along +X and
  // 0.3 along -Z.
  const glm::vec3 tip(c.x + hx * 0.08f, c.y - depth, c.z - hz * 0.06f);
  const glm::vec4 dark = lowpoly::Shade(p.color, 0.75f);
  for (int i = 0; i < 8; ++i) {
    const int j = (i + 1) % 8;
    // The middle of a top edge, seen from the centre, gives the outward direction for both faces
    // under that edge. The two faces take opposite shades, so light and dark alternate around the
    // rock and down it.
    const glm::vec3 out = (top[i] + top[j]) * 0.5f - c;
    lowpoly::Face(m, {top[i], top[j], mid[j], mid[i]}, glm::vec3(out.x, -0.2f * depth, out.z),
                  i % 2 ? p.color : dark);
    lowpoly::Face(m, {mid[i], mid[j], tip}, glm::vec3(out.x, -depth, out.z), i % 2 ? dark : p.color);
  }
}

// The quads of a strip: drawn into `visual` (with its walls) and, for the
// car to drive on, into `solid`.
void Strip(sky::Mesh& visual, sky::Mesh& solid, const MapPiece& p) {
  const auto& rows = p.rows;
  // LoadMapFile guarantees at least two rows of at least two points, all of one length. The
  // neighbour indexing here and `rows.size() - 2` below rely on that.
  const size_t across = rows.front().size();
  const glm::vec4 light = p.color, dark = lowpoly::Shade(p.color, 0.85f);
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    for (size_t j = 0; j + 1 < across; ++j) {
      const glm::vec3 a = rows[i][j], b = rows[i][j + 1], c = rows[i + 1][j + 1], d = rows[i + 1][j];
      // The side the car drives on: along the way crossed with left-to-right.
      const glm::vec3 up = glm::cross((d - a) + (c - b), (b - a) + (c - d));
      lowpoly::Face(visual, {a, b, c, d}, up, (i + j) % 2 ? dark : light);
      lowpoly::SolidFace(solid, {a, b, c, d}, up);
    }
  }
  // Without a depth the strip is a bare surface with no walls, both drawn and solid.
  if (p.depth <= 0.0f) return;
  const glm::vec3 down(0.0f, -p.depth, 0.0f);
  const glm::vec4 wall = lowpoly::Shade(p.color, 0.6f);
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    for (size_t side : {size_t(0), across - 1}) {
      const glm::vec3 a = rows[i][side], b = rows[i + 1][side];
      // Outward is from the neighbouring point to the edge point, so it follows the bank of each
      // row.
      const glm::vec3 out = side == 0 ? rows[i][0] - rows[i][1] : rows[i][side] - rows[i][side - 1];
      lowpoly::Face(visual, {a, b, b + down, a + down}, out, wall);
      lowpoly::SolidFace(solid, {a, b, b + down, a + down}, out);
    }
  }
  const auto& last = rows.back();
  // The end wall faces the way the left edge was heading between the last two rows.
  const glm::vec3 ahead = last[0] - rows[rows.size() - 2][0];
  for (size_t j = 0; j + 1 < across; ++j) {
    lowpoly::Face(visual, {last[j], last[j + 1], last[j + 1] + down, last[j] + down}, ahead, wall);
    lowpoly::SolidFace(solid, {last[j], last[j + 1], last[j + 1] + down, last[j] + down}, ahead);
  }
}

// A box as the park shows it: never from below, so no bottom face; a thin
// marking (10 cm or less: road paint, kerbs, dashes) shows only its top.
void DrawBox(sky::Mesh& m, const MapPiece& p, const glm::quat& rot) {
  const glm::vec3 h = p.size * 0.5f;
  // Takes corner signs from -1 to 1 and returns the rotated corner in map coordinates, so the
  // vertices need no transform of their own.
  auto P = [&](float x, float y, float z) { return p.center + rot * glm::vec3(x * h.x, y * h.y, z * h.z); };
  const glm::vec3 X = rot * glm::vec3(1, 0, 0), Y = rot * glm::vec3(0, 1, 0), Z = rot * glm::vec3(0, 0, 1);
  lowpoly::Face(m, {P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1)}, Y, p.color);
  // The top is already added by now. Only deco stops here; a solid slab of the same thickness
  // keeps its sides.
  if (p.kind == MapPiece::Kind::Deco && p.size.y <= 0.1f) return;
  lowpoly::Face(m, {P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1)}, X, p.color);
  lowpoly::Face(m, {P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1)}, -X, p.color);
  lowpoly::Face(m, {P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1)}, Z, p.color);
  lowpoly::Face(m, {P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1)}, -Z, p.color);
}

}  // namespace

// Everything is read into a local description and moved to `out` at the very end, so a failed load
// leaves `out` untouched and `error` naming the file, the place and the reason.
bool LoadMapFile(const std::string& path, const std::string& name, MapDescription& out, std::string& error) {
  std::optional<json> doc = sky::SceneLoader::ReadJson(path, error, name);
  if (!doc) return false;
  const json& d = *doc;
  auto fail = [&](const std::string& where, const std::string& what) {
    error = name + ": " + where + ": " + what;
    return false;
  };
  if (!d.is_object() || !d.contains("pieces") || !d["pieces"].is_array())
    return fail("file", "needs a list 'pieces'");
  MapDescription m;
  m.name = d.value("name", std::string());
  int index = 0;
  for (const json& p : d["pieces"]) {
    // Numbering starts at 0, so "piece 3" in a message is the fourth entry of the list.
    const std::string where = "piece " + std::to_string(index++);
    if (!p.is_object()) return fail(where, "must be an object");
    MapPiece piece;
    // A missing or non-text group falls back to "Map", and a kind likewise to "solid", but a kind
    // text that is not known is refused.
    piece.group = p.contains("group") && p["group"].is_string() ? p["group"].get<std::string>() : "Map";
    const std::string kind = p.contains("kind") && p["kind"].is_string() ? p["kind"].get<std::string>() : "solid";
    if (kind == "solid") piece.kind = MapPiece::Kind::Solid;
    else if (kind == "deco") piece.kind = MapPiece::Kind::Deco;
    else if (kind == "rock") piece.kind = MapPiece::Kind::Rock;
    else if (kind == "strip") piece.kind = MapPiece::Kind::Strip;
    else return fail(where, "unknown kind '" + kind + "'");
    if (p.contains("color")) {
      const auto color = p["color"].is_string() ? sky::ParseColorText(p["color"].get<std::string>())
                                                : std::nullopt;
      if (!color) return fail(where, "'color' must be a colour text such as \"#RRGGBB\"");
      piece.color = *color;
    }
    if (p.contains("shadow")) {
      if (!p["shadow"].is_boolean()) return fail(where, "'shadow' must be true or false");
      piece.shadow = p["shadow"].get<bool>();
    }
    if (piece.kind == MapPiece::Kind::Strip) {
      if (!p.contains("rows") || !p["rows"].is_array() || p["rows"].size() < 2)
        return fail(where, "a strip needs at least two 'rows'");
      for (const json& row : p["rows"]) {
        if (!row.is_array() || row.size() < 2) return fail(where, "each row needs at least two points");
        std::vector<glm::vec3> pts;
        for (const json& q : row) {
          glm::vec3 v;
          if (!ReadVec3(q, v)) return fail(where, "row points must be three numbers");
          if (glm::length(v) > kFarthest) return fail(where, "more than 2 km from the origin");
          pts.push_back(v);
        }
        // The first row sets the length that the later ones must match; Strip indexes neighbouring
        // rows with the same column number.
        if (!piece.rows.empty() && pts.size() != piece.rows.front().size())
          return fail(where, "every row needs the same number of points");
        piece.rows.push_back(std::move(pts));
      }
      if (p.contains("depth")) {
        if (!p["depth"].is_number() || p["depth"].get<float>() < 0) return fail(where, "'depth' must be 0 or more");
        piece.depth = p["depth"].get<float>();
      }
      m.pieces.push_back(std::move(piece));
      // A strip is described by its rows alone, so the centre, size and angle checks below do not
      // apply to it.
      continue;
    }
    if (!p.contains("center") || !ReadVec3(p["center"], piece.center)) return fail(where, "'center' must be three numbers");
    if (!p.contains("size") || !ReadVec3(p["size"], piece.size)) return fail(where, "'size' must be three numbers");
    if (piece.size.x <= 0 || piece.size.y <= 0 || piece.size.z <= 0) return fail(where, "'size' must be positive");
    if (glm::length(piece.center) > kFarthest) return fail(where, "more than 2 km from the origin");
    if (!ReadAngle(p, "heading", piece.heading) || !ReadAngle(p, "pitch", piece.pitch) ||
        !ReadAngle(p, "bank", piece.bank))
      return fail(where, "angles must be numbers");
    m.pieces.push_back(std::move(piece));
  }
  // Roads are optional. Without them the list stays empty and NearestRoad returns null.
  if (d.contains("roads")) {
    if (!d["roads"].is_array()) return fail("roads", "must be a list");
    int r = 0;
    for (const json& q : d["roads"]) {
      const std::string where = "road " + std::to_string(r++);
      if (!q.is_array() || q.size() != 4) return fail(where, "must be [x, y, z, heading]");
      MapRoadPoint pt;
      // The first three numbers are regrouped into an array so that ReadVec3 can apply its usual
      // checks.
      if (!ReadVec3(json::array({q[0], q[1], q[2]}), pt.position) || !q[3].is_number())
        return fail(where, "must be [x, y, z, heading]");
      pt.heading = q[3].get<float>();
      m.roads.push_back(pt);
    }
  }
  out = std::move(m);
  return true;
}

void FreeRoamMap::Describe(sky::ClassInfo<FreeRoamMap>& c) {
  c.field("map", &FreeRoamMap::map)
      .field("fade", &FreeRoamMap::fade)
      .field("fallDepth", &FreeRoamMap::fallDepth)
      .field("fogStart", &FreeRoamMap::fogStart)
      .field("fogEnd", &FreeRoamMap::fogEnd);
}

void FreeRoamMap::OnDestroy() {
  // Without this check, a map that never changed the fog would overwrite it with the zeros in the
  // saved fields.
  if (!fogSet_) return;
  sky::RenderSettings& rs = world().render();
  rs.fogStart = oldFogStart_;
  rs.fogEnd = oldFogEnd_;
  fogSet_ = false;
}

// Compares squared distances, which order the same as real ones: offsets of (3, 4) give 25 and
// beat (0, 6) with 36. On a tie the earlier road in the file wins. The pointer leads into `desc_`,
// so it must not be kept across a reload.
const MapRoadPoint* FreeRoamMap::NearestRoad(const glm::vec3& position) const {
  const MapRoadPoint* best = nullptr;
  float bestD = std::numeric_limits<float>::max();
  for (const MapRoadPoint& r : desc_.roads) {
    const float dx = r.position.x - position.x, dz = r.position.z - position.z;
    const float d = dx * dx + dz * dz;
    if (d < bestD) {
      bestD = d;
      best = &r;
    }
  }
  return best;
}

void FreeRoamMap::Awake() {
  sky::World& w = world();
  // The default 0 and 0 fail the first test and leave the fog alone. `fogSet_` stops a second
  // Awake from saving the map's own fog as the old values.
  if (fogEnd > fogStart && fogStart >= 0.0f && !fogSet_) {
    sky::RenderSettings& rs = w.render();
    oldFogStart_ = rs.fogStart;
    oldFogEnd_ = rs.fogEnd;
    rs.fogStart = fogStart;
    rs.fogEnd = fogEnd;
    fogSet_ = true;
  }
  // Removes the result of an earlier build, so waking again does not stack a second park on the
  // first.
  if (sky::Transform* old = transform().Find("Built")) w.Destroy(&old->gameObject());
  if (map.empty()) {
    sky::Log::Error("FreeRoamMap on '", gameObject().Path(), "': no map file is set");
    return;
  }
  std::string error;
  if (!LoadMapFile(w.assets().FullPath(map), map, desc_, error)) {
    sky::Log::Error(error);
    return;
  }
  sky::Scene* scene = gameObject().scene();
  auto make = [&](const std::string& name, sky::Transform& under) {
    sky::GameObject* o = w.CreateObject(name, scene);
    o->transform().SetParent(&under, false);
    return o;
  };
  sky::GameObject* root = make("Built", transform());

  // Drawn meshes per group (an island, a bridge), so the renderer can leave
  // out what the camera does not see: the ground, and the pieces that cast a
  // shadow (a shadow map over the whole ground would cost more than it
  // shows); one box collider per solid slab, one mesh collider per strip.
  struct Group {
    sky::GameObject* object = nullptr;
    std::shared_ptr<sky::Mesh> ground, casters;
  };
  std::map<std::string, Group> groups;
  // Starting inverted lets the first point replace both bounds.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  // Counts the colliders made, shared by strips and slabs: a slab, a strip and a slab become
  // Slab0, Strip1 and Slab2.
  int n = 0;
  for (const MapPiece& p : desc_.pieces) {
    Group& g = groups[p.group];
    if (!g.object) {
      g.object = make(p.group, root->transform());
      g.ground = std::make_shared<sky::Mesh>();
      g.casters = std::make_shared<sky::Mesh>();
    }
    sky::Mesh& visual = p.shadow ? *g.casters : *g.ground;
    const glm::quat rot = p.rotation();
    if (p.kind == MapPiece::Kind::Rock) {
      // A rock gets no collider and does not stretch the bounds, so the fall volume is placed by
      // the drivable pieces only.
      Rock(visual, p);
      continue;
    }
    if (p.kind == MapPiece::Kind::Strip) {
      auto solid = std::make_shared<sky::Mesh>();
      Strip(visual, *solid, p);
      sky::GameObject* o = make("Strip" + std::to_string(n++), g.object->transform());
      // The strip's points are already in map coordinates, so its object stays at the group's
      // origin.
      o->AddComponent<sky::MeshCollider>()->mesh = std::move(solid);
      for (const auto& row : p.rows)
        for (const glm::vec3& v : row) {
          lo = glm::min(lo, v);
          hi = glm::max(hi, v);
        }
      continue;
    }
    DrawBox(visual, p, rot);
    // Deco is drawn but ends here, with no collider and no share in the bounds.
    if (p.kind != MapPiece::Kind::Solid) continue;
    sky::GameObject* o = make("Slab" + std::to_string(n++), g.object->transform());
    // DrawBox wrote its vertices in map coordinates, but a box collider knows only its size, so
    // the object itself must carry the centre and rotation for the two to coincide.
    o->transform().localPosition = p.center;
    o->transform().localRotation = rot;
    o->AddComponent<sky::BoxCollider>()->size = p.size;
    // The three bits of `k` choose the signs: 5 is +X, -Y, +Z. Measuring rotated corners keeps the
    // bounds right for a pitched or banked slab.
    for (int k = 0; k < 8; ++k) {
      const glm::vec3 corner = p.center + rot * (p.size * 0.5f * glm::vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1,
                                                                           k & 4 ? 1 : -1));
      lo = glm::min(lo, corner);
      hi = glm::max(hi, corner);
    }
  }
  for (auto& [name, g] : groups) {
    auto* ground = g.object->AddComponent<sky::MeshRenderer>();
    ground->mesh = std::move(g.ground);
    ground->castShadows = false;
    // The casters object is made only when some piece in the group put faces into that mesh.
    if (!g.casters->indices.empty())
      make("Casters", g.object->transform())->AddComponent<sky::MeshRenderer>()->mesh = std::move(g.casters);
  }

  // With no collider made, the bounds are still inverted and could not place a volume.
  if (n > 0) {
    // A fall ends in this volume; the catcher puts the car back on the nearest road.
    sky::GameObject* fall = make("FallZone", root->transform());
    const glm::vec3 mid = (lo + hi) * 0.5f, ext = hi - lo;
    // The box is 10 high, so its centre goes 5 below its top. With the lowest corner at -3 and a
    // fall depth of 12, the top is at -15 and the centre at -20.
    fall->transform().localPosition = {mid.x, lo.y - fallDepth - 5.0f, mid.z};
    auto* box = fall->AddComponent<sky::BoxCollider>();
    box->isTrigger = true;
    // The margin is 300 on each side, so a car that flies off the edge still lands in the volume.
    box->size = {ext.x + 600.0f, 10.0f, ext.z + 600.0f};
    auto* catcher = fall->AddComponent<FallCatcher>();
    catcher->map = this;
    catcher->fade = fade;
  }
  // Reached only after a full build; a missing or faulty map file returns earlier without setting
  // it.
  built_ = true;
}

}  // namespace skyramp
