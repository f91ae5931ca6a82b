// SPDX-License-Identifier: GPL-3.0-or-later
// Reading comfort: whether the colours that carry a meaning use a palette
// safe for colour-blind players. The meaning never rests on colour alone
// (a gap carries its sign); the palette only makes the colours easier to
// tell apart.
#pragma once

#include <glm/glm.hpp>

namespace sky {

class ProfileStore;

struct ReadingSettings {
  bool colourSafe = false;
  bool operator==(const ReadingSettings&) const = default;

  // Ahead of / behind the best run: green and red, or blue and orange.
  glm::vec4 aheadColour() const;
  glm::vec4 behindColour() const;
};

// The stored choices; a value that is unknown or of the wrong type is logged
// and its default used (the profile keeps it as it was).
ReadingSettings ReadReadingSettings(const ProfileStore& store);
void StoreColourSafe(ProfileStore& store, bool on);

}  // namespace sky
