// SPDX-License-Identifier: GPL-3.0-or-later
// The helpers every screen and session behaviour shares for the objects and
// lists a scene fills: showing an object held by a reference, picking an
// entry of a list, the two ways a stored index is brought into its list, and
// the buttons' click sound.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "platform/object.h"

namespace skyramp {

// Shows or hides an object held by a scene reference; a null reference does nothing.
void SetShown(const sky::Ref<sky::GameObject>& object, bool shown);
// The same for the object a component sits on.
template <typename C>
void SetShown(const sky::Ref<C>& component, bool shown) {
  if (C* c = component.get()) c->gameObject().SetActive(shown);
}

// Entry `i` of a scene-filled list, or null (logged with the index and the
// list's size) when the list has no such entry. Calls through the null result
// do nothing, so a thin scene never crashes a screen.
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

// `value` when it lies in 0..count-1; otherwise (or with an empty list) 0,
// logged, so a damaged profile never crashes a level.
int IndexOrFirst(int value, size_t count, std::string_view what, const sky::Component& owner);

// The click of a button: the audio source on `holder` plays from the start,
// unmuted, when "Sound" is 1. A missing holder or source is silent.
void PlayClickSound(sky::World& world, const sky::Ref<sky::GameObject>& holder);

}  // namespace skyramp
