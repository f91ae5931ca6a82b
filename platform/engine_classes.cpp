// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's component classes under the names scene files use.
#include "platform/engine_classes.h"

#include "platform/audio.h"
#include "platform/class_info.h"
#include "platform/color_picker.h"
#include "platform/effects.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "platform/service_panel.h"
#include "platform/steering_wheel.h"
#include "platform/text_field.h"
#include "platform/ui.h"

namespace sky {

void RegisterEngineClasses() {
  // Add keeps the first registration of a type, so a second call changes nothing.
  ClassRegistry& r = ClassRegistry::Get();
  r.Add<Rect>("Rect");
  r.Add<Canvas>("Canvas");
  r.Add<Text>("Text");
  r.Add<Image>("Image");
  r.Add<Button>("Button");
  r.Add<Slider>("Slider");
  r.Add<TextField>("TextField");
  r.Add<PointerEvents>("PointerEvents");
  r.Add<BackButton>("BackButton");
  r.Add<ButtonSound>("ButtonSound");
  r.Add<BackKeyBlocker>("BackKeyBlocker");
  r.Add<SteeringWheelControl>("SteeringWheelControl");
  r.Add<Animator>("Animator");
  r.Add<ColorPicker>("ColorPicker");
  r.Add<AudioSource>("AudioSource");
  RegisterPhysicsClasses();
  r.Add<MeshRenderer>("MeshRenderer");
  r.Add<Camera>("Camera");
  r.Add<Light>("Light");
  r.Add<ParticleSystem>("ParticleSystem");
  r.Add<SkidMarks>("SkidMarks");
  r.Add<SpeedLines>("SpeedLines");
  r.Add<ServicePanel>("ServicePanel");
}

}  // namespace sky
