// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/reading_settings.h"

#include <algorithm>
#include <string_view>

#include "platform/log.h"
#include "platform/profile_store.h"

namespace sky {
namespace {

// The read and the store functions share these names, so a key renamed here leaves choices saved
// under the old name unread, and the player is back on the default.
constexpr std::string_view kTextSizeKey = "TextSize";
constexpr std::string_view kInterfaceScaleKey = "InterfaceScale";
constexpr std::string_view kColourSafeKey = "ColourSafe";

// The stored whole number under `key`, when there is one of the right type.
bool StoredInt(const ProfileStore& store, std::string_view key, int& out) {
  const auto it = store.Values().find(key);
  if (it == store.Values().end()) return false;
  // Looks at the stored type itself instead of calling GetInt, which reads a missing key or a
  // string as 0, the same as a stored 0. `out` is untouched on both failing paths.
  if (!std::holds_alternative<int32_t>(it->second)) {
    Log::Warn("reading: stored \"", key, "\" is not a whole number; the default is used");
    return false;
  }
  out = std::get<int32_t>(it->second);
  return true;
}

}  // namespace

glm::vec4 ReadingSettings::aheadColour() const {
  return colourSafe ? glm::vec4{0.35f, 0.7f, 1.0f, 1.0f} : glm::vec4{0.35f, 0.9f, 0.45f, 1.0f};
}

glm::vec4 ReadingSettings::behindColour() const {
  return colourSafe ? glm::vec4{1.0f, 0.62f, 0.1f, 1.0f} : glm::vec4{1.0f, 0.38f, 0.32f, 1.0f};
}

ReadingSettings ReadReadingSettings(const ProfileStore& store) {
  ReadingSettings s;
  int v = 0;
  if (StoredInt(store, kTextSizeKey, v)) {
    // Only an exact entry of the list passes: 115 is taken, while 120 is logged and leaves
    // `textSize` at 100.
    if (std::find(kTextSizes.begin(), kTextSizes.end(), v) != kTextSizes.end())
      s.textSize = v;
    else
      Log::Warn("reading: stored \"TextSize\" = ", v,
                " is not one the game knows; the default is used");
  }
  if (StoredInt(store, kInterfaceScaleKey, v)) {
    if (std::find(kInterfaceScales.begin(), kInterfaceScales.end(), v) != kInterfaceScales.end())
      s.interfaceScale = v;
    else
      Log::Warn("reading: stored \"InterfaceScale\" = ", v,
                " is not one the game knows; the default is used");
  }
  if (StoredInt(store, kColourSafeKey, v)) {
    if (v == 0 || v == 1)
      s.colourSafe = v == 1;
    else
      Log::Warn("reading: stored \"ColourSafe\" = ", v, " is not 0 or 1; the default is used");
  }
  return s;
}

// Pass an entry of kTextSizes: nothing is checked here, and ReadReadingSettings turns down any
// other number.
void StoreTextSize(ProfileStore& store, int percent) {
  store.SetInt(kTextSizeKey, percent);
}

void StoreInterfaceScale(ProfileStore& store, int percent) {
  store.SetInt(kInterfaceScaleKey, percent);
}

void StoreColourSafe(ProfileStore& store, bool on) {
  // ProfileValue has no boolean, so the flag is kept as one of the two integers that
  // ReadReadingSettings accepts.
  store.SetInt(kColourSafeKey, on ? 1 : 0);
}

}  // namespace sky
