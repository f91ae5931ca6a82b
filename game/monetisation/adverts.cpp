/*
 * Reads and seeds the profile's adverts switch; only a missing key is written, so a stored 0 stays
 * off.
 */
#include "game/monetisation/adverts.h"

#include "platform/profile_store.h"

namespace skyramp {
namespace {

constexpr const char* kAdvertsKey = "ADD";

}  // namespace

bool AdvertsOn(const sky::ProfileStore& prefs) {
  return prefs.GetInt(kAdvertsKey) == 1;
}

void SwitchAdvertsOnIfUnset(sky::ProfileStore& prefs) {
  if (!prefs.HasKey(kAdvertsKey)) prefs.SetInt(kAdvertsKey, 1);
}

}  // namespace skyramp
