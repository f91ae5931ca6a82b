/*
 * Asks the ad networks for banner views and an interstitial and reacts to their events. A banner
 * request creates a view and starts its load, with callbacks attached for the first slot alone.
 * The interstitial keeps itself going: its closed and failedToLoad callbacks lead through
 * ReinitializeIterstitial back to RequestInterstitial, which attaches the callbacks anew.
 * ShowInterstitial shares two flags with that loop: one marks an advert as shown until the next
 * reload, the other ends showing after too many failed loads.
 */
#include "game/monetisation/AdMob.h"

#include "platform/log.h"

namespace skyramp {

namespace {
// Positions outside 0 to 6 fall back to Bottom, so -1 or 7 gives a bottom banner instead of an
// unnamed enum value.
sky::AdPosition Position(int p) {
  return p >= 0 && p <= 6 ? static_cast<sky::AdPosition>(p) : sky::AdPosition::Bottom;
}
}  // namespace

AdMob::AdMob(sky::AdNetworks& networks) : networks_(networks) {}

sky::AdRequest AdMob::CreateAdRequest() {
  sky::AdRequest r;
  r.AddExtra("color_bg", "9B30FF");
  return r;
}

void AdMob::RequestBanner(const std::string& adID, int /*adSize*/, int adPosition) {
  bannerView = networks_.CreateBanner(adID, sky::AdSize::Banner, Position(adPosition));
  sky::AdEvents& e = bannerView->events;
  e.loaded = [] { sky::Log::Debug("HandleAdLoaded event received."); };
  e.failedToLoad = [](const std::string& m) {
    sky::Log::Debug("HandleFailedToReceiveAd event received with message: ", m);
  };
  e.opened = [] { sky::Log::Debug("HandleAdOpened event received"); };
  e.closing = [] { sky::Log::Debug("HandleAdClosing event received"); };
  e.closed = [] { sky::Log::Debug("HandleAdClosed event received"); };
  e.leftApplication = [] { sky::Log::Debug("HandleAdLeftApplication event received"); };
  // Loading comes last so that the callbacks are in place before an outcome can be reported.
  bannerView->LoadAd(CreateAdRequest());
}

void AdMob::RequestBanner02(const std::string& adID, int /*adSize*/, int adPosition) {
  bannerView02 = networks_.CreateBanner(adID, sky::AdSize::Banner, Position(adPosition));
  bannerView02->LoadAd(CreateAdRequest());
}

void AdMob::RequestBannerRectangle(const std::string& adID, int adPosition) {
  bannerViewRectangle = networks_.CreateBanner(adID, sky::AdSize::MediumRectangle, Position(adPosition));
  bannerViewRectangle->LoadAd(CreateAdRequest());
}

void AdMob::RequestInterstitial(const std::string& adID) {
  interstitialID = adID;
  interstitial = networks_.CreateInterstitial(sky::AdSdk::Main, adID);
  sky::AdEvents& e = interstitial->events;
  // The wrapper lives as long as its manager, which owns the interstitial; a
  // destroyed interstitial raises no more events.
  e.loaded = [] { sky::Log::Debug("HandleInterstitialLoaded event received."); };
  e.opened = [] { sky::Log::Debug("HandleInterstitialOpened event received"); };
  e.leftApplication = [] { sky::Log::Debug("HandleInterstitialLeftApplication event received"); };
  e.closing = [] { sky::Log::Debug("HandleInterstitialClosing event received"); };
  e.closed = [this] {
    sky::Log::Debug("HandleInterstitialClosed event received");
    ReinitializeIterstitial();
  };
  e.failedToLoad = [this](const std::string& m) {
    sky::Log::Debug("HandleInterstitialFailedToLoad event received with message: ", m);
    sky::Log::Debug("AdFailedToLoadEventArgs { Message = ", m, " }");
    // The test uses the count before this failure: the 20th failure sees 19 and reloads, the 21st
    // sees 20 and stops.
    const int before = interstitialFailedCounter++;
    if (before >= 20)
      interstitialStopped = true;
    else
      ReinitializeIterstitial();
  };
  interstitial->LoadAd(CreateAdRequest());
}

void AdMob::ReinitializeIterstitial() {
  if (interstitial) interstitial->Destroy();
  // RequestInterstitial assigns this string to itself, which leaves the ID unchanged.
  RequestInterstitial(interstitialID);
  interstitialShowed = false;
}

bool AdMob::ShowInterstitial() {
  if (interstitialShowed || interstitialStopped) {
    sky::Log::Debug("Interstitial already showed");
    return false;
  }
  if (interstitial && interstitial->IsLoaded() && interstitial->Show()) {
    // Set only once Show has succeeded, so a refused attempt can be repeated.
    interstitialShowed = true;
    return true;
  }
  sky::Log::Debug("Interstitial is not ready yet.");
  return false;
}

}  // namespace skyramp
