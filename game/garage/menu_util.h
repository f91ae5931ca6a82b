// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers the menu screens share: the price texts, the display car and
// the banner step every menu runs on entry (list and visibility helpers are
// in game/helpers.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace skyramp {

// A price as the garage scenes write it: decimal digits only, within int32.
// Anything else (a sign, blanks, separators, letters, an empty text) is no price.
std::optional<int32_t> ParsePrice(std::string_view text);
// The purchase question of the garage screens: "Buy this car for 3000 coins?".
std::string PriceQuestion(int32_t price);

// Whether a browse arrow may step `step` (+1 right, -1 left) from car `count`
// of 0..lastCar; logged ("<screen>: no car after 9") when it may not.
bool CanBrowse(int count, int step, int lastCar, std::string_view screen);

// Turns a car model into a display piece for the garage screens: its bodies
// become kinematic (moved by its transform, never by gravity) and its vehicle
// controllers are switched off, so the car stands still on the pedestal.
void MakeDisplayModel(sky::GameObject& car);

// The menus' entry step: with adverts on (AdvertsOn) hide the second and the
// rectangle banner, then show the main banner once the release date allows.
void MenuEntryBanners(sky::World& world);

}  // namespace skyramp
