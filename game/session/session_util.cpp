#include "game/session/session_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/helpers.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace skyramp::session {

std::string ClockText(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
  const long long minutes = static_cast<long long>(std::floor(seconds / 60.0));
  const long long secs = std::llround(std::fmod(seconds, 60.0));  // halves away from zero
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld : %02lld", minutes, secs);
  return buf;
}

void ShowControlMode(int mode, const ControlButtons& buttons, sky::SteeringSettings& steer,
                     bool hideWheelButton) {
  const bool tilted = mode == 1 || mode == 2;
  SetShown(buttons.tilt, !tilted);
  if (hideWheelButton) SetShown(buttons.wheel, false);
  SetShown(buttons.leftRight, tilted);
  steer.useAccelerometer = tilted;
  steer.useSteeringWheel = mode == 3;
}

void SetFade(const sky::Ref<sky::Image>& fade, float alpha) {
  sky::Image* img = fade.get();
  if (!img) return;
  img->gameObject().SetActive(alpha > 0.0f);
  img->color.a = std::clamp(alpha, 0.0f, 1.0f);
}

sky::Routine FadeThrough(sky::World& world, sky::Ref<sky::Image> fade, float seconds,
                         std::function<void()> atDark, bool& busy) {
  for (float t = 0.0f; t < seconds; t += world.time().unscaledDeltaTime) {
    SetFade(fade, t / seconds);
    co_await sky::NextFrame();
  }
  SetFade(fade, 1.0f);
  if (atDark) atDark();
  co_await sky::NextFrame();
  for (float t = 0.0f; t < seconds; t += world.time().unscaledDeltaTime) {
    SetFade(fade, 1.0f - t / seconds);
    co_await sky::NextFrame();
  }
  SetFade(fade, 0.0f);
  busy = false;
}

}  // namespace skyramp::session
