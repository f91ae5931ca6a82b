// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers the driving-session behaviours share: the clock texts (list and
// visibility helpers are in game/helpers.h).
#pragma once

#include <string>

#include "platform/object.h"

namespace sky {
struct SteeringSettings;
class World;
}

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
// The mode the profile holds ("CarControl"), for a level or free roam as it
// starts: shown as above, the wheel button hidden in the modes past tilt; a
// value no mode has changes nothing. No button stores another value.
void ShowStoredControlMode(sky::World& world, const ControlButtons& buttons);
// A mode switch pressed ("Tilday": tilt, "LRbtn": the left / right buttons,
// "Steering": the wheel): the mode stored and shown. False for any other button.
bool PressControlModeButton(sky::World& world, const std::string& name,
                            const ControlButtons& buttons);

}  // namespace skyramp::session
