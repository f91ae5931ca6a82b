// The one object through which every scene shows adverts. It lives in the
// first scene, survives every scene change and is reached through Instance().
// The advert networks arrive with the ad-mediation work; until then the
// banner operations only keep the shown flags and ShowSequence shows nothing.
#pragma once

#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class AdManager : public sky::Behaviour {
 public:
  // The live manager: finds one in the loaded scenes when none is recorded,
  // keeps it across scene changes and initialises it. Null (calls do
  // nothing) when no scene has one.
  static sky::Ref<AdManager> Instance(sky::World& world);
  static inline sky::Ref<AdManager> instance;

  void Awake() override;

  void initialize();
  // Release-date check for banners: true once adverts may be shown.
  bool ShowAdsForTimeCheck();
  void ShowBanner();
  void HideBanner();
  void ShowBanner02();
  void HideBanner02();
  void ShowAdmobBannerRectangle();
  void HideAdmobBannerRectangle();
  void ShowSequence(int sequenceId);

  bool initialized = false;
  // What is on screen; the banners themselves come with the ad networks.
  bool isShowingBanner = false;
  bool isShowingBanner02 = false;
  bool isShowingRectangle = false;

  static void Describe(sky::ClassInfo<AdManager>& c);
};

}  // namespace skyramp
