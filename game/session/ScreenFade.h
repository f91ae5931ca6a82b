// SPDX-License-Identifier: GPL-3.0-or-later
// The fade to dark and back that a car is put back behind: Recover in a
// level, the fall catcher in free roam. Both derive from it and keep their own
// scene fields (`fade`, `fadeSeconds`).
#pragma once

#include <functional>

#include "platform/class_info.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace sky {
class Image;
}

namespace skyramp {

class ScreenFade : public sky::Behaviour {
 public:
  sky::Ref<sky::Image> fade;  // full-screen; its alpha is driven 0 → 1 → 0
  float fadeSeconds = 0.2f;   // each way, real time (slow motion does not drag it out)

  bool fading() const { return fading_; }

 protected:
  // Fades to dark, runs `atDark`, fades back; false (nothing happens) while a fade runs.
  bool FadeThrough(std::function<void()> atDark);
  // Takes the fade off the screen at once; the next FadeThrough may start.
  void ClearFade();

 private:
  void SetFade(float alpha);
  // A member, not a free coroutine shared by both: clang 14 with the
  // sanitizers cannot build that one ("Cannot represent a difference across sections").
  sky::Routine Run(std::function<void()> atDark);
  bool fading_ = false;
};

}  // namespace skyramp
