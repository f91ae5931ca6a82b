// SPDX-License-Identifier: GPL-3.0-or-later
// The intro of a driving scene: keeps the driving camera and the driving
// controls off for `timer` whole seconds while a sprite pulses, then hands
// over to the driving camera and removes itself. On the guided first run the
// hand-over also raises the first driving hint at a slowed game time.
#pragma once

#include <string>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace skyramp {

class SceneCameraRotator : public sky::Behaviour {
 public:
  float timer = 3.0f;                  // whole seconds; counted down once a second
  sky::Ref<sky::GameObject> _sprite;   // pulses (Image or MeshRenderer colour)
  sky::Ref<sky::GameObject> drivingCamera;
  std::string canvasTag = "DrivingControls";  // the tag of the driving controls' canvas
  sky::Ref<sky::GameObject> canvas;           // found at start by that tag
  bool isFade = true;  // the sprite fades out next

  void Start() override;

  sky::Routine Timer();
  sky::Routine fadeIn();
  sky::Routine fadeOut();
  sky::Routine FadeTo(float aValue, float aTime);

  static void Describe(sky::ClassInfo<SceneCameraRotator>& c);

 private:
  void SetCamera(bool on);
  float SpriteAlpha() const;
  void SetSpriteAlpha(float a);
};

}  // namespace skyramp
