/*
 * Chooses, shows and follows up adverts from several SDKs behind one object that outlives scene
 * changes. ShowSequence picks the next network of a sequence, tries its fail-over if that shows
 * nothing, and tells the RewardManager when a rewarded request fails. Each rewarded viewing is
 * entered in owed_ under its show id when it appears; SDK reports, or its disappearance from the
 * screen, later mark it paid, due or missed. Taking the id out of owed_ is what allows payment, so
 * a repeated report pays nothing. Banners take a separate path, each with a flag that prevents a
 * second request.
 */
#include "game/monetisation/AdManager.h"

#include <algorithm>
#include <utility>

#include "game/monetisation/RewardManager.h"
#include "platform/ads.h"
#include "platform/app_services.h"
#include "platform/log.h"
#include "platform/world.h"

namespace skyramp {

namespace {

// Kept rewards owed: enough for any number of adverts a player can watch
// before a late report could still arrive.
constexpr size_t kOwedKept = 16;

}  // namespace

sky::Ref<AdManager> AdManager::Instance(sky::World& world) {
  if (!instance) {
    // Covers a call made before the manager's own Awake has recorded it.
    if (AdManager* found = world.FindObjectOfType<AdManager>()) {
      instance = found;
      world.DontDestroyOnLoad(&found->gameObject());
    }
  }
  if (instance) instance->initialize();
  return instance;
}

AdMob& AdManager::Wrapper() {
  // Created on first use, so a call that comes before Awake still gets a wrapper.
  if (!adMob) adMob = std::make_unique<AdMob>(world().ads());
  return *adMob;
}

void AdManager::Awake() {
  // First copy wins: a manager placed in a later scene removes itself.
  if (instance && instance.get() != this) {
    // Returning here leaves the recorded manager, its wrapper and its settings untouched.
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  Wrapper();
  initialize();
  world().DontDestroyOnLoad(&gameObject());
}

void AdManager::Start() {
  sky::World& w = world();
  instance = this;
  initialize();
  w.DontDestroyOnLoad(&gameObject());
  Invoke(&AdManager::LoadFbInterstitial, 2.0f);
  // A plain pointer to a unit the platform's advert service holds; it stays null until Start, and
  // the methods that use it test for that.
  rewardBasedVideo = &w.ads().rewardedVideo();
  RequestRewardBasedVideo();
  sky::Ref<AdManager> self(this);
  // The handlers hold a Ref and test it on each call, because the unit can report when the manager
  // is gone.
  rewardBasedVideo->events.rewarded = [self](const sky::AdReward& r) {
    if (AdManager* m = self.get()) m->HandleRewardBasedVideoRewarded(r);
  };
  rewardBasedVideo->events.completed = [self] {
    if (AdManager* m = self.get()) m->HandleRewardBasedVideoCompleted();
  };
  rewardBasedVideo->events.closed = [self] {
    if (AdManager* m = self.get()) m->HandleRewardBasedVideoClosed();
  };
  ComputeReleaseDate();
}

void AdManager::OnDestroy() {
  if (interstitialAd) interstitialAd->Destroy();
  // Only the recorded manager clears the handlers, so a duplicate being removed cannot cut off the
  // live one's reports.
  if (rewardBasedVideo && instance.get() == this) {
    rewardBasedVideo->events.rewarded = nullptr;
    rewardBasedVideo->events.completed = nullptr;
    rewardBasedVideo->events.closed = nullptr;
  }
}

void AdManager::Update() {
  // Zero means no video SDK viewing awaits an answer, so most frames end here.
  if (!videoShowing_) return;
  const sky::ShowingAdvert* on = world().ads().showing();
  if (on && on->showId == videoShowing_) return;
  // Gone without an answer: a skip or a failure is answered as the video
  // goes, so this one played to its end and its Finished is still coming.
  const uint64_t gone = std::exchange(videoShowing_, 0);
  if (RewardOwed(gone)) ViewingDue(gone);
}

void AdManager::ComputeReleaseDate() {
  // The unset values 0, 0, 0 are no calendar date and so take the second branch.
  if (sky::IsCalendarDate(Year, Month, Day))
    releaseDate = sky::LocalDateTime{Year, Month, Day, 0, 0, 0};
  else
    releaseDate = sky::LocalDateTime{0, 1, 1};  // the earliest date: the banner check always passes
}

void AdManager::initialize() {
  sky::Log::Debug("initialize called...");
  // The ids are copied once; a later change to these aS fields has no effect on the copies. The
  // rectangle and rewarded ids are not copied but read from their aS fields at each request.
  if (initialized) return;
  admobBannerID = aSAdmobBannerID;
  admobBannerID02 = aSAdmobBannerID02;
  admobInterstitialID = aSAdmobInterstitialID;
  quarnAdsID = aSQuarnAdsID;
  initialized = true;
}

// --- sequences ---------------------------------------------------------------------

void AdManager::ShowSequence(int sequenceId) {
  // The size is cast to int before the subtraction: an empty list gives -1 and refuses id 0, where
  // unsigned arithmetic would wrap to a huge limit.
  if (sequenceId < 0 || sequenceId > static_cast<int>(adSequences.size()) - 1) return;
  currentSeqNum = sequenceId;
  AdSequence& s = adSequences[static_cast<size_t>(sequenceId)];
  if (s.adSequence.empty()) return;
  // The position is a field of the sequence, so a value outside the list is brought back to 0
  // before it is used as an index.
  if (s.count < 0 || static_cast<size_t>(s.count) >= s.adSequence.size()) s.count = 0;
  const AdNetwork n = s.adSequence[static_cast<size_t>(s.count)];
  // The fail-over counts too: if either network can reward, the player may be waiting for an
  // answer, and every path that shows nothing must report a miss.
  const bool rewarded = IsRewardedNetwork(n) || IsRewardedNetwork(s.failOver);
  // This returns before the position moves on, so a skipped request leaves the sequence at the
  // same entry.
  if (s.skipFirst && s.IsFirst()) {
    if (rewarded) RewardMissed(RewardManager::NotShown);
    return;
  }
  // The position advances before the show, so a network that fails still uses its turn. With three
  // entries it runs 0, 1, 2, 0. The number logged next is therefore the following position, not
  // the one being shown.
  s.count = (s.count + 1) % static_cast<int>(s.adSequence.size());
  sky::Log::Debug(s.count);
  sky::Log::Debug(AdNetworkName(n));
  bool shown = showAdNetwork(n);
  // The fail-over gets one try, and none when it is the network that has just failed.
  if (!shown && s.failOver != n) shown = showAdNetwork(s.failOver);
  if (!shown && rewarded) RewardMissed(RewardManager::NotShown);
}

bool AdManager::showAdNetwork(AdNetwork network) {
  switch (network) {
    case AdNetwork::ADMOBINTERSTITIAL:
      return ShowAdmobInterstitial();
    case AdNetwork::QUARNADS:
      return ShowQuarnAds();
    case AdNetwork::FACEBOOKINTERSTITIAL:
      return ShowFbInterstitial();
    case AdNetwork::ADMOBREWARDEDVIDEO:
      return ShowAdmobRewardedVideo();
    case AdNetwork::QUARNADSREWARDEDVIDEO:
      return ShowQuarnRewardedVideo("rewardedVideo");
    // True counts as shown, so ShowSequence neither tries the fail-over nor reports a miss.
    default:
      return true;  // EMPTY and the rest use up the turn
  }
}

void AdManager::ShowFailover(AdNetwork current, AdNetwork failOver) {
  if (current != failOver) showAdNetwork(failOver);
}

void AdManager::ShowDefaultFailover(AdNetwork current) {
  // currentSeqNum is the last id ShowSequence accepted, or 0 before the first, and adSequences may
  // be empty, so the range is checked again here.
  if (currentSeqNum < 0 || static_cast<size_t>(currentSeqNum) >= adSequences.size()) return;
  ShowFailover(current, adSequences[static_cast<size_t>(currentSeqNum)].failOver);
}

// Prepares a network without showing anything. Both video SDK entries share one initialisation.
void AdManager::initAdNetwork(AdNetwork network) {
  switch (network) {
    case AdNetwork::ADMOBINTERSTITIAL:
      initializeAdmobInterstitial();
      break;
    case AdNetwork::QUARNADS:
    case AdNetwork::QUARNADSREWARDEDVIDEO:
      initializeQuarnAds();
      break;
    case AdNetwork::FACEBOOKINTERSTITIAL:
      LoadFbInterstitial();
      break;
    case AdNetwork::ADMOBREWARDEDVIDEO:
      RequestRewardBasedVideo();
      break;
    default:
      break;
  }
}

// --- the main SDK's interstitial ------------------------------------------------------

bool AdManager::ShowAdmobInterstitial() {
  initializeAdmobInterstitial();
  return Wrapper().ShowInterstitial();
}

void AdManager::initializeAdmobInterstitial() {
  // Only the first call sends a request from here; later shows go straight to the wrapper.
  if (initAdmobInterstitial) return;
  Wrapper().RequestInterstitial(admobInterstitialID);
  initAdmobInterstitial = true;
}

// --- the video SDK --------------------------------------------------------------------------

void AdManager::initializeQuarnAds() {
  sky::AdNetworks& ads = world().ads();
  // The initialised check makes this cheap to call before every plain video.
  if (ads.VideoIsSupported() && !ads.VideoIsInitialized()) ads.VideoInitialize(quarnAdsID);
}

bool AdManager::ShowQuarnAds() {
  initializeQuarnAds();
  sky::AdNetworks& ads = world().ads();
  // Returning false lets ShowSequence go on to the fail-over.
  if (!ads.VideoIsSupported() || !ads.VideoIsReady()) return false;
  ads.VideoShow({}, nullptr);  // plain videos never reward
  return true;
}

bool AdManager::ShowQuarnRewardedVideo(const std::string& zone) {
  sky::AdNetworks& ads = world().ads();
  if (!ads.VideoIsReady(zone)) return false;
  sky::Ref<AdManager> self(this);
  // The callback is built before the show has an id, so both share this ticket and it is filled in
  // afterwards. A callback that runs inside VideoShow still reads 0, which OnVideoResult takes as
  // no viewing.
  auto ticket = std::make_shared<uint64_t>(0);
  ads.VideoShow(zone, [self, ticket](sky::VideoResult r) {
    if (AdManager* m = self.get()) m->OnVideoResult(*ticket, r);
  });
  // The viewing now on screen (none when the show failed at once).
  if (const sky::ShowingAdvert* on = ads.showing(); on && on->sdk == sky::AdSdk::Video) {
    *ticket = on->showId;
    videoShowing_ = on->showId;
    ViewingStarted(on->showId);
  }
  return true;
}

void AdManager::OnVideoResult(uint64_t showId, sky::VideoResult result) {
  if (showId == 0) {  // the show failed at once: no viewing
    AdCallbackhandler(result);
    return;
  }
  // Stops Update from reporting an answered video as due. The comparison keeps a late answer for
  // an older video from ending the watch on the current one.
  if (showId == videoShowing_) videoShowing_ = 0;
  switch (result) {
    case sky::VideoResult::Failed:
      sky::Log::Debug("I swear this has never happened to me before");
      // A miss does not take the id out of owed_, so a Finished report that still arrives for this
      // viewing can be credited.
      ViewingMissed(showId, RewardManager::Failed);
      break;
    case sky::VideoResult::Skipped:
      sky::Log::Debug("Ad skipped. Son, I am dissapointed in you");
      ViewingMissed(showId, RewardManager::Skipped);
      break;
    case sky::VideoResult::Finished:
      // TakeReward removes the id as it succeeds, so a second Finished report for the same viewing
      // fails here.
      if (!TakeReward(showId)) {
        sky::Log::Debug("ads: a second report for video ", showId, " is ignored; it was credited once");
        return;
      }
      ViewingPaid(showId);
      sky::Log::Debug("Ad Finished. Rewarding player...");
      break;
  }
}

// Handles a result that has no show id. The RewardManager is told directly, and owed_ is neither
// checked nor changed.
void AdManager::AdCallbackhandler(sky::VideoResult result) {
  switch (result) {
    case sky::VideoResult::Failed:
      sky::Log::Debug("I swear this has never happened to me before");
      RewardMissed(RewardManager::Failed);
      break;
    case sky::VideoResult::Skipped:
      sky::Log::Debug("Ad skipped. Son, I am dissapointed in you");
      RewardMissed(RewardManager::Skipped);
      break;
    case sky::VideoResult::Finished:
      RewardedAdReward();
      sky::Log::Debug("Ad Finished. Rewarding player...");
      break;
  }
}

// --- the second SDK's interstitial --------------------------------------------------------------

bool AdManager::ShowFbInterstitial() {
  // Nothing ready means this turn is given up: a load starts for a later request and false sends
  // the caller to the fail-over.
  if (!isLoaded || !interstitialAd) {
    LoadFbInterstitial();
    return false;
  }
  if (!interstitialAd->Show()) return false;
  // The advert is used up once shown, so the flag drops at once and the replacement is loaded
  // after a delay.
  isLoaded = false;
  Invoke(&AdManager::LoadFbInterstitial, 5.0f);
  return true;
}

void AdManager::LoadFbInterstitial() {
  // The previous object is not disposed here; the close callback disposes it.
  interstitialAd = world().ads().CreateInterstitial(sky::AdSdk::Second, FbInterstitialID);
  sky::Ref<AdManager> self(this);
  // All handlers are attached before LoadAd, so a report made during the load finds them in place.
  sky::AdEvents& e = interstitialAd->events;
  e.loaded = [self] {
    sky::Log::Debug("Interstitial ad loaded.");
    if (AdManager* m = self.get()) {
      m->isLoaded = true;
      m->didClose = false;
    }
  };
  e.failedToLoad = [](const std::string& err) {
    sky::Log::Debug("Interstitial ad failed to load with error: ", err);
  };
  e.impression = [] { sky::Log::Debug("Interstitial ad logged impression."); };
  e.clicked = [] { sky::Log::Debug("Interstitial ad clicked."); };
  // The closed handler is stored inside the unit itself. A shared pointer there would form a cycle
  // and keep the unit alive for good, so it holds a weak one.
  std::weak_ptr<sky::AdUnit> unit = interstitialAd;
  e.closed = [self, unit] {
    sky::Log::Debug("Interstitial ad did close.");
    if (AdManager* m = self.get()) m->didClose = true;
    if (std::shared_ptr<sky::AdUnit> u = unit.lock()) u->Destroy();
  };
  e.activityDestroyed = [self] {
    AdManager* m = self.get();
    // didClose is reset when an advert loads and set when one closes, so an ordinary close
    // followed by the activity's end logs nothing.
    if (m && !m->didClose) {
      sky::Log::Debug("Interstitial activity destroyed without being closed first.");
      sky::Log::Debug("Game should resume.");
    }
  };
  interstitialAd->LoadAd(AdMob::CreateAdRequest());
}

// --- the main SDK's rewarded video ---------------------------------------------------------------

bool AdManager::ShowAdmobRewardedVideo() {
  // Null until Start has run; the request then counts as not shown.
  if (!rewardBasedVideo) return false;
  if (rewardBasedVideo->IsLoaded() && rewardBasedVideo->Show()) {
    if (const sky::ShowingAdvert* on = world().ads().showing()) {
      rewardedShowing_ = on->showId;
      // Cleared for each viewing, so an earlier video's completion cannot make this one look
      // watched to the end.
      rewardedCompleted_ = false;
      ViewingStarted(on->showId);
    }
    return true;
  }
  // A load already under way is left alone. The current request still fails, and the video is
  // there for a later one.
  if (!rewardBasedVideo->IsLoaded() && !rewardBasedVideo->loading()) RequestRewardBasedVideo();
  return false;
}

void AdManager::RequestRewardBasedVideo() {
  if (rewardBasedVideo) rewardBasedVideo->LoadAd(sky::AdRequest{}, aSAdmobRewardedID);
}

void AdManager::HandleRewardBasedVideoRewarded(const sky::AdReward& reward) {
  // The report's own id is checked, not rewardedShowing_, so a reward that arrives after the close
  // is still credited while its id is in owed_.
  if (!TakeReward(reward.showId)) {
    sky::Log::Debug("ads: a second report for video ", reward.showId, " is ignored; it was credited once");
    return;
  }
  ViewingPaid(reward.showId);
}

void AdManager::HandleRewardBasedVideoCompleted() { rewardedCompleted_ = true; }

void AdManager::HandleRewardBasedVideoClosed() {
  // The next video is requested as soon as this one closes, whatever its outcome.
  RequestRewardBasedVideo();
  // Closed before its reward report: watched to the end, the report is on its
  // way; left early, nothing is paid. A report that still comes is credited
  // then, once.
  if (rewardedShowing_ && RewardOwed(rewardedShowing_)) {
    if (rewardedCompleted_)
      ViewingDue(rewardedShowing_);
    else
      ViewingMissed(rewardedShowing_, RewardManager::Skipped);
  }
  rewardedShowing_ = 0;
  rewardedCompleted_ = false;
}

void AdManager::RewardedAdReward() {
  // Without a RewardManager nothing is credited, and the same test guards each of the reports
  // below.
  if (RewardManager* r = RewardManager::Instance(world()).get()) r->ManageAllRewards();
}

void AdManager::OweReward(uint64_t showId) {
  owed_.push_back(showId);
  // The oldest id goes first: a 17th entry pushes out the first, and a report for that viewing is
  // then ignored.
  if (owed_.size() > kOwedKept) owed_.erase(owed_.begin());
}

// Check and removal happen together, which is what limits a viewing to one payment. RewardOwed
// only looks and leaves the entry in place.
bool AdManager::TakeReward(uint64_t showId) {
  auto it = std::find(owed_.begin(), owed_.end(), showId);
  if (it == owed_.end()) return false;
  owed_.erase(it);
  return true;
}

bool AdManager::RewardOwed(uint64_t showId) const {
  return std::find(owed_.begin(), owed_.end(), showId) != owed_.end();
}

void AdManager::RewardMissed(int why) {
  if (RewardManager* r = RewardManager::Instance(world()).get()) r->RewardedAdMissed(why);
}

void AdManager::ViewingStarted(uint64_t showId) {
  // The id is entered whether or not a RewardManager exists, since the later reports are matched
  // against owed_.
  OweReward(showId);
  if (RewardManager* r = RewardManager::Instance(world()).get()) r->ViewingStarted(showId);
}

void AdManager::ViewingPaid(uint64_t showId) {
  if (RewardManager* r = RewardManager::Instance(world()).get()) r->ViewingPaid(showId);
}

void AdManager::ViewingDue(uint64_t showId) {
  if (RewardManager* r = RewardManager::Instance(world()).get()) r->ViewingDue(showId);
}

void AdManager::ViewingMissed(uint64_t showId, int why) {
  if (RewardManager* r = RewardManager::Instance(world()).get()) r->ViewingMissed(showId, why);
}

// --- banners ------------------------------------------------------------------------------------------

bool AdManager::ShowAdsForTimeCheck() {
  const sky::LocalDateTime now = world().app().Now();
  // The earliest date, held until Start or kept for an invalid setting, lets this pass.
  return sky::NotLater(releaseDate, now);
}

void AdManager::initializeAdmobBanner() {
  Wrapper().RequestBanner(admobBannerID, admobBannerSize, admobBannerPosition);
}
void AdManager::initializeAdmobBanner02() {
  Wrapper().RequestBanner02(admobBannerID02, admobBannerSize02, admobBannerPosition02);
}
void AdManager::initializeAdmobBannerRectangle() {
  Wrapper().RequestBannerRectangle(aSAdmobRectangleBannerID, admobBannerRectanglePosition);
}

void AdManager::ShowBanner() {
  // The flag prevents a second request while the banner is up. After a hide, the next show
  // requests the banner again before showing it.
  if (isShowingBanner) return;
  initializeAdmobBanner();
  Wrapper().bannerView->Show();
  isShowingBanner = true;
}

void AdManager::HideBanner() {
  // adMob is tested directly because Wrapper() would create one just to hide a banner that was
  // never requested.
  if (!adMob || !adMob->bannerView) return;
  adMob->bannerView->Hide();
  isShowingBanner = false;
}

void AdManager::ShowBanner02() {
  if (isShowingBanner02) return;
  initializeAdmobBanner02();
  Wrapper().bannerView02->Show();
  isShowingBanner02 = true;
}

void AdManager::HideBanner02() {
  // Each banner has its own view and flag, so hiding this one leaves the main banner's state
  // alone.
  if (!adMob || !adMob->bannerView02) return;
  adMob->bannerView02->Hide();
  isShowingBanner02 = false;
}

void AdManager::ShowAdmobBannerRectangle() {
  // Same order as the other banners: the request must come before Show, which uses the view
  // directly.
  if (isShowingRectangle) return;
  initializeAdmobBannerRectangle();
  Wrapper().bannerViewRectangle->Show();
  isShowingRectangle = true;
}

void AdManager::HideAdmobBannerRectangle() {
  if (!adMob || !adMob->bannerViewRectangle) return;
  adMob->bannerViewRectangle->Hide();
  isShowingRectangle = false;
}

// ShowSequence has two overloads, so the cast is needed to name the int one; a bare member pointer
// would be ambiguous.
void AdManager::Describe(sky::ClassInfo<AdManager>& c) {
  c.field("Day", &AdManager::Day)
      .field("Month", &AdManager::Month)
      .field("Year", &AdManager::Year)
      .field("adSequences", &AdManager::adSequences)
      .field("admobBannerSize", &AdManager::admobBannerSize)
      .field("admobBannerPosition", &AdManager::admobBannerPosition)
      .field("admobBannerSize02", &AdManager::admobBannerSize02)
      .field("admobBannerPosition02", &AdManager::admobBannerPosition02)
      .field("admobBannerRectanglePosition", &AdManager::admobBannerRectanglePosition)
      .field("aSAdmobBannerID", &AdManager::aSAdmobBannerID)
      .field("aSAdmobBannerID02", &AdManager::aSAdmobBannerID02)
      .field("aSAdmobRectangleBannerID", &AdManager::aSAdmobRectangleBannerID)
      .field("aSAdmobInterstitialID", &AdManager::aSAdmobInterstitialID)
      .field("aSAdmobRewardedID", &AdManager::aSAdmobRewardedID)
      .field("aSQuarnAdsID", &AdManager::aSQuarnAdsID)
      .field("FbInterstitialID", &AdManager::FbInterstitialID)
      .method("ShowBanner", &AdManager::ShowBanner)
      .method("HideBanner", &AdManager::HideBanner)
      .method("ShowBanner02", &AdManager::ShowBanner02)
      .method("HideBanner02", &AdManager::HideBanner02)
      .method("ShowAdmobBannerRectangle", &AdManager::ShowAdmobBannerRectangle)
      .method("HideAdmobBannerRectangle", &AdManager::HideAdmobBannerRectangle)
      .method("ShowSequence", static_cast<void (AdManager::*)(int)>(&AdManager::ShowSequence))
      .method("LoadFbInterstitial", &AdManager::LoadFbInterstitial)
      .method("RequestRewardBasedVideo", &AdManager::RequestRewardBasedVideo)
      .method("RewardedAdReward", &AdManager::RewardedAdReward);
}

}  // namespace skyramp
