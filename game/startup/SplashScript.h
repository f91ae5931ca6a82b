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
  // The running splash; the main menu reaches the music player through it.
  static inline sky::Ref<SplashScript> instance;

  void Start() override;
  void Update() override;
  sky::Routine LoadMainDelayed();

  static void Describe(sky::ClassInfo<SplashScript>& c);
};

}  // namespace skyramp
