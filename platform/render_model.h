// SPDX-License-Identifier: GPL-3.0-or-later
// What the renderer draws: meshes on objects, cameras with viewports, and the
// directional light. Pure data; the device layer turns it into GL calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/assets.h"
#include "platform/class_info.h"

namespace sky {

// Flat-shaded triangles with a colour per vertex (multiplied by the material).
struct Mesh {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec4> colors;
  std::vector<glm::vec2> uvs;     // may be empty
  std::vector<uint32_t> indices;  // triangles
  // Where sub-meshes 1, 2, ... start in `indices` (ascending); empty: one
  // sub-mesh. Sub-mesh i is drawn with material slot i of its renderer.
  std::vector<uint32_t> subMeshStarts;
  uint64_t version = 0;  // bump after editing, so the GPU copy is refreshed
  // Every face is wound counter-clockwise from the side it is seen from and
  // is never seen from behind, though the surface may not close (a road with
  // rails on its deck): a renderer may skip its back faces.
  bool seenFromOutside = false;
  size_t triangleCount() const { return indices.size() / 3; }
  int subMeshCount() const { return 1 + static_cast<int>(subMeshStarts.size()); }
  // The index range [first, end) of sub-mesh i (empty when out of range).
  void SubMeshRange(int i, size_t& first, size_t& end) const;
  // The triangles added from now on make the next sub-mesh.
  void BeginSubMesh() { subMeshStarts.push_back(static_cast<uint32_t>(indices.size())); }
  void Clear();
  // Whether the triangles of sub-mesh i close a surface with every face wound
  // counter-clockwise seen from outside: each edge is met once in each
  // direction (corners matched by position) and the volume is positive. Seen
  // from outside, such a surface never shows a back face, so a renderer may
  // skip them. Faces meeting at a T-junction, a gap or a flipped face say no.
  bool ClosesOutward(int i) const;
};

// One object's own colour for one material slot, over the shared material's:
// painting a car sets this on its renderer, never on the material others use.
struct SlotPaint {
  int slot = 0;
  glm::vec4 color{1.0f};
};
template <>
struct FieldTraits<SlotPaint> {
  static bool Read(SlotPaint& v, const nlohmann::json& j, LoadContext& ctx, std::string& err);
  static nlohmann::json Write(const SlotPaint& v);
};

// Built-in shapes by name: "box", "cylinder", "sphere", "plane", "wedge"
// (unit sized, centred on the origin; the plane lies in XZ).
std::shared_ptr<const Mesh> BuiltinMesh(const std::string& shape);

class MeshRenderer : public Component {
 public:
  std::string shape;                 // a built-in shape, used when `mesh` is null
  std::shared_ptr<const Mesh> mesh;  // a mesh made in code (roads, car bodies)
  Material* material = nullptr;      // slot 0; shared; null: white
  std::vector<Material*> materials;  // slots 1, 2, ... (a wheel's rim); shared
  std::vector<SlotPaint> paint;      // this object's own slot colours
  glm::vec4 color{1.0f};             // multiplied with every slot's colour
  bool castShadows = true;

  const Mesh* ResolvedMesh() const;
  // Slots: one per material given, and at least one per sub-mesh.
  int slotCount() const;
  Material* SlotMaterial(int slot) const;
  // The colour slot `slot` shows on this object: its own paint, else the
  // material's, else white.
  glm::vec4 SlotColor(int slot) const;
  // Paints one slot of this object only; false (and logged) for a slot it does not have.
  bool SetSlotColor(int slot, const glm::vec4& c);
  static void Describe(ClassInfo<MeshRenderer>& c);
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height as fractions of the screen
  int depth = 0;  // higher draws later (on top)
  bool clearSky = true;  // false: draw over what earlier cameras drew (only clear depth)
  bool enabled = true;

  // The camera's maths, shared by the renderer and by code that asks where
  // something shows on screen. `pose` is the camera object's world matrix
  // (its scale is ignored); the view mirrors the game's +Z forward into GL's
  // convention, so clip space is GL's: x right, y up, visible depth -1..1.
  static glm::mat4 View(const glm::mat4& pose);
  // `fieldOfView` is kept down to a 4:3 window; a narrower one keeps that
  // window's horizontal field of view instead.
  static constexpr float kNarrowestFullView = 4.0f / 3.0f;
  glm::mat4 Projection(float aspect) const;

  static void Describe(ClassInfo<Camera>& c);
};

class Light : public Component {
 public:
  glm::vec4 color{1.0f, 0.97f, 0.9f, 1.0f};
  float intensity = 1.0f;  // the game dims and brightens it
  static void Describe(ClassInfo<Light>& c);
};

// Where a moving body should be drawn this frame: the physics layer sets the
// provider; the renderer asks it for objects that have a rigid body.
class PoseInterpolator {
 public:
  virtual ~PoseInterpolator() = default;
  // True (and the pose) when `object` moves with physics.
  virtual bool InterpolatedPose(const GameObject& object, float alpha, glm::vec3& position,
                                glm::quat& rotation) const = 0;
};

}  // namespace sky
