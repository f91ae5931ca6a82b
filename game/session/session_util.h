// Helpers the driving-session behaviours share: showing scene objects held by
// references, safe picks from scene-filled lists, and the clock texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace skyramp::session {

// Shows or hides an object; a null reference does nothing.
void Show(const sky::Ref<sky::GameObject>& object, bool shown);
// The same for the object a component sits on.
template <typename C>
void Show(const sky::Ref<C>& component, bool shown) {
  if (C* c = component.get()) c->gameObject().SetActive(shown);
}

// Entry `i` of a scene-filled list, or null (logged) when the list has no such entry.
template <typename T>
sky::Ref<T> At(const std::vector<sky::Ref<T>>& list, int i) {
  if (i >= 0 && static_cast<size_t>(i) < list.size()) return list[static_cast<size_t>(i)];
  return nullptr;
}

// A stored index checked against its list: out of range (or an empty list)
// is logged and reads as 0, so a damaged profile never crashes a level.
int CheckedIndex(int value, size_t count, std::string_view what, const sky::Component& owner);

// "m : ss": whole minutes, then the seconds part rounded to a whole second
// (halves away from zero) in at least two digits, so 59.6 s reads "0 : 60".
std::string ClockText(double seconds);

}  // namespace skyramp::session
