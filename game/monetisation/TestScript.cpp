/*
 * Passes each button of the advert test panel on to the run's AdManager. Every handler goes
 * through WithAds, which looks the manager up anew on each press, so no pointer to it is kept
 * between presses. Describe publishes the handlers under fixed names, by which a scene's buttons
 * can reach them.
 */
#include "game/monetisation/TestScript.h"

#include "game/monetisation/AdManager.h"
#include "game/monetisation/adverts.h"

namespace skyramp {

namespace {
// The run-long advert manager may be absent (a scene opened on its own): nothing happens then.
template <typename F>
void WithAds(sky::World& world, F f) {
  // The call runs at once, inside this block, so `ads` is not held once the press has been
  // handled.
  if (AdManager* ads = AdManager::Instance(world).get()) f(*ads);
}
}  // namespace

void TestScript::ShowFBBanner() {
  WithAds(world(), [](AdManager& a) { a.ShowAdmobBannerRectangle(); });
}
void TestScript::HideFBBanner() {
  WithAds(world(), [](AdManager& a) { a.HideAdmobBannerRectangle(); });
}
void TestScript::ShowBanner() {
  WithAds(world(), [](AdManager& a) { a.ShowBanner02(); });
}
void TestScript::HideBanner() {
  WithAds(world(), [](AdManager& a) { a.HideBanner02(); });
}
void TestScript::Showint() {
  WithAds(world(), [](AdManager& a) { a.ShowSequence(AdSequenceId::Garage); });
}

void TestScript::Describe(sky::ClassInfo<TestScript>& c) {
  c.method("ShowFBBanner", &TestScript::ShowFBBanner)
      .method("HideFBBanner", &TestScript::HideFBBanner)
      .method("ShowBanner", &TestScript::ShowBanner)
      .method("HideBanner", &TestScript::HideBanner)
      .method("Showint", &TestScript::Showint);
}

}  // namespace skyramp
