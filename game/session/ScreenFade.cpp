/*
 * Runs a fade to dark, a callback and a fade back as one coroutine spread over frames, with
 * fading_ turning away further requests while it is set.
 */
#include "game/session/ScreenFade.h"

#include <algorithm>
#include <utility>

#include "platform/ui.h"
#include "platform/world.h"

namespace skyramp {

bool ScreenFade::FadeThrough(std::function<void()> atDark) {
  if (fading_) return false;
  fading_ = true;
  StartCoroutine(Run(std::move(atDark)));
  return true;
}

void ScreenFade::ClearFade() {
  SetFade(0.0f);
  fading_ = false;
}

void ScreenFade::SetFade(float alpha) {
  sky::Image* img = fade.get();
  if (!img) return;
  img->gameObject().SetActive(alpha > 0.0f);
  img->color.a = std::clamp(alpha, 0.0f, 1.0f);
}

sky::Routine ScreenFade::Run(std::function<void()> atDark) {
  // A fadeSeconds of 0 skips the loop, and with it the division.
  for (float t = 0.0f; t < fadeSeconds; t += world().time().unscaledDeltaTime) {
    SetFade(t / fadeSeconds);
    co_await sky::NextFrame();
  }
  // The loop stops short of full alpha, so it is set here before the callback runs.
  SetFade(1.0f);
  atDark();
  co_await sky::NextFrame();
  for (float t = 0.0f; t < fadeSeconds; t += world().time().unscaledDeltaTime) {
    SetFade(1.0f - t / fadeSeconds);
    co_await sky::NextFrame();
  }
  SetFade(0.0f);
  fading_ = false;
}

}  // namespace skyramp
