/*
 * Start does the scene's one-off setup and launches a coroutine that loads "Main", while Update
 * moves the progress bar frame by frame. The two share no state, so a full bar neither triggers
 * nor delays the scene change.
 */
#include "game/startup/SplashScript.h"

#include "game/monetisation/AdManager.h"
#include "game/monetisation/adverts.h"
#include "game/startup/music_player.h"
#include "game/startup/progress_bar.h"
#include "platform/profile_store.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace skyramp {

void SplashScript::Start() {
  instance = this;
  sky::ProfileStore& prefs = world().store();
  if (AdvertsOn(prefs)) {
    if (AdManager* ads = AdManager::Instance(world()).get()) {
      ads->ShowAdmobBannerRectangle();
      ads->HideBanner02();
      if (ads->ShowAdsForTimeCheck()) ads->ShowBanner();
    }
  }
  // Must run before the GetFloat below. Testing for the key rather than the value keeps a saved
  // volume of 0 as it is.
  if (!prefs.HasKey("Music")) prefs.SetFloat("Music", 0.5f);
  KeepOrDropMusic(world(), music, created);
  instanceMusic = created ? sky::Ref<sky::GameObject>() : music;
  SetMusicVolume(music, prefs.GetFloat("Music"));
  ApplySoundVolume(world());
  StartCoroutine(LoadMainDelayed());
  world().render().SetSleepTimeout(sky::RenderSettings::kNeverSleep);
}

void SplashScript::Update() { AdvanceProgress(slider, ProgressText, world().time().deltaTime); }

sky::Routine SplashScript::LoadMainDelayed() {
  // Real time, whereas the bar runs on scaled time: at normal speed it has gained about 60 % when
  // the load begins.
  co_await sky::WaitForSecondsRealtime(6.0f);
  world().scenes().LoadAsync("Main");
}

void SplashScript::Describe(sky::ClassInfo<SplashScript>& c) {
  c.field("created", &SplashScript::created)
      .field("slider", &SplashScript::slider)
      .field("ProgressText", &SplashScript::ProgressText)
      .field("music", &SplashScript::music);
}

}  // namespace skyramp
