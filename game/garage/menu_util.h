// Small helpers the menu screens share: bounds-checked picks from the lists a
// scene fills, the price texts, and the banner step every menu runs on entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "platform/object.h"

namespace skyramp {

// Entry `i` of a scene-filled list, or null (logged) when the list is too short.
// Calls through the null result do nothing, so a thin scene never crashes a menu.
template <typename T>
sky::Ref<T> Pick(const std::vector<sky::Ref<T>>& list, int i, std::string_view what,
                 const sky::Component& owner) {
  if (i >= 0 && static_cast<size_t>(i) < list.size()) return list[static_cast<size_t>(i)];
  sky::Log::Error(owner.gameObject().Path(), ": ", what, " has no entry ", i, " (", list.size(),
                  " entries)");
  return nullptr;
}

// `value` when it lies in 0..count-1; otherwise the nearest end, logged.
// With an empty list the answer is 0.
int ClampIndex(int value, int count, std::string_view what);

// A price as the garage scenes write it: decimal digits only, within int32.
// Anything else (a sign, blanks, separators, letters, an empty text) is no price.
std::optional<int32_t> ParsePrice(std::string_view text);
// The purchase question of the garage screens: "Buy this car for 3000 coins?".
std::string PriceQuestion(int32_t price);

// Shows or hides an object held by a scene reference; a null reference does nothing.
void SetShown(const sky::Ref<sky::GameObject>& object, bool shown);
template <typename C>
void SetShown(const sky::Ref<C>& component, bool shown) {
  if (C* c = component.get()) c->gameObject().SetActive(shown);
}

// Turns a car model into a display piece for the garage screens: its bodies
// become kinematic (moved by its transform, never by gravity) and its vehicle
// controllers are switched off, so the car stands still on the pedestal.
void MakeDisplayModel(sky::GameObject& car);

// The menus' entry step: with adverts on ("ADD" = 1) hide the second and the
// rectangle banner, then show the main banner once the release date allows.
void MenuEntryBanners(sky::World& world);

}  // namespace skyramp
