// SPDX-License-Identifier: GPL-3.0-or-later
// The render model's data: the built-in low-poly shapes and the scene
// descriptions of mesh renderers, cameras and the light.
#include "platform/render_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/log.h"

namespace sky {

// A mesh field: scenes may name a built-in shape; meshes made in code are
// copied by Instantiate like any other field and dumped as a summary.
template <>
struct FieldTraits<std::shared_ptr<const Mesh>> {
  static bool Read(std::shared_ptr<const Mesh>& v, const nlohmann::json& j, LoadContext&,
                   std::string& err) {
    // A null clears the field, after which ResolvedMesh falls back to `shape`.
    if (j.is_null()) {
      v = nullptr;
      return true;
    }
    if (j.is_string()) {
      // An unknown name yields null here and falls through to the same error as a value that is no
      // string; `v` keeps what it had.
      if (auto m = BuiltinMesh(j.get<std::string>())) {
        v = std::move(m);
        return true;
      }
    }
    err = "expected the name of a built-in shape (box, cylinder, sphere, plane, wedge)";
    return false;
  }
  static nlohmann::json Write(const std::shared_ptr<const Mesh>& v) {
    if (!v) return nullptr;
    // Compares pointers, not geometry. That works because BuiltinMesh hands out the same cached
    // object for a name each time; a copy of the box would be written as generated.
    for (const char* shape : {"box", "cylinder", "sphere", "plane", "wedge"})
      if (BuiltinMesh(shape) == v) return shape;
    return "generated (" + std::to_string(v->triangleCount()) + " triangles)";
  }
};

namespace {

// Appends one flat face (a convex polygon, counter-clockwise seen from outside).
void AddFace(Mesh& m, std::initializer_list<glm::vec3> corners,
             std::initializer_list<glm::vec2> uvs = {}) {
  const auto* c = corners.begin();
  // The first three corners set the normal for the whole face, so they must not lie on one line:
  // the cross product would be zero and could not be normalised. For the box's +Z face the edges
  // (1,0,0) and (1,1,0) give (0,0,1), pointing outward.
  const glm::vec3 n = glm::normalize(glm::cross(c[1] - c[0], c[2] - c[0]));
  // Taken before the corners are added, so the indices below point at this face's own vertices.
  // Faces share no vertices, which is what keeps each one flat-shaded.
  const auto base = static_cast<uint32_t>(m.positions.size());
  const auto* uv = uvs.begin();
  for (size_t i = 0; i < corners.size(); ++i) {
    m.positions.push_back(c[i]);
    m.normals.push_back(n);
    m.colors.emplace_back(1.0f);
    // Texture coordinates count only when there is one per corner. Otherwise zeros go in, so `uvs`
    // stays as long as `positions`.
    m.uvs.push_back(uvs.size() == corners.size() ? uv[i] : glm::vec2(0.0f));
  }
  // A fan around the first corner: four corners give (0,1,2) and (0,2,3), three give a single
  // triangle.
  for (uint32_t i = 1; i + 1 < corners.size(); ++i) {
    m.indices.push_back(base);
    m.indices.push_back(base + i);
    m.indices.push_back(base + i + 1);
  }
}

std::shared_ptr<Mesh> MakeBox() {
  auto m = std::make_shared<Mesh>();
  const float h = 0.5f;
  const glm::vec2 q[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  auto face = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    AddFace(*m, {a, b, c, d}, {q[0], q[1], q[2], q[3]});
  };
  face({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // +Z
  face({h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h});  // -Z
  face({h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h});      // +X
  face({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});  // -X
  face({-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h});      // +Y
  face({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // -Y
  return m;
}

std::shared_ptr<Mesh> MakePlane() {
  auto m = std::make_shared<Mesh>();
  const float h = 0.5f;
  // This corner order makes the normal (0,1,0), so the plane faces up and has no underside.
  AddFace(*m, {{-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  return m;
}

// A ramp: a triangular prism rising from y = -0.5 at z = -0.5 to y = 0.5 at z = 0.5.
std::shared_ptr<Mesh> MakeWedge() {
  auto m = std::make_shared<Mesh>();
  const float h = 0.5f;
  // The faces reuse these six corners, so neighbours meet at identical positions, as ClosesOutward
  // requires.
  const glm::vec3 a{-h, -h, -h}, b{h, -h, -h}, c{h, -h, h}, d{-h, -h, h};  // bottom
  const glm::vec3 e{h, h, h}, f{-h, h, h};                                 // top back edge
  AddFace(*m, {a, b, c, d}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});             // bottom (faces down)
  AddFace(*m, {d, c, e, f}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});             // back (+Z)
  AddFace(*m, {b, a, f, e}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});             // slope
  AddFace(*m, {c, b, e});                                                  // +X side
  AddFace(*m, {a, d, f});                                                  // -X side
  return m;
}

std::shared_ptr<Mesh> MakeCylinder() {
  constexpr int kSides = 16;
  auto m = std::make_shared<Mesh>();
  const float r = 0.5f, h = 0.5f;
  auto at = [&](int i, float y) {
    // The angle runs from +Z towards +X: corner 0 lies at z = 0.5 and corner 4, a quarter turn on,
    // at x = 0.5.
    const float a = glm::two_pi<float>() * float(i) / kSides;
    return glm::vec3(r * std::sin(a), y, r * std::cos(a));
  };
  for (int i = 0; i < kSides; ++i) {
    // `u1` comes from i + 1 and not from the wrapped corner number, so the last side runs from
    // 15/16 to 1 instead of back to 0.
    const float u0 = float(i) / kSides, u1 = float(i + 1) / kSides;
    // The last side ends on the first corner itself, so the surface closes exactly.
    const int j = (i + 1) % kSides;
    AddFace(*m, {at(i, -h), at(j, -h), at(j, h), at(i, h)},
            {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}});
  }
  // Caps as fans, so they stay flat-shaded with one normal each.
  for (float y : {h, -h}) {
    const auto base = static_cast<uint32_t>(m->positions.size());
    const glm::vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
    for (int i = 0; i < kSides; ++i) {
      const glm::vec3 p = at(i, y);
      m->positions.push_back(p);
      m->normals.push_back(n);
      m->colors.emplace_back(1.0f);
      m->uvs.emplace_back(p.x + 0.5f, p.z + 0.5f);
    }
    for (uint32_t i = 1; i + 1 < kSides; ++i) {
      m->indices.push_back(base);
      // The bottom cap swaps the last two corners so that its winding agrees with the downward
      // normal set by hand above. Sixteen corners make fourteen triangles per cap.
      m->indices.push_back(y > 0 ? base + i : base + i + 1);
      m->indices.push_back(y > 0 ? base + i + 1 : base + i);
    }
  }
  return m;
}

// A once-subdivided icosahedron: 80 facets, round enough for a low-poly world.
std::shared_ptr<Mesh> MakeSphere() {
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<glm::vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                              {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                              {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  // The twelve corners of an icosahedron, built on the golden ratio `t`, are pulled in to radius
  // 0.5 to match the unit size of the other shapes.
  for (auto& p : v) p = glm::normalize(p) * 0.5f;
  const std::array<std::array<int, 3>, 20> faces = {
      {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
       {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
       {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}}};
  auto m = std::make_shared<Mesh>();
  // The midpoint of an edge is pushed out to the sphere's surface. The two faces on an edge pass
  // its ends in opposite order, but the sum is the same either way, so both get the same corner
  // and no crack opens.
  auto mid = [](glm::vec3 a, glm::vec3 b) { return glm::normalize(a + b) * 0.5f; };
  for (const auto& f : faces) {
    const glm::vec3 a = v[f[0]], b = v[f[1]], c = v[f[2]];
    const glm::vec3 ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
    AddFace(*m, {a, ab, ca});
    AddFace(*m, {ab, b, bc});
    AddFace(*m, {ca, bc, c});
    AddFace(*m, {ab, bc, ca});
  }
  for (size_t i = 0; i < m->positions.size(); ++i) {
    // Replaces the zeros AddFace stored with longitude and latitude: a point straight towards +Z
    // gets (0.5, 0.5), the top gets v = 1.
    const glm::vec3 p = glm::normalize(m->positions[i]);
    m->uvs[i] = {0.5f + std::atan2(p.x, p.z) / glm::two_pi<float>(), 0.5f + p.y * 0.5f};
  }
  return m;
}

}  // namespace

void Mesh::Clear() {
  positions.clear();
  normals.clear();
  colors.clear();
  uvs.clear();
  indices.clear();
  subMeshStarts.clear();
  // A mesh that is refilled has to claim this again, since the new faces may be wound otherwise.
  seenFromOutside = false;
  // Counts on instead of restarting at 0, so a copy made from the old contents can be told to be
  // stale.
  ++version;
}

std::shared_ptr<const Mesh> BuiltinMesh(const std::string& shape) {
  // Built once and shared; scene loads on background threads may ask too.
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> cache;
  static std::vector<std::string> warned;
  // Held while the shape is built as well, so two threads asking for the same name cannot build
  // two meshes; FieldTraits::Write relies on there being one.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(shape); it != cache.end()) return it->second;
  std::shared_ptr<Mesh> made;
  if (shape == "box")
    made = MakeBox();
  else if (shape == "plane")
    made = MakePlane();
  else if (shape == "wedge")
    made = MakeWedge();
  else if (shape == "cylinder")
    made = MakeCylinder();
  else if (shape == "sphere")
    made = MakeSphere();
  if (!made) {
    // Unknown names are not cached, so each lookup comes through here again; the list keeps the
    // log to one line per name.
    if (std::find(warned.begin(), warned.end(), shape) == warned.end()) {
      warned.push_back(shape);
      Log::Warn("render: unknown built-in shape \"", shape,
                "\" (known: box, cylinder, sphere, plane, wedge); nothing is drawn");
    }
    return nullptr;
  }
  made->version = 1;
  cache.emplace(shape, made);
  return made;
}

const Mesh* MeshRenderer::ResolvedMesh() const {
  if (mesh) return mesh.get();
  // Without this an object with neither mesh nor shape would be logged as having an unknown shape.
  if (shape.empty()) return nullptr;
  // The cache keeps built-in meshes alive for the whole process.
  return BuiltinMesh(shape).get();
}

void Mesh::SubMeshRange(int i, size_t& first, size_t& end) const {
  first = end = 0;
  if (i < 0 || i >= subMeshCount()) return;
  // Cuts a start to the size of `indices` and then down to a whole triangle: with 10 indices, 12
  // becomes 9 and 7 becomes 6.
  auto clampTo = [&](size_t v) { return std::min(v, indices.size()) / 3 * 3; };
  // Sub-mesh 0 has no entry of its own, hence the shift by one: starts {6, 18} with 30 indices
  // give [0, 6), [6, 18) and [18, 30).
  first = i == 0 ? 0 : clampTo(subMeshStarts[size_t(i) - 1]);
  end = i + 1 < subMeshCount() ? clampTo(subMeshStarts[size_t(i)]) : indices.size() / 3 * 3;
  // Starts that do not ascend give an empty range, so callers can subtract `first` from `end`
  // without wrapping below zero.
  if (end < first) end = first;
}

bool Mesh::ClosesOutward(int i) const {
  size_t first = 0, end = 0;
  SubMeshRange(i, first, end);
  const size_t n = positions.size();
  // Each edge under its two corners in a fixed order, with +1 or -1 for the
  // way the face runs along it: a closed, consistently wound surface sums
  // every edge to zero.
  using Corner = std::array<uint32_t, 3>;
  struct Edge {
    Corner lo, hi;
    int way;
  };
  // The raw bits give corners an exact match and a strict order for sorting. Nearly equal
  // positions count as different corners, and so do 0.0 and -0.0.
  auto bits = [](const glm::vec3& p) {
    Corner c;
    std::memcpy(c.data(), &p, sizeof c);
    return c;
  };
  std::vector<Edge> edges;
  edges.reserve(end - first);
  double volume = 0.0;
  for (size_t t = first; t + 2 < end; t += 3) {
    const uint32_t v[3] = {indices[t], indices[t + 1], indices[t + 2]};
    if (v[0] >= n || v[1] >= n || v[2] >= n) return false;
    const glm::vec3 a = positions[v[0]], b = positions[v[1]], c = positions[v[2]];
    // It must be left out of the edge list too: an edge from a corner to itself would be entered
    // as -1 with nothing to cancel it.
    if (a == b || b == c || c == a) continue;  // draws nothing
    // Adds six times the signed volume of the tetrahedron between the origin and this triangle. A
    // closed surface wound outward sums to a positive number wherever it lies (6 for the unit
    // box), one wound inward to a negative number.
    volume += glm::dot(glm::dvec3(a), glm::cross(glm::dvec3(b), glm::dvec3(c)));
    for (int k = 0; k < 3; ++k) {
      const Corner from = bits(positions[v[k]]), to = bits(positions[v[(k + 1) % 3]]);
      // A face running A to B enters +1 and its neighbour running B to A enters -1 under the same
      // pair.
      edges.push_back(from < to ? Edge{from, to, 1} : Edge{to, from, -1});
    }
  }
  // Written as a negation so that a NaN volume is refused as well. A flat sheet through the
  // origin, such as the built-in plane, stops here with volume 0.
  if (edges.empty() || !(volume > 0.0)) return false;
  // Brings all entries of one edge together, so the loop below can sum each group in a single
  // pass.
  std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
    return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi;
  });
  for (size_t k = 0; k < edges.size();) {
    int sum = 0;
    size_t j = k;
    for (; j < edges.size() && edges[j].lo == edges[k].lo && edges[j].hi == edges[k].hi; ++j)
      sum += edges[j].way;
    // An edge used by one triangle leaves +1 or -1, which means a gap. Two solids touching along
    // an edge still pass, with +1 +1 -1 -1.
    if (sum != 0) return false;
    k = j;
  }
  return true;
}

bool FieldTraits<SlotPaint>::Read(SlotPaint& v, const nlohmann::json& j, LoadContext& ctx,
                                  std::string& err) {
  if (!j.is_object() || !j.contains("slot") || !j.contains("color")) {
    err = "expected {\"slot\": n, \"color\": colour}";
    return false;
  }
  // Extra keys are refused, so a misspelt one is reported instead of silently ignored.
  for (const auto& [key, value] : j.items())
    if (key != "slot" && key != "color") {
      err = "unknown key '" + key + "'";
      return false;
    }
  if (!FieldTraits<int>::Read(v.slot, j["slot"], ctx, err)) return false;
  // Only the lower bound can be checked here, as the renderer's slot count is not known. On a
  // false return `v` may already hold the new slot.
  if (v.slot < 0) {
    err = "a slot is 0 or more";
    return false;
  }
  return FieldTraits<glm::vec4>::Read(v.color, j["color"], ctx, err);
}

nlohmann::json FieldTraits<SlotPaint>::Write(const SlotPaint& v) {
  return {{"slot", v.slot}, {"color", FieldTraits<glm::vec4>::Write(v.color)}};
}

int MeshRenderer::slotCount() const {
  const Mesh* m = ResolvedMesh();
  // Takes the larger of the two counts: two extra materials on a mesh with one sub-mesh give 3
  // slots, no extra materials on four sub-meshes give 4. Without a mesh there is still slot 0.
  return std::max(1 + static_cast<int>(materials.size()), m ? m->subMeshCount() : 1);
}

Material* MeshRenderer::SlotMaterial(int slot) const {
  if (slot == 0) return material;
  // Slot 1 is materials[0]. The entry itself may be null, which SlotColor shows as white.
  if (slot > 0 && size_t(slot) <= materials.size()) return materials[size_t(slot) - 1];
  return nullptr;
}

glm::vec4 MeshRenderer::SlotColor(int slot) const {
  // The first entry for a slot wins. SetSlotColor changes that same entry, so a new colour shows
  // even when loaded paint lists a slot twice. The renderer's own `color` is not multiplied in
  // here.
  for (const SlotPaint& p : paint)
    if (p.slot == slot) return p.color;
  const Material* m = SlotMaterial(slot);
  return m ? m->color : glm::vec4(1.0f);
}

bool MeshRenderer::SetSlotColor(int slot, const glm::vec4& c) {
  if (slot < 0 || slot >= slotCount()) {
    Log::Warn("render: ", gameObject().name, " has no material slot ", slot, " (it has ",
              slotCount(), "); nothing painted");
    return false;
  }
  for (SlotPaint& p : paint)
    if (p.slot == slot) {
      p.color = c;
      return true;
    }
  paint.push_back(SlotPaint{slot, c});
  return true;
}

void MeshRenderer::Describe(ClassInfo<MeshRenderer>& c) {
  c.field("shape", &MeshRenderer::shape)
      .field("mesh", &MeshRenderer::mesh)
      .field("material", &MeshRenderer::material)
      .field("materials", &MeshRenderer::materials)
      .field("paint", &MeshRenderer::paint)
      .field("color", &MeshRenderer::color)
      .field("castShadows", &MeshRenderer::castShadows);
}

glm::mat4 Camera::View(const glm::mat4& pose) {
  glm::mat4 unscaled(1.0f);
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 axis = glm::vec3(pose[i]);
    // Takes the scale out of each axis: an object scaled by 2 would otherwise see everything at
    // half its distance.
    unscaled[i] = glm::vec4(glm::length(axis) > 1e-6f ? glm::normalize(axis) : glm::vec3(0.0f), 0.0f);
  }
  unscaled[3] = pose[3];
  // The flip comes after the inverse, in camera space: a point 5 ahead at +Z ends at z = -5, where
  // glm::perspective looks. Being a mirror, it also reverses the winding of triangles on screen,
  // which matters to whoever skips back faces.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(unscaled);
}

glm::mat4 Camera::Projection(float aspect) const {
  // Keeps the near plane off zero and the far plane beyond it, as the projection divides by their
  // distance: near 0.3 with far 0.2 is drawn with far 0.4.
  const float n = std::max(nearClip, 0.01f);
  const float f = std::max(farClip, n + 0.1f);
  // Both the widening below and glm::perspective divide by the aspect, so zero, a negative number
  // or NaN is replaced by 1.
  aspect = aspect > 0.0f ? aspect : 1.0f;
  // The limit stays short of 180 degrees, where the tangent of the half angle grows without bound.
  float fov = glm::radians(std::clamp(fieldOfView, 1.0f, 170.0f));
  // A window narrower than 4:3 keeps the sideways view of a 4:3 one and sees
  // more above and below, so a tall window still shows the road in the bends.
  if (aspect < kNarrowestFullView)
    fov = std::min(2.0f * std::atan(std::tan(fov * 0.5f) * kNarrowestFullView / aspect),
                   glm::radians(170.0f));
  // At aspect 1 a field of view of 60 degrees has become about 75.2 by now: tan 30° times 4/3 is
  // 0.77, the tangent of 37.6°.
  return glm::perspective(fov, aspect, n, f);
}

void Camera::Describe(ClassInfo<Camera>& c) {
  c.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("viewport", &Camera::viewport)
      .field("depth", &Camera::depth)
      .field("clearSky", &Camera::clearSky);
}

void Light::Describe(ClassInfo<Light>& c) {
  c.field("color", &Light::color).field("intensity", &Light::intensity);
}

}  // namespace sky
