/*
 * Decides whether a scene's music object outlives it, and sets music volume on that object's audio
 * source but effects volume on the world's mixer.
 */
#include "game/startup/music_player.h"

#include <algorithm>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/profile_store.h"
#include "platform/world.h"

namespace skyramp {

void KeepOrDropMusic(sky::World& world, const sky::Ref<sky::GameObject>& music, bool created) {
  if (!music) {
    sky::Log::Warn("splash: no music object is set");
    return;
  }
  if (created)
    world.Destroy(music.get());
  else
    world.DontDestroyOnLoad(music.get());
}

void SetMusicVolume(const sky::Ref<sky::GameObject>& music, float volume) {
  // A missing object or audio source is skipped silently, so callers need not check first.
  if (sky::GameObject* m = music.get()) {
    if (auto* source = m->GetComponent<sky::AudioSource>()) source->volume = volume;
  }
}

void ApplySoundVolume(sky::World& world) {
  const sky::ProfileStore& prefs = world.store();
  // HasKey tells a stored 0, which silences effects, from a key never written; a stored 1.4 is
  // clamped to 1.
  world.audio().effectsVolume = prefs.HasKey("Sound") ? std::clamp(prefs.GetFloat("Sound"), 0.0f, 1.0f) : 1.0f;
}

}  // namespace skyramp
