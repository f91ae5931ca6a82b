#include "game/session/session_util.h"

#include <cmath>
#include <cstdio>

namespace skyramp::session {

std::string ClockText(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
  const long long minutes = static_cast<long long>(std::floor(seconds / 60.0));
  const long long secs = std::llround(std::fmod(seconds, 60.0));  // halves away from zero
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld : %02lld", minutes, secs);
  return buf;
}

}  // namespace skyramp::session
