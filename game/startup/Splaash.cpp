/*
 * Prepares the menu music at the stored volume, then loads "Main" after a fixed wait that runs as
 * a coroutine, so Start itself returns at once.
 */
#include "game/startup/Splaash.h"

#include "game/monetisation/AdManager.h"
#include "game/startup/music_player.h"
#include "platform/profile_store.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace skyramp {

void Splaash::Start() {
  instance = this;
  sky::ProfileStore& prefs = world().store();
  // The default is written only when the key is missing, so a volume the player chose is kept,
  // even 0.
  if (!prefs.HasKey("Music")) prefs.SetFloat("Music", 0.5f);
  KeepOrDropMusic(world(), music, created);
  SetMusicVolume(music, prefs.GetFloat("Music"));
  StartCoroutine(Play());
  // This banner does not look at AdvertsOn.
  if (AdManager* ads = AdManager::Instance(world()).get(); ads && ads->ShowAdsForTimeCheck())
    ads->ShowAdmobBannerRectangle();
}

sky::Routine Splaash::Play() {
  // Counts real time, so a changed or stopped game clock doesn't lengthen the splash.
  co_await sky::WaitForSecondsRealtime(1.2f);
  world().scenes().LoadAsync("Main");
}

void Splaash::Describe(sky::ClassInfo<Splaash>& c) {
  c.field("music", &Splaash::music).field("created", &Splaash::created);
}

}  // namespace skyramp
