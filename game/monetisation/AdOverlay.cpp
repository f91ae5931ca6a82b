/*
 * Mirrors the state of the ad networks onto the overlay's widgets by polling it in each Update. A
 * change between showing and not showing takes or gives back the sound hold and the back key, with
 * holding_ remembering which side was last applied. ShowFullScreen then refreshes the card and
 * countdown, and PlaceBanners lays out the strips. The buttons, the back key and artwork clicks
 * pass requests to the networks and leave the widgets alone; the next Update picks up the result.
 */
#include "game/monetisation/AdOverlay.h"

#include <cmath>
#include <utility>

#include "game/helpers.h"
#include "platform/ads.h"
#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/back_key.h"
#include "platform/log.h"
#include "platform/translate.h"
#include "platform/world.h"

namespace skyramp {

namespace {

// Writes only a differing string, so calling it with the same text leaves the widget untouched; an
// unset reference is ignored.
void SetText(const sky::Ref<sky::Text>& t, const std::string& s) {
  if (sky::Text* text = t.get(); text && text->text != s) text->text = s;
}

// Anchors and pivot of a banner at one of the main SDK's positions.
void Anchor(sky::Rect& r, sky::AdPosition p) {
  glm::vec2 a{0.5f, 0.5f};
  switch (p) {
    case sky::AdPosition::Top: a = {0.5f, 1.0f}; break;
    case sky::AdPosition::Bottom: a = {0.5f, 0.0f}; break;
    case sky::AdPosition::TopLeft: a = {0.0f, 1.0f}; break;
    case sky::AdPosition::TopRight: a = {1.0f, 1.0f}; break;
    case sky::AdPosition::BottomLeft: a = {0.0f, 0.0f}; break;
    case sky::AdPosition::BottomRight: a = {1.0f, 0.0f}; break;
    case sky::AdPosition::Center: break;
  }
  // One point serves as both anchors and the pivot: TopRight uses (1, 1) for all three, and the
  // zero offset keeps the strip on that point.
  r.anchorMin = r.anchorMax = r.pivot = a;
  r.anchoredPosition = glm::vec2(0.0f);
}

}  // namespace

// Asks the networks directly, because holding_ does not change until the next Update.
bool AdOverlay::isOpen() const { return world().ads().showing() != nullptr; }

void AdOverlay::Update() {
  sky::World& w = world();
  const bool open = w.ads().showing() != nullptr;
  // Acts on the change alone; without this test every frame of an advert would push another
  // back-key entry.
  if (open != holding_) {
    holding_ = open;
    w.audio().SetHeld(open);
    // The back key belongs to the advert while it covers the screen: it closes
    // it (or leaves a rewarded video, unpaid) and never reaches the screen below.
    if (open)
      backEntry_ = w.backKey().PushModal("advert", [self = sky::Ref<AdOverlay>(this)] {
        if (AdOverlay* o = self.get()) o->Close();
        // Returns true even if Close refused, so a press during an advert that may not be closed
        // yet is still used up.
        return true;
      }, this);
    else
      w.backKey().Remove(std::exchange(backEntry_, 0));
  }
  if (w.ads().showing())
    ShowFullScreen();
  else
    SetShown(screen, false);
  PlaceBanners();
}

void AdOverlay::ShowFullScreen() {
  // Dereferenced without a check: the caller must have seen a non-null showing() first.
  const sky::ShowingAdvert& on = *world().ads().showing();
  // A new showId marks a new advert, even if it follows another with no gap; the -1 makes the
  // countdown text be written afresh.
  if (on.showId != shownId_) {
    shownId_ = on.showId;
    shownSeconds_ = -1;
    const size_t n = headlines.size();
    if (n > 0) {
      // House adverts rotate in list order: with 3 headlines the indices run 0, 1, 2, 0. The
      // headlines set the length; a missing tagline becomes empty, while a missing colour leaves
      // the previous one.
      const size_t i = nextCreative_++ % n;
      shownCreative_ = i;
      SetText(headline, headlines[i]);
      SetText(tagline, i < taglines.size() ? taglines[i] : std::string());
      if (sky::Image* art = artwork.get(); art && i < colors.size()) art->color = colors[i];
    }
    SetText(kindText, sky::Tr(on.rewarded                       ? "REWARDED VIDEO"
                             : on.format == sky::AdFormat::Video ? "VIDEO"
                                                                 : "ADVERT"));
  }
  SetShown(screen, true);
  const bool closable = on.closable();
  // Until the reward, until it closes itself, or until it may be closed.
  const double left = on.rewarded || closable ? on.remaining() : on.closableAt - on.elapsed;
  // Rounded up, so 3.6 s left reads as 4 and 0 appears only when the time has run out.
  const int seconds = static_cast<int>(std::ceil(left));
  // The close button's state still dates from the last frame here, so a mismatch means closable
  // has just changed and the wording must change even if the number did not. SetShown for the
  // button therefore has to stay below this test.
  if (seconds != shownSeconds_ || (closeButton.get() && closeButton->activeSelf() != closable)) {
    shownSeconds_ = seconds;
    const std::string s = std::to_string(std::max(seconds, 0));
    SetText(countdown, sky::Fill(on.rewarded ? sky::Tr("Reward in %1 s")
                                 : closable  ? sky::Tr("Closes in %1 s")
                                             : sky::Tr("You can close this in %1 s"),
                                 {s}));
  }
  SetShown(closeButton, closable);
  SetShown(skipButton, on.rewarded);
}

void AdOverlay::PlaceBanners() {
  bool used[3] = {false, false, false};
  const sky::Ref<sky::GameObject>* slots[3] = {&banner, &banner02, &rectangle};
  world().ads().Banners(banners_);
  for (const sky::ShownBanner& b : banners_) {
    // Rectangles go to slot 2; the first other banner takes slot 0 and the next slot 1. A third
    // strip or a second rectangle finds its slot taken and is skipped.
    int slot = b.size == sky::AdSize::MediumRectangle ? 2 : !used[0] ? 0 : 1;
    if (used[slot]) continue;
    used[slot] = true;
    if (sky::GameObject* o = slots[slot]->get())
      if (auto* r = o->GetComponent<sky::Rect>()) Anchor(*r, b.position);
  }
  for (int i = 0; i < 3; ++i) SetShown(*slots[i], used[i]);
}

void AdOverlay::OnDisable() {
  // Only the overlay that drew the advert: a second copy going says nothing.
  if (holding_) world().ads().TearDownShowing();
  // Must follow the teardown, because Release clears the holding_ flag tested above.
  Release();
}

void AdOverlay::Release() {
  if (holding_) {
    holding_ = false;
    world().audio().SetHeld(false);
    // Zeroing the stored entry as it is removed keeps a stale ID from being removed again later.
    world().backKey().Remove(std::exchange(backEntry_, 0));
  }
}

// A rewarded video is skipped and other adverts are closed; the result is the network's own
// answer, false if it refused.
bool AdOverlay::Close() {
  sky::AdNetworks& ads = world().ads();
  const sky::ShowingAdvert* on = ads.showing();
  if (!on) return false;
  return on->rewarded ? ads.SkipShowing() : ads.CloseShowing();
}

void AdOverlay::CloseButton() { world().ads().CloseShowing(); }

void AdOverlay::SkipButton() { world().ads().SkipShowing(); }

void AdOverlay::ClickThrough() {
  sky::World& w = world();
  // No link opens unless the network accepted the click.
  if (!w.ads().ClickShowing()) return;
  // links may be shorter than headlines, so the index is checked; the warning counts adverts from
  // 1.
  if (shownCreative_ < links.size())
    w.app().OpenUrl(links[shownCreative_]);
  else
    sky::Log::Warn(gameObject().Path(), ": house advert ", shownCreative_ + 1, " has no link (", links.size(),
                   " links)");
}

void AdOverlay::Describe(sky::ClassInfo<AdOverlay>& c) {
  c.field("screen", &AdOverlay::screen)
      .field("kindText", &AdOverlay::kindText)
      .field("headline", &AdOverlay::headline)
      .field("tagline", &AdOverlay::tagline)
      .field("countdown", &AdOverlay::countdown)
      .field("artwork", &AdOverlay::artwork)
      .field("closeButton", &AdOverlay::closeButton)
      .field("skipButton", &AdOverlay::skipButton)
      .field("banner", &AdOverlay::banner)
      .field("banner02", &AdOverlay::banner02)
      .field("rectangle", &AdOverlay::rectangle)
      .field("headlines", &AdOverlay::headlines)
      .field("taglines", &AdOverlay::taglines)
      .field("colors", &AdOverlay::colors)
      .field("links", &AdOverlay::links)
      .method("CloseButton", &AdOverlay::CloseButton)
      .method("SkipButton", &AdOverlay::SkipButton)
      .method("ClickThrough", &AdOverlay::ClickThrough);
}

}  // namespace skyramp
