/*
 * Implements the shared visibility, index and click-sound helpers, which tolerate null references
 * and replace out-of-range indices instead of failing.
 */
#include "game/helpers.h"

#include "platform/audio.h"
#include "platform/profile_store.h"
#include "platform/world.h"

namespace skyramp {

void SetShown(const sky::Ref<sky::GameObject>& object, bool shown) {
  if (sky::GameObject* o = object.get()) o->SetActive(shown);
}

int ClampIndex(int value, int count, std::string_view what) {
  if (count <= 0) {
    sky::Log::Error(what, " ", value, " picks from an empty list; using 0");
    return 0;
  }
  if (value >= 0 && value < count) return value;
  // Here 7 in a list of 5 becomes 4 and -2 becomes 0, whereas IndexOrFirst turns both into 0.
  const int clamped = value < 0 ? 0 : count - 1;
  sky::Log::Error(what, " ", value, " is outside 0..", count - 1, "; using ", clamped);
  return clamped;
}

int IndexOrFirst(int value, size_t count, std::string_view what, const sky::Component& owner) {
  // The sign is tested before the cast, because a negative value would turn into a huge size_t.
  if (value >= 0 && static_cast<size_t>(value) < count) return value;
  sky::Log::Error(owner.gameObject().Path(), ": stored ", what, " ", value,
                  " is outside its list (", count, " entries); using 0");
  return 0;
}

void PlayClickSound(sky::World& world, const sky::Ref<sky::GameObject>& holder) {
  if (world.store().GetInt("Sound") != 1) return;
  if (sky::GameObject* o = holder.get())
    if (auto* source = o->GetComponent<sky::AudioSource>()) {
      // Unmuted first, or a source left muted would play without being heard.
      source->mute = false;
      source->Play();
    }
}

}  // namespace skyramp
