/*
 * Shows one loading panel out of several and moves its bar forward every frame while the overlay
 * is enabled. The static Loading_Index selects the panel and must be set before the overlay is
 * enabled, since OnEnable activates the panel only once. PanelIndex guards each use of it as a
 * subscript. Enabling and disabling also show and hide the advert banners.
 */
#include "game/startup/LoadingScript.h"

#include "game/monetisation/AdManager.h"
#include "game/monetisation/adverts.h"
#include "game/startup/progress_bar.h"
#include "platform/log.h"
#include "platform/profile_store.h"
#include "platform/world.h"

namespace skyramp {

int LoadingScript::PanelIndex() {
  const int i = Loading_Index;
  // The three lists are matched by index, so the shortest sets the limit: with 4 panels, 4 bars
  // and 3 texts, index 3 is refused.
  const int n = static_cast<int>(std::min({LoadingPanels.size(), slider.size(), ProgressText.size()}));
  if (i >= 0 && i < n) return i;
  // Update asks every frame, so the last bad value is remembered to log it once instead of
  // flooding the log.
  if (reportedBadIndex_ != i) {
    reportedBadIndex_ = i;
    sky::Log::Error("loading overlay '", gameObject().Path(), "': loading index ", i,
                    " has no panel, bar and text (", LoadingPanels.size(), " panels, ",
                    slider.size(), " bars, ", ProgressText.size(), " texts)");
  }
  return -1;
}

void LoadingScript::OnEnable() {
  if (AdvertsOn(world().store())) {
    if (AdManager* ads = AdManager::Instance(world()).get()) {
      ads->ShowAdmobBannerRectangle();
      ads->HideBanner02();
      if (ads->ShowAdsForTimeCheck()) ads->ShowBanner();
    }
  }
  // All panels go off first, so one left active in the scene doesn't show beside the chosen one.
  for (const auto& panel : LoadingPanels) panel->SetActive(false);
  if (const int i = PanelIndex(); i >= 0) LoadingPanels[static_cast<size_t>(i)]->SetActive(true);
}

void LoadingScript::Update() {
  if (const int i = PanelIndex(); i >= 0)
    AdvanceProgress(slider[static_cast<size_t>(i)], ProgressText[static_cast<size_t>(i)],
                    world().time().deltaTime);
}

void LoadingScript::OnDisable() {
  // Every panel is reset, not just the current one, so the next showing starts from an empty bar.
  // The size checks allow for lists of different lengths.
  for (size_t i = 0; i < LoadingPanels.size(); ++i) {
    LoadingPanels[i]->SetActive(false);
    if (i < ProgressText.size()) ProgressText[i]->text.clear();
    if (i < slider.size()) slider[i]->SetFillAmount(0.0f);
  }
  // The banners are hidden only when the index is 0 at this moment; with other values they stay
  // up.
  if (AdvertsOn(world().store()) && Loading_Index == 0) {
    if (AdManager* ads = AdManager::Instance(world()).get()) {
      if (ads->ShowAdsForTimeCheck()) ads->HideBanner();
      ads->HideAdmobBannerRectangle();
    }
  }
}

void LoadingScript::Describe(sky::ClassInfo<LoadingScript>& c) {
  c.field("LoadingPanels", &LoadingScript::LoadingPanels)
      .field("slider", &LoadingScript::slider)
      .field("ProgressText", &LoadingScript::ProgressText);
}

}  // namespace skyramp
