// SPDX-License-Identifier: GPL-3.0-or-later
// Reading comfort: how big the interface is drawn, how big its texts are set (a bigger text
// takes the room its rect has to spare, see FitText) and whether the colours
// that carry a meaning use a palette safe for colour-blind players. The
// meaning never rests on colour alone (a gap carries its sign); the palette
// only makes the colours easier to tell apart.
#pragma once

#include <array>

#include <glm/glm.hpp>

namespace sky {

class ProfileStore;

inline constexpr std::array<int, 4> kTextSizes = {100, 115, 130, 150};  // percent
// The interface at 100 % already fills the window's short side, so it can only
// be made smaller.
inline constexpr std::array<int, 4> kInterfaceScales = {75, 85, 90, 100};  // percent

struct ReadingSettings {
  int interfaceScale =
      100;             // percent: every canvas's widgets, as if the window were that much bigger
  int textSize = 100;  // percent (FitText)
  bool colourSafe = false;
  float textGrow() const { return float(textSize) / 100.0f; }
  float uiScale() const { return float(interfaceScale) / 100.0f; }
  bool operator==(const ReadingSettings&) const = default;

  // Ahead of / behind the best run: green and red, or blue and orange.
  glm::vec4 aheadColour() const;
  glm::vec4 behindColour() const;
};

// The stored choices; a value that is unknown or of the wrong type is logged
// and its default used (the profile keeps it as it was).
ReadingSettings ReadReadingSettings(const ProfileStore& store);
void StoreTextSize(ProfileStore& store, int percent);
void StoreInterfaceScale(ProfileStore& store, int percent);
void StoreColourSafe(ProfileStore& store, bool on);

}  // namespace sky
