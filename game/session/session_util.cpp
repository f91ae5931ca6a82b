/*
 * Formats the session clock and keeps the mode buttons, the steering settings and the stored
 * "CarControl" value in step. A press stores its mode and then shows it; a starting session reads
 * the stored mode and shows it by the same function, so both paths set the same buttons and
 * steering flags.
 */
#include "game/session/session_util.h"

#include <cmath>
#include <cstdio>

#include "game/helpers.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/profile_store.h"
#include "platform/world.h"

namespace skyramp::session {

std::string ClockText(double seconds) {
  // Infinity and NaN have no integer value, so they must be gone before the conversions below.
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
  // False leaves the wheel button as it is; it does not bring a hidden one back.
  if (hideWheelButton) SetShown(buttons.wheel, false);
  SetShown(buttons.leftRight, tilted);
  steer.useAccelerometer = tilted;
  steer.useSteeringWheel = mode == 3;
}

bool PressControlModeButton(sky::World& world, const std::string& name,
                            const ControlButtons& buttons) {
  static const struct {
    const char* button;
    int mode;
    bool hideWheelButton;
  } kSwitches[] = {{"Tilday", 1, true}, {"LRbtn", 0, false}, {"Steering", 3, true}};
  for (const auto& s : kSwitches)
    if (name == s.button) {
      world.store().SetInt("CarControl", s.mode);
      ShowControlMode(s.mode, buttons, world.physics().steering(), s.hideWheelButton);
      return true;
    }
  return false;
}

void ShowStoredControlMode(sky::World& world, const ControlButtons& buttons) {
  const int mode = world.store().GetInt("CarControl");
  // Checked before anything is touched, so a bad value leaves buttons and steering alone.
  if (mode < 0 || mode > 3) return;
  ShowControlMode(mode, buttons, world.physics().steering(), mode >= 2);
  if (mode == 1) world.audio().SetPaused(false);
}

}  // namespace skyramp::session
