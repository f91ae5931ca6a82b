// Helpers the driving-session behaviours share: the clock texts (list and
// visibility helpers are in game/helpers.h).
#pragma once

#include <string>

namespace skyramp::session {

// "m : ss": whole minutes, then the seconds part rounded to a whole second
// (halves away from zero) in at least two digits, so 59.6 s reads "0 : 60".
std::string ClockText(double seconds);

}  // namespace skyramp::session
