// SPDX-License-Identifier: GPL-3.0-or-later
// The first scene's behaviour: writes the music default, keeps the music
// player for the whole run, shows the splash banners, animates the progress
// bar and loads "Main" after six seconds of real time.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class SplashScript : public sky::Behaviour {
 public:
  bool created = false;  // set: this scene's music object is destroyed instead of kept
  sky::Ref<sky::Image> slider;
  sky::Ref<sky::Text> ProgressText;
  sky::Ref<sky::GameObject> music;
  // The running splash (null once its scene is gone).
  static inline sky::Ref<SplashScript> instance;
  // The music player of the last splash that started. It outlives the splash
  // scene, so the main menu reaches it here rather than through `instance`.
  static inline sky::Ref<sky::GameObject> instanceMusic;

  void Start() override;
  void Update() override;
  sky::Routine LoadMainDelayed();

  static void Describe(sky::ClassInfo<SplashScript>& c);
};

}  // namespace skyramp
