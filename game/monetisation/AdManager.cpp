#include "game/monetisation/AdManager.h"

#include "platform/world.h"

namespace skyramp {

sky::Ref<AdManager> AdManager::Instance(sky::World& world) {
  if (!instance) {
    if (AdManager* found = world.FindObjectOfType<AdManager>()) {
      instance = found;
      world.DontDestroyOnLoad(&found->gameObject());
    }
  }
  if (instance) instance->initialize();
  return instance;
}

void AdManager::Awake() {
  // First copy wins: a manager placed in a later scene removes itself.
  if (instance && instance.get() != this) {
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  world().DontDestroyOnLoad(&gameObject());
}

void AdManager::initialize() { initialized = true; }

// No ad network is wired yet: banners only keep their shown flags, and the
// release-date check lets them through.
bool AdManager::ShowAdsForTimeCheck() { return true; }
void AdManager::ShowBanner() { isShowingBanner = true; }
void AdManager::HideBanner() { isShowingBanner = false; }
void AdManager::ShowBanner02() { isShowingBanner02 = true; }
void AdManager::HideBanner02() { isShowingBanner02 = false; }
void AdManager::ShowAdmobBannerRectangle() { isShowingRectangle = true; }
void AdManager::HideAdmobBannerRectangle() { isShowingRectangle = false; }
void AdManager::ShowSequence(int /*sequenceId*/) {}

void AdManager::Describe(sky::ClassInfo<AdManager>& c) {
  c.method("ShowBanner", &AdManager::ShowBanner)
      .method("HideBanner", &AdManager::HideBanner)
      .method("ShowBanner02", &AdManager::ShowBanner02)
      .method("HideBanner02", &AdManager::HideBanner02)
      .method("ShowAdmobBannerRectangle", &AdManager::ShowAdmobBannerRectangle)
      .method("HideAdmobBannerRectangle", &AdManager::HideAdmobBannerRectangle)
      .method("ShowSequence", &AdManager::ShowSequence);
}

}  // namespace skyramp
