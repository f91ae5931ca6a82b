// SPDX-License-Identifier: GPL-3.0-or-later
// The one object through which every scene shows adverts. It lives in the
// first scene, survives every scene change and is reached through Instance().
// Interstitials and rewarded videos are asked for by sequence (ShowSequence),
// banners directly; a finished rewarded video is handed to the RewardManager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/monetisation/AdMob.h"
#include "game/monetisation/AdSequence.h"
#include "game/monetisation/adverts.h"
#include "platform/app_services.h"
#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

class AdManager : public sky::Behaviour {
 public:
  // The live manager: finds one in the loaded scenes when none is recorded,
  // keeps it across scene changes and initialises it. Null when no scene
  // has one (a scene opened on its own): callers check before calling.
  static sky::Ref<AdManager> Instance(sky::World& world);
  static inline sky::Ref<AdManager> instance;

  // --- scene values -------------------------------------------------------------
  int Day = 0, Month = 0, Year = 0;  // the release date for the banner check
  std::vector<AdSequence> adSequences;  // sequence id = index
  int admobBannerSize = 0, admobBannerPosition = 1;
  int admobBannerSize02 = 0, admobBannerPosition02 = 0;
  int admobBannerRectanglePosition = 4;  // bottom-left
  std::string aSAdmobBannerID, aSAdmobBannerID02, aSAdmobRectangleBannerID, aSAdmobInterstitialID,
      aSAdmobRewardedID, aSQuarnAdsID, FbInterstitialID;

  // --- state --------------------------------------------------------------------
  // Midnight of the release date; the earliest date until the manager starts
  // or when the configured date is not a calendar date.
  sky::LocalDateTime releaseDate{0, 1, 1};
  int currentSeqNum = 0;
  bool isShowingBanner = false, isShowingBanner02 = false, isShowingRectangle = false;
  sky::AdUnit* rewardBasedVideo = nullptr;
  bool initialized = false;
  std::shared_ptr<sky::AdUnit> interstitialAd;  // the second SDK's current interstitial
  bool isLoaded = false, didClose = false;
  std::string admobBannerID, admobBannerID02, admobInterstitialID, quarnAdsID;
  bool initAdmobInterstitial = false;
  std::unique_ptr<AdMob> adMob;

  void Awake() override;
  void Start() override;
  // A video SDK rewarded video gone from the screen without an answer played
  // to its end: its report is on its way.
  void Update() override;
  void OnDestroy() override;

  void initialize();
  void ShowSequence(int sequenceId);  // scenes and tests: an id out of range does nothing
  void ShowSequence(AdSequenceId id) { ShowSequence(static_cast<int>(id)); }
  bool showAdNetwork(AdNetwork network);
  void ShowFailover(AdNetwork current, AdNetwork failOver);
  void ShowDefaultFailover(AdNetwork current);
  void initAdNetwork(AdNetwork network);

  bool ShowAdmobInterstitial();
  void initializeAdmobInterstitial();
  bool ShowQuarnAds();
  void initializeQuarnAds();
  bool ShowQuarnRewardedVideo(const std::string& zone);
  void AdCallbackhandler(sky::VideoResult result);
  bool ShowFbInterstitial();
  void LoadFbInterstitial();
  bool ShowAdmobRewardedVideo();
  void RequestRewardBasedVideo();
  void HandleRewardBasedVideoRewarded(const sky::AdReward& reward);
  void HandleRewardBasedVideoCompleted();
  void HandleRewardBasedVideoClosed();
  void RewardedAdReward();

  bool ShowAdsForTimeCheck();
  void ShowBanner();
  void HideBanner();
  void ShowBanner02();
  void HideBanner02();
  void ShowAdmobBannerRectangle();
  void HideAdmobBannerRectangle();
  void initializeAdmobBanner();
  void initializeAdmobBanner02();
  void initializeAdmobBannerRectangle();

  // Viewings of rewarded adverts that finished but were not credited yet are
  // kept by id, so each viewing pays at most once however often (and however
  // late) its reward is reported.
  bool RewardOwed(uint64_t showId) const;

  static void Describe(sky::ClassInfo<AdManager>& c);

 private:
  AdMob& Wrapper();
  void ComputeReleaseDate();
  void OweReward(uint64_t showId);
  bool TakeReward(uint64_t showId);
  // A rewarded advert the player asked for could not be shown at all.
  void RewardMissed(int why);
  // A rewarded viewing is on screen; it paid (its one report), is due, or missed.
  void ViewingStarted(uint64_t showId);
  void ViewingPaid(uint64_t showId);
  void ViewingDue(uint64_t showId);
  void ViewingMissed(uint64_t showId, int why);
  void OnVideoResult(uint64_t showId, sky::VideoResult result);
  std::vector<uint64_t> owed_;
  uint64_t rewardedShowing_ = 0;    // the main SDK rewarded viewing now on screen
  bool rewardedCompleted_ = false;  // ... played to its end
  uint64_t videoShowing_ = 0;       // the video SDK rewarded viewing not answered yet
};

}  // namespace skyramp
