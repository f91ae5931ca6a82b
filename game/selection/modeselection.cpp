/*
 * Runs a menu screen whose exits all end in a scene load. Start fills two counters from the stored
 * profile and schedules Tutstats, which may show a hint and move "TutStates" from 4 to 5;
 * SceneLoad and Create look for that 5 to take the hint down again. SceneLoad alone waits before
 * loading, while the other exits load at once. OnSceneLoadFailed removes the loading panel that
 * SceneLoad or FreeMode put up.
 */
#include "game/selection/modeselection.h"

#include "game/garage/menu_util.h"
#include "game/helpers.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/adverts.h"
#include "platform/profile_store.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

void modeselection::Start() {
  MenuEntryBanners(world());
  world().render().SetSleepTimeout(sky::RenderSettings::kNeverSleep);
  const sky::ProfileStore& prefs = world().store();
  Pick(upperlayerText, 0, "upperlayerText", *this)->text = sky::FormatCount(prefs.GetInt("earn"));
  Pick(upperlayerText, 1, "upperlayerText", *this)->text = sky::FormatCount(prefs.GetInt("Score"));
  Invoke(&modeselection::Tutstats, 0.5f);
}

// The next screen could not be opened: the player stays here, not under the overlay.
void modeselection::OnSceneLoadFailed(std::string_view) { SetShown(loading, false); }

// Passes only at exactly 4 and stores 5 at once, so a later visit returns early and the hint is
// not shown again.
void modeselection::Tutstats() {
  sky::ProfileStore& prefs = world().store();
  if (prefs.GetInt("TutStates") != 4) return;
  SetShown(Tutstates, true);
  prefs.SetInt("TutStates", 5);
}

void modeselection::SceneLoad(const std::string& sceneStatus) {
  const sky::ProfileStore& prefs = world().store();
  if (prefs.GetInt("TutStates") == 5) SetShown(Tutstates, false);
  // The advert sequence needs a value above 15: a profile at 15 still goes on without one, at 16
  // it gets one.
  if (AdvertsOn(prefs) && prefs.GetInt("TutStates") > 15) {
    if (AdManager* ads = AdManager::Instance(world()).get())
      ads->ShowSequence(AdSequenceId::ToLevelGrid);
  }
  SetShown(loading, true);
  // Real time: the wait ends even while the game is paused.
  StartCoroutine(LoadAfterRealSeconds(sceneStatus, 4.0f));
}

// The name is taken by value because the coroutine outlives the call that started it; a reference
// could dangle by the end of the wait.
sky::Routine modeselection::LoadAfterRealSeconds(std::string scene, float seconds) {
  co_await sky::WaitForSecondsRealtime(seconds);
  world().scenes().Load(scene);
}

// A scheduled call cannot carry the scene name that SceneLoad needs, so this
// opens nothing; no button of the scenes uses it.
void modeselection::levelselectionMode() {}

void modeselection::FreeMode() {
  SetShown(loading, true);
  world().scenes().Load(4);
}

void modeselection::Create() {
  const sky::ProfileStore& prefs = world().store();
  if (prefs.GetInt("TutStates") == 5) SetShown(Tutstates, false);
  world().scenes().Load("MyTracks");
}

void modeselection::back() {
  world().scenes().Load("Main");
}

// Tutstats is not registered: Start schedules it through its member pointer, not by name.
void modeselection::Describe(sky::ClassInfo<modeselection>& c) {
  c.field("upperlayerText", &modeselection::upperlayerText)
      .field("loading", &modeselection::loading)
      .field("Tutstates", &modeselection::Tutstates)
      .method("SceneLoad", &modeselection::SceneLoad)
      .method("levelselectionMode", &modeselection::levelselectionMode)
      .method("FreeMode", &modeselection::FreeMode)
      .method("Create", &modeselection::Create)
      .method("back", &modeselection::back);
}

}  // namespace skyramp
