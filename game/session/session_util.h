// Helpers the driving-session behaviours share: the clock texts (list and
// visibility helpers are in game/helpers.h).
#pragma once

#include <functional>
#include <string>

#include "platform/object.h"
#include "platform/routine.h"

namespace sky {
class Image;
struct SteeringSettings;
class World;
}  // namespace sky

namespace skyramp::session {

// "m : ss": whole minutes, then the seconds part rounded to a whole second
// (halves away from zero) in at least two digits, so 59.6 s reads "0 : 60".
std::string ClockText(double seconds);

// The buttons a level or free roam shows for one control mode ("CarControl":
// 0 the left / right buttons, 1 and 2 tilt, 3 the steering wheel), and how
// the car is steered in it. The button that switches to tilt shows unless the
// car is tilted, the one back to the left / right buttons while it is;
// `hideWheelButton` also hides the one that switches to the wheel.
struct ControlButtons {
  const sky::Ref<sky::GameObject>& tilt;
  const sky::Ref<sky::GameObject>& wheel;
  const sky::Ref<sky::GameObject>& leftRight;
};
void ShowControlMode(int mode, const ControlButtons& buttons, sky::SteeringSettings& steer,
                     bool hideWheelButton);

// The full-screen fade image at `alpha` (0 hides it).
void SetFade(const sky::Ref<sky::Image>& fade, float alpha);

// A full-screen fade to dark and back, `seconds` of real time each way (slow
// motion does not drag it out): `atDark` runs while the screen is dark, and
// `busy` is cleared when the fade is gone. Started by the behaviour that owns
// `busy` and what `atDark` touches, so it ends with them.
sky::Routine FadeThrough(sky::World& world, sky::Ref<sky::Image> fade, float seconds,
                         std::function<void()> atDark, bool& busy);

}  // namespace skyramp::session
