#include "game/monetisation/TestScript.h"

#include "game/monetisation/AdManager.h"

namespace skyramp {

void TestScript::ShowFBBanner() { AdManager::Instance(world())->ShowAdmobBannerRectangle(); }
void TestScript::HideFBBanner() { AdManager::Instance(world())->HideAdmobBannerRectangle(); }
void TestScript::ShowBanner() { AdManager::Instance(world())->ShowBanner02(); }
void TestScript::HideBanner() { AdManager::Instance(world())->HideBanner02(); }
void TestScript::Showint() { AdManager::Instance(world())->ShowSequence(0); }

void TestScript::Describe(sky::ClassInfo<TestScript>& c) {
  c.method("ShowFBBanner", &TestScript::ShowFBBanner)
      .method("HideFBBanner", &TestScript::HideFBBanner)
      .method("ShowBanner", &TestScript::ShowBanner)
      .method("HideBanner", &TestScript::HideBanner)
      .method("Showint", &TestScript::Showint);
}

}  // namespace skyramp
