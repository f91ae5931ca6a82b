// SPDX-License-Identifier: GPL-3.0-or-later
// The world round a course: a sea of clouds below the lowest road, islands or
// peaks on the horizon and the sun's disc. All of it is look only (no
// colliders) and follows the camera, so it reads as far away: the clouds in
// steps of their own pattern (they do not seem to travel with the car), the
// horizon and the sun exactly. Colours follow the sky the level drew, and the
// fog takes the sky's horizon colour, so the clouds melt into the horizon.
// By quality level: Low and below leave the clouds out, Medium draws banks of
// cloud with open sky between, High the whole sea.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/assets.h"
#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/render_model.h"

namespace skyramp {

class Backdrop : public sky::Behaviour {
 public:
  std::string land = "islands";  // "islands" (flat green tops) or "peaks" (spires)
  glm::vec4 cloudTop{1.0f}, cloudBase{0.75f, 0.82f, 0.93f, 1.0f};
  glm::vec4 landTop{0.42f, 0.76f, 0.29f, 1.0f}, landSide{0.69f, 0.54f, 0.35f, 1.0f};
  glm::vec4 sunColor{1.0f, 0.97f, 0.85f, 1.0f};
  sky::Material* far = nullptr;  // unlit and unfogged: the horizon and the sun carry their own haze
  sky::Material* clouds = nullptr;  // fogged per vertex: the clouds cover much of the frame
  bool followTrack = true;  // the clouds sit `cloudDepth` below the lowest road of the level
  float cloudDepth = 45.0f;
  float cloudHeight = -60.0f;  // where there is no track to follow
  int seed = 1;

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  static void Describe(sky::ClassInfo<Backdrop>& c);

  // What is built now, for tests: cloud tiles, horizon pieces, triangles.
  int cloudTiles() const { return int(tiles_.size()); }
  int horizonPieces() const { return horizonPieces_; }
  size_t triangles() const { return triangles_; }
  // 0: horizon and sun only (engine levels 0, 1); 1: cloud banks (2, 3); 2: the sea (4, 5).
  int tier() const { return tier_; }
  static int TierOf(int quality);
  float cloudLevel() const { return cloudY_; }
  static constexpr float kCloudRelief = 26.0f;  // metres from the troughs to the tallest puffs

 private:
  void FindCameras();
  void FindTrackHeight();
  void Rebuild();
  void BuildClouds();
  void BuildHorizon(const glm::vec3& sunDir, const glm::vec3& haze);
  void BuildSun(const glm::vec3& sunDir);
  void Follow();
  sky::GameObject* Part(const std::string& name, sky::Transform* under);

  std::vector<sky::Ref<sky::Camera>> cameras_;
  std::vector<sky::Ref<sky::GameObject>> tiles_;
  sky::Ref<sky::GameObject> clouds_, horizon_, sun_;
  const sky::Material* builtSky_ = nullptr;
  bool built_ = false, heightKnown_ = false;
  int tier_ = -1;
  float cloudY_ = 0.0f;
  int horizonPieces_ = 0;
  size_t triangles_ = 0;
  bool fogSet_ = false;
};

}  // namespace skyramp
