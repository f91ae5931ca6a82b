#include "game/startup/LevelMusic.h"

#include <algorithm>

#include "game/startup/SplashScript.h"
#include "platform/audio.h"
#include "platform/profile_store.h"
#include "platform/world.h"

namespace skyramp {

void LevelMusic::Start() {
  if (sky::GameObject* menu = SplashScript::instanceMusic.get())
    if (auto* src = menu->GetComponent<sky::AudioSource>(); src && !src->mute) {
      src->mute = true;  // muted, not stopped: it picks up where it was on the way back
      held_ = menu;
    }
  const sky::ProfileStore& prefs = world().store();
  // A level opened on its own (no splash wrote the setting) plays at the splash's default.
  const float volume =
      std::clamp(prefs.HasKey("Music") ? prefs.GetFloat("Music") : 0.5f, 0.0f, 1.0f);
  if (auto* src = GetComponent<sky::AudioSource>()) {
    src->volume = volume;
    if (volume > 0.0f && src->clip && !src->isPlaying()) src->Play();
  }
}

void LevelMusic::OnDestroy() {
  if (sky::GameObject* menu = held_.get())
    if (auto* src = menu->GetComponent<sky::AudioSource>()) src->mute = false;
}

void LevelMusic::Describe(sky::ClassInfo<LevelMusic>&) {}

}  // namespace skyramp
