// SPDX-License-Identifier: GPL-3.0-or-later
// Switches a second camera (the back view) on and off from a flag that scene
// objects set; the camera is off from the start.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class BackCameraView : public sky::Behaviour {
 public:
  bool isCamera = false;  // the back camera is on
  static inline sky::Ref<BackCameraView> instance;

  void Start() override;
  void Update() override;

  static void Describe(sky::ClassInfo<BackCameraView>& c);
};

}  // namespace skyramp
