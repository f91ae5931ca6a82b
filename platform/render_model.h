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
  std::vector<glm::vec2> uvs;        // may be empty
  std::vector<uint32_t> indices;     // triangles
  uint64_t version = 0;              // bump after editing, so the GPU copy is refreshed
  size_t triangleCount() const { return indices.size() / 3; }
  void Clear();
};

// Built-in shapes by name: "box", "cylinder", "sphere", "plane", "wedge"
// (unit sized, centred on the origin; the plane lies in XZ).
std::shared_ptr<const Mesh> BuiltinMesh(const std::string& shape);

class MeshRenderer : public Component {
 public:
  std::string shape;                   // a built-in shape, used when `mesh` is null
  std::shared_ptr<const Mesh> mesh;    // a mesh made in code (roads, car bodies)
  Material* material = nullptr;        // shared; null: white
  glm::vec4 color{1.0f};               // multiplied with the material colour
  bool castShadows = true;

  const Mesh* ResolvedMesh() const;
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
