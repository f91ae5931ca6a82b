#include "game/session/session_util.h"

#include <cmath>
#include <cstdio>

#include "platform/log.h"

namespace skyramp::session {

void Show(const sky::Ref<sky::GameObject>& object, bool shown) {
  if (sky::GameObject* o = object.get()) o->SetActive(shown);
}

int CheckedIndex(int value, size_t count, std::string_view what, const sky::Component& owner) {
  if (value >= 0 && static_cast<size_t>(value) < count) return value;
  sky::Log::Error(owner.gameObject().Path(), ": stored ", what, " ", value, " is outside its list (",
                  count, " entries); using 0");
  return 0;
}

std::string ClockText(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
  const long long minutes = static_cast<long long>(std::floor(seconds / 60.0));
  const long long secs = std::llround(std::fmod(seconds, 60.0));  // halves away from zero
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld : %02lld", minutes, secs);
  return buf;
}

}  // namespace skyramp::session
