// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own wrapper over the main ad SDK's banners and interstitial:
// three banner slots, one interstitial that reloads after every close and
// after each of its first 20 load failures, and the "already showed" guard.
#pragma once

#include <memory>
#include <string>

#include "platform/ads.h"

namespace skyramp {

class AdMob {
 public:
  explicit AdMob(sky::AdNetworks& networks);

  std::shared_ptr<sky::AdUnit> bannerView, bannerView02, bannerViewRectangle;
  std::shared_ptr<sky::AdUnit> interstitial;
  bool interstitialShowed = false;
  bool interstitialStopped = false;
  int interstitialFailedCounter = 0;  // never reset in a run
  std::string interstitialID;         // of the last interstitial request

  // Every banner and interstitial request carries "color_bg" = "9B30FF".
  static sky::AdRequest CreateAdRequest();

  // A new view for the slot, loaded at once; an earlier view in the slot is
  // replaced without being destroyed.
  void RequestBanner(const std::string& adID, int adSize, int adPosition);
  void RequestBanner02(const std::string& adID, int adSize, int adPosition);
  void RequestBannerRectangle(const std::string& adID, int adPosition);

  void RequestInterstitial(const std::string& adID);
  void ReinitializeIterstitial();
  // False (and says why in the log) when it showed already, is stopped or not loaded yet.
  bool ShowInterstitial();

 private:
  sky::AdNetworks& networks_;
};

}  // namespace skyramp
