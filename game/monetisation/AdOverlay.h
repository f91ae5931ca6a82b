// SPDX-License-Identifier: GPL-3.0-or-later
// What the simulated ad networks put on screen, drawn with the game's own
// widgets: a full-screen house advert for one of the game's cars or levels
// (interstitials and videos) with its countdown, close and skip buttons, and
// the banner strips at their configured positions. It sits under the
// AdManager's object, so it lives for the whole run, above every screen.
//
// While a full-screen advert is up the game's sound is held (not paused: the
// game's own pause is left as it was), and its cover takes every touch; when
// it goes, both are given back in the same frame. The back key goes to the
// advert first while one is up. A click on the artwork opens the advertised
// link, as the promotion links do; an overlay torn down while it shows an
// advert (its scene gone) tells the network the advert's screen is gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ads.h"
#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace skyramp {

class AdOverlay : public sky::Behaviour {
 public:
  // --- scene content ---------------------------------------------------------------
  sky::Ref<sky::GameObject> screen;  // the full-screen advert (cover and card)
  sky::Ref<sky::Text> kindText;      // "ADVERT" / "REWARDED VIDEO"
  sky::Ref<sky::Text> headline, tagline, countdown;
  sky::Ref<sky::Image> artwork;  // coloured in the advertised car's or level's colour
  sky::Ref<sky::GameObject> closeButton, skipButton;
  // Banner strips: the first and second banner and the medium rectangle.
  sky::Ref<sky::GameObject> banner, banner02, rectangle;
  // The house adverts, one entry per car or level (parallel lists).
  std::vector<std::string> headlines, taglines;
  std::vector<glm::vec4> colors;
  std::vector<std::string> links;

  void Update() override;
  void OnDisable() override;

  // The back key: closes an advert that may be closed, leaves a rewarded
  // video early (it then pays nothing). True when something was closed.
  bool Close();
  // True while a full-screen advert covers the game (what the back key goes to first).
  bool isOpen() const;
  void CloseButton();
  void SkipButton();
  // The artwork: the network hears of the click and the advert's link opens.
  void ClickThrough();

  static void Describe(sky::ClassInfo<AdOverlay>& c);

 private:
  void ShowFullScreen();
  void PlaceBanners();
  void Release();
  std::vector<sky::ShownBanner> banners_;  // kept between frames
  uint64_t shownId_ = 0;
  int shownSeconds_ = -1;
  size_t nextCreative_ = 0;
  size_t shownCreative_ = 0;  // the house advert on screen now
  bool holding_ = false;
  uint64_t backEntry_ = 0;  // this advert's place on the back key
};

}  // namespace skyramp
