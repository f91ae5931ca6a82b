// SPDX-License-Identifier: GPL-3.0-or-later
// One-key recover and restart, in a level and in free roam. Recover (R,
// gamepad Y, or the on-screen recover button) puts the car back at the
// last checkpoint passed (the spawn before the first) at rest, facing along
// the track, behind a short fade; the clock runs on. Once a fall has started
// the fail flow it does nothing. In free roam the car goes to the nearest
// road. Restart (Backspace, gamepad Back) does what the "Restart" button does.
#pragma once

#include "game/session/ScreenFade.h"
#include "platform/class_info.h"
#include "platform/object.h"

namespace skyramp {

// A scene's own put-back where no level runs (free roam's fall catcher): the
// recover button and key hand the car to it. Found on any active object.
class RecoverHandler {
 public:
  // The fade and put-back; nothing while one runs.
  virtual void Recover(sky::GameObject& car) = 0;

 protected:
  ~RecoverHandler() = default;
};

class Recover : public ScreenFade {
 public:
  sky::Ref<sky::GameObject> button;  // the on-screen recover button (null: the keys only)
  sky::Ref<sky::GameObject>
      restartButton;  // the scene's "Restart" button (on a panel; may be hidden)
  int recovers = 0;   // how many recovers put the car back

  void Update() override;
  void OnDisable() override;

  // The on-screen button and the key: false (nothing happens) when the car
  // cannot be recovered now.
  bool RecoverCar();
  void Press() { RecoverCar(); }
  // Runs the restart button's own wiring, as a click would; false when a
  // modal overlay or the loading overlay is up, or a finish is not yet claimed.
  bool Restart();
  void RestartKey() { Restart(); }
  bool busy() const { return fading(); }

  static void Describe(sky::ClassInfo<Recover>& c);

 private:
  bool CanRecover() const { return !fading() && CourseOpen(); }
  // The car is on the course: no panel, overlay or fail flow has it.
  bool CourseOpen() const;
  void PutBack();
};

}  // namespace skyramp
