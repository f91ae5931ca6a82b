// SPDX-License-Identifier: GPL-3.0-or-later
// Level prop: scrolls the texture of its object's material with game time
// (conveyor roads, flowing signs).
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace sky {
class MeshRenderer;
class Material;
}  // namespace sky

namespace skyramp {

class ScrollTexture : public sky::Behaviour {
 public:
  float m_XValue = 0.0f;  // texture widths per second
  float m_YValue = 0.0f;
  sky::Ref<sky::MeshRenderer> m_mesh;  // the object's renderer, found when created

  void Awake() override;
  void Update() override;
  static void Describe(sky::ClassInfo<ScrollTexture>& c);

 private:
  sky::Material* own_ = nullptr;  // this renderer's copy of its material
};

}  // namespace skyramp
